/*
 * Drives a PollingCycle by hand, with a scripted link, recording lamps and a fake clock, so that
 * no test waits for real time. Rig::tick moves the clock and then the cycle, and Rig::arrive
 * queues bytes and lets the cycle read them. Completed replies land in Rig::lines, while requests,
 * lamp changes and wake requests are kept by the fakes. The tests check at which tick a request
 * goes out, what becomes of late, stray, overlong or missing replies, and what the health counters
 * say afterwards.
 */
#include "core/PollingCycle.h"

#include "fakes/FakeServices.h"
#include "support/TestMain.h"

#include <deque>

namespace {

// Plays the meter's side of the port. Nothing here calls the cycle back: a wake request is only
// noted, and the test itself decides when the cycle reads.
class ScriptedLink : public PollingLink {
public:
    bool open = true;
    QByteArray written;
    std::deque<QByteArray> arrivals; // one entry per read
    int reads = 0;
    // Reads and wakes share one list because their order matters: the wake for the next byte has
    // to come before the stale input is read.
    QStringList calls; // reads and wake requests, in order

    bool isOpen() const override { return open; }
    int read(char* buffer, int count) override {
        ++reads;
        calls << "read";
        if (arrivals.empty())
            return 0;
        // One entry is one read, however short, which lets a test choose where a reply is split.
        // The entry is removed whole, so whatever exceeds count is lost.
        QByteArray next = arrivals.front();
        arrivals.pop_front();
        const int n = qMin(count, int(next.size()));
        memcpy(buffer, next.constData(), n);
        return n;
    }
    void write(char byte) override { written.append(byte); }
    void wakeAfter(int characters) override { calls << QString("wake %1").arg(characters); }
    QStringList wakes() const { return calls.filter("wake"); }
};

class RecordingIndicators : public PollingIndicators {
public:
    // Only the two lamps are listed here, in the order they are switched. Beeps and the
    // not-acknowledged sign have their own fields and do not disturb the comparison.
    QStringList events;
    bool tx = false, rx = false, notAck = false;
    int beeps = 0;
    // Set to false to stand for a program that shows no lamps; the cycle then has no reason to be
    // woken in the middle of a reply.
    bool lampsShown = true;
    bool showsArrivals() const override { return lampsShown; }
    void setTransmitLamp(bool on) override {
        tx = on;
        events << (on ? "tx on" : "tx off");
    }
    void setReceiveLamp(bool on) override {
        rx = on;
        events << (on ? "rx on" : "rx off");
    }
    void setNotAcknowledged(bool shown) override { notAck = shown; }
    void beep() override { ++beeps; }
};

// The members are built in the order declared, so cycle has to stay last: its constructor is given
// the link, the lamps and the clock, and its callback writes to lines through this.
struct Rig {
    ScriptedLink link;
    RecordingIndicators lamps;
    FakeClock clock;
    QList<QByteArray> lines;
    PollingCycle cycle{link, lamps, clock, [this](const QByteArray& l) { lines << l; }};

    Rig() { cycle.start(); }
    // The clock moves first, so the cycle already sees the new time in its tick. Ten ticks of 50
    // ms make half a second.
    void tick() {
        clock.advance(50);
        cycle.tick();
    }
    // Ticks until a request goes out; returns how many ticks that took.
    int ticksUntilRequest(int limit = 1000) {
        // A request is noticed by the growth of the written bytes. The tick that sends it is
        // included in the count, and -1 means that none went out within the limit.
        const int before = link.written.size();
        for (int i = 1; i <= limit; ++i) {
            tick();
            if (link.written.size() > before)
                return i;
        }
        return -1;
    }
    // The new bytes go to the back of the queue and receive() runs once, so entries still waiting
    // there are read before them.
    void arrive(const QByteArray& bytes) {
        link.arrivals.push_back(bytes);
        cycle.receive();
    }
};

} // namespace

class TestPollingCycle : public QObject {
    Q_OBJECT

private slots:
    void firstRequestHalfASecondAfterStart();
    void nextRequestOnePeriodAfterTheLast();
    void periodZeroAsksRightAfterEachReply();
    void silentMeterBeepsAndAsksAgainEvery81Ticks();
    void lateReplyAfterTheTimeoutStillBeepsOnce();
    void lampsFollowTheLengthOfTheReply_data();
    void lampsFollowTheLengthOfTheReply();
    void bytesAfterTheCarriageReturnAreDropped();
    void strayBytesBetweenRepliesAreNotAReading();
    void aReplyFillingTheBufferIsHandedOver_data();
    void aReplyFillingTheBufferIsHandedOver();
    void anOverlongReplyNeverOverflowsTheBuffer();
    void aReplyOneCharacterTooLongStaysOpen();
    void closedPortDoesNothing();
    void staleInputIsDiscardedBeforeEachRequest();
    void wakesOnlyWhereTheLampsOrTheReplyChange_data();
    void wakesOnlyWhereTheLampsOrTheReplyChange();
    void idleTicksAreThoseBeforeTheNextRequest();
    void healthCountsWhatTheLinkDid_data();
    void healthCountsWhatTheLinkDid();
};

void TestPollingCycle::firstRequestHalfASecondAfterStart() {
    Rig rig;
    // Ten ticks of 50 ms are the half second.
    QCOMPARE(rig.ticksUntilRequest(), 10);
    QCOMPARE(rig.link.written, QByteArray("M"));
    QVERIFY(rig.lamps.tx);
    QVERIFY(!rig.cycle.replyReceived());
}

void TestPollingCycle::nextRequestOnePeriodAfterTheLast() {
    Rig rig;
    rig.ticksUntilRequest();
    // Uses up one tick of the period, which is why 19 and not 20 are left after the reply.
    rig.tick();
    rig.arrive("DC 1.234 V\r");
    QCOMPARE(rig.lines, QList<QByteArray>{"DC 1.234 V"});
    // The period (1.0 s) counts from the tick that sent the request.
    QCOMPARE(rig.ticksUntilRequest(), 19);

    // The sample time is counted in half seconds, and a new one is taken up with the next request.
    // The running period still ends after 20 ticks; the one after it lasts 5 * 10 = 50.
    rig.cycle.setSampleTicks(5);
    rig.arrive("DC 1.234 V\r");
    QCOMPARE(rig.ticksUntilRequest(), 20); // the running period was 1.0 s
    rig.arrive("DC 1.234 V\r");
    QCOMPARE(rig.ticksUntilRequest(), 50);
}

void TestPollingCycle::periodZeroAsksRightAfterEachReply() {
    Rig rig;
    rig.cycle.setSampleTicks(0);
    rig.ticksUntilRequest();
    for (int i = 0; i < 3; ++i) {
        // With period zero the cycle still waits for the reply. A request during these two ticks
        // would add an M to the four expected at the end.
        rig.tick();
        rig.tick();
        rig.arrive("DC 1.234 V\r");
        QCOMPARE(rig.ticksUntilRequest(), 1);
    }
    QCOMPARE(rig.link.written, QByteArray("MMMM"));
}

void TestPollingCycle::silentMeterBeepsAndAsksAgainEvery81Ticks() {
    Rig rig;
    rig.ticksUntilRequest();
    // The wait counts up to 80, and the tick after that beeps and asks again. The period of 20
    // ticks ran out long before, but it sends nothing while a reply is awaited.
    QCOMPARE(rig.ticksUntilRequest(), 81);
    QCOMPARE(rig.lamps.beeps, 1);
    QVERIFY(rig.lamps.notAck);
    QCOMPARE(rig.ticksUntilRequest(), 81);
    QCOMPARE(rig.lamps.beeps, 2);
    QCOMPARE(rig.link.written, QByteArray("MMM"));

    // The sign stays on through repeated timeouts and goes out only when a reply arrives.
    rig.arrive("DC 1.234 V\r");
    QVERIFY(!rig.lamps.notAck);
}

void TestPollingCycle::lateReplyAfterTheTimeoutStillBeepsOnce() {
    Rig rig;
    rig.ticksUntilRequest();
    for (int i = 0; i < 80; ++i)
        rig.tick();
    // The wait is at its limit, but the timeout itself only happens in the next tick, so the reply
    // below still slips in before it.
    QCOMPARE(rig.cycle.waitTicks(), 80);
    rig.arrive("DC 1.234 V\r");
    QCOMPARE(rig.cycle.waitTicks(), 80);
    // The reply does not set the count of 80 back, so the next tick beeps and shows the sign
    // although a line was received. The new request then starts the count at 0.
    QCOMPARE(rig.ticksUntilRequest(), 1);
    QCOMPARE(rig.lamps.beeps, 1);
    QVERIFY(rig.lamps.notAck);
    QCOMPARE(rig.cycle.waitTicks(), 0);
}

void TestPollingCycle::lampsFollowTheLengthOfTheReply_data() {
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("byte by byte") << QList<QByteArray>{"D", "C", " ", "1", "\r"}
                                  << QStringList{"tx on", "tx off", "rx on", "rx off"};
    QTest::newRow("pieces of two")
        << QList<QByteArray>{"DC", " 1", "\r"} << QStringList{"tx on", "tx off", "rx on", "rx off"};
    QTest::newRow("exactly three")
        << QList<QByteArray>{"D", "C ", "1\r"} << QStringList{"tx on", "tx off", "rx on", "rx off"};
    // The third character arrives in the middle of a piece, so the lamp has to react to three or
    // more characters, not to exactly three.
    QTest::newRow("past the third in one piece")
        << QList<QByteArray>{"D", "C 1.2", "\r"}
        << QStringList{"tx on", "tx off", "rx on", "rx off"};
    // The reply is complete within one read, so the receive lamp is never lit, yet it is still
    // switched off at the end.
    QTest::newRow("all at once") << QList<QByteArray>{"DC 1.234 V\r"}
                                 << QStringList{"tx on", "tx off", "rx off"};
    // The zero byte cuts off the D behind it, and the rest then comes in one piece. The length is
    // given because a plain C string would end at the zero.
    QTest::newRow("a zero byte first") << QList<QByteArray>{QByteArray("\0D", 2), "C 1\r"}
                                       << QStringList{"tx on", "tx off", "rx off"};
}

void TestPollingCycle::lampsFollowTheLengthOfTheReply() {
    QFETCH(QList<QByteArray>, reads);
    Rig rig;
    rig.ticksUntilRequest();
    for (const QByteArray& r : reads) {
        // Checked before each piece, so a line handed over ahead of the carriage return fails
        // here.
        QVERIFY(rig.lines.isEmpty());
        rig.arrive(r);
    }
    QTEST(rig.lamps.events, "events");
    QCOMPARE(rig.lines.size(), 1);
    QVERIFY(!rig.lines.first().contains('\r'));
}

void TestPollingCycle::bytesAfterTheCarriageReturnAreDropped() {
    Rig rig;
    rig.ticksUntilRequest();
    rig.arrive("DC 1.234 V\rRES 1");
    QCOMPARE(rig.lines, QList<QByteArray>{"DC 1.234 V"});
    // The tail is kept out of the buffer too, or it would become the start of the next reply.
    QCOMPARE(rig.cycle.rxBuffer(), QByteArray("DC 1.234 V"));
}

void TestPollingCycle::strayBytesBetweenRepliesAreNotAReading() {
    Rig rig;
    rig.arrive("DC 1.0 V\r"); // nothing asked yet
    rig.ticksUntilRequest();
    rig.arrive("DC 2.0 V\r");
    // A lone carriage return after a finished reply must not hand over an empty line or the old
    // one again. The complete reply after it is ignored as well, since no new request was sent.
    rig.arrive("\r");
    rig.arrive("DC 3.0 V\r");
    QCOMPARE(rig.lines, QList<QByteArray>{"DC 2.0 V"});
}

void TestPollingCycle::aReplyFillingTheBufferIsHandedOver_data() {
    QTest::addColumn<QList<QByteArray>>("reads");
    // Exactly 20 characters, as many as the buffer takes. The carriage return must be recognized
    // without needing a place of its own.
    const QByteArray full("DC 1.2345678901234 V");
    QTest::newRow("carriage return alone") << QList<QByteArray>{full, "\r"};
    QTest::newRow("carriage return with the tail")
        << QList<QByteArray>{"DC 1.2345", "678901234 V\r"};
    QTest::newRow("bytes after the carriage return") << QList<QByteArray>{full, "\rDC 1.0 V"};
}

void TestPollingCycle::aReplyFillingTheBufferIsHandedOver() {
    QFETCH(QList<QByteArray>, reads);
    Rig rig;
    rig.ticksUntilRequest();
    for (const QByteArray& bytes : reads)
        rig.arrive(bytes);
    QCOMPARE(rig.lines, QList<QByteArray>{"DC 1.2345678901234 V"});
    QVERIFY(rig.cycle.replyReceived());
    QVERIFY(!rig.lamps.rx);
}

void TestPollingCycle::anOverlongReplyNeverOverflowsTheBuffer() {
    Rig rig;
    rig.ticksUntilRequest();
    for (int i = 0; i < 10; ++i)
        rig.arrive(QByteArray(20, 'x'));
    // After 200 characters the carriage return does not turn the full buffer into a reading; the
    // cycle goes on waiting until the timeout.
    rig.arrive("\r");
    QCOMPARE(rig.cycle.rxBuffer().size(), PollingCycle::RxCapacity);
    QVERIFY(rig.lines.isEmpty());
    // The bad reply times out, and the next one is read normally.
    QCOMPARE(rig.ticksUntilRequest(), 81);
    rig.arrive("DC 1.0 V\r");
    QCOMPARE(rig.lines, QList<QByteArray>{"DC 1.0 V"});
}

void TestPollingCycle::aReplyOneCharacterTooLongStaysOpen() {
    Rig rig;
    rig.ticksUntilRequest();
    // These 20 characters fill the buffer, so the V has no room. Handing over the cut text would
    // pass off a damaged reply as a reading, so the carriage return does not complete it.
    rig.arrive("DC 1.23456789012345 ");
    rig.arrive("V\r");
    QVERIFY(rig.lines.isEmpty());
    QVERIFY(!rig.cycle.replyReceived());
    QCOMPARE(rig.cycle.rxBuffer(), QByteArray("DC 1.23456789012345 "));
}

void TestPollingCycle::closedPortDoesNothing() {
    Rig rig;
    rig.link.open = false;
    QCOMPARE(rig.ticksUntilRequest(200), -1);
    QCOMPARE(rig.link.reads, 0);
    rig.link.open = true;
    // Opening the port does not start the first wait over again: it is used up after 200 ticks,
    // and the next tick asks.
    QCOMPARE(rig.ticksUntilRequest(), 1);
}

void TestPollingCycle::staleInputIsDiscardedBeforeEachRequest() {
    Rig rig;
    // Queued without calling receive(), like bytes that came in unnoticed. The request has to
    // empty the link first, or this text with its carriage return would count as the reply.
    rig.link.arrivals.push_back("garbage\r");
    rig.ticksUntilRequest();
    QVERIFY(rig.link.arrivals.empty());
    rig.arrive("DC 1.0 V\r");
    QCOMPARE(rig.lines, QList<QByteArray>{"DC 1.0 V"});
}

void TestPollingCycle::idleTicksAreThoseBeforeTheNextRequest() {
    Rig rig;
    rig.ticksUntilRequest();
    QCOMPARE(rig.cycle.idleTicks(), 0); // waiting: every tick counts towards the timeout
    rig.tick();
    QCOMPARE(rig.cycle.idleTicks(), 0);
    rig.arrive("DC 1.234 V\r");
    const int idle = rig.cycle.idleTicks();
    // Of the 20 ticks in the period one has passed and the last one sends the request, which
    // leaves 18 with nothing to do.
    QCOMPARE(idle, 18);
    // Those ticks send nothing; the one after them sends the request.
    const QByteArray sent = rig.link.written;
    for (int n = 0; n < idle; ++n)
        rig.tick();
    QCOMPARE(rig.link.written, sent);
    rig.tick();
    QCOMPARE(rig.link.written.size(), sent.size() + 1);

    // A sample time of 30 days: slept through an hour at a time, the interval still an int.
    rig.cycle.setSampleTicks(30 * 86400 * 2);
    // This reply answers a request sent under the old sample time. The long period starts with the
    // next request, so a second reply is needed before its idle time can be read.
    rig.arrive("DC 1.234 V\r");
    rig.ticksUntilRequest();
    rig.arrive("DC 1.234 V\r");
    // Thirty days are 51,840,000 ticks of 50 ms, or 2,592,000,000 ms, more than a 32-bit int can
    // hold. The cap keeps a timer interval made from this number in range.
    QCOMPARE(rig.cycle.idleTicks(), PollingCycle::MaxIdleTicks);

    rig.link.open = false;
    rig.arrive("DC 1.234 V\r");
    QCOMPARE(rig.cycle.idleTicks(), 0);
}

void TestPollingCycle::healthCountsWhatTheLinkDid_data() {
    // Steps: "A" ticks until a request goes out (after a timeout, if no reply came), "W" ticks 80
    // times, "+..." bytes arrive and are read, "~..." bytes wait unread for the next request.
    QTest::addColumn<QList<QByteArray>>("steps");
    // requests, replies, timed out, too long, noise bytes, went silent, came back
    QTest::addColumn<QList<quint64>>("counts");
    using Steps = QList<QByteArray>;
    using Counts = QList<quint64>;
    QTest::newRow("a clean reading") << Steps{"A", "+DC 1.0 V\r"} << Counts{1, 1, 0, 0, 0, 0, 0};
    // The five bytes of "RES 1" are noise; the carriage return that ended the reply is not
    // counted.
    QTest::newRow("the tail after the carriage return")
        << Steps{"A", "+DC 1.0 V\rRES 1"} << Counts{1, 1, 0, 0, 5, 0, 0};
    // Nine bytes come before the first request and two after the reply. With no reply awaited the
    // carriage return is noise like the rest, so the sum is 11.
    QTest::newRow("bytes while no reply is awaited")
        << Steps{"+DC 1.0 V\r", "A", "+DC 2.0 V\r", "+xy"} << Counts{1, 1, 0, 0, 11, 0, 0};
    QTest::newRow("stale bytes dropped at the request")
        << Steps{"~abc", "A", "+DC 1.0 V\r"} << Counts{1, 1, 0, 0, 3, 0, 0};
    // "DC 1" is kept, while the zero byte and the three bytes behind it make 4 noise bytes. The
    // next piece continues the same reply.
    QTest::newRow("a zero byte ends what arrived with it")
        << Steps{"A", QByteArray("+DC 1\0xyz", 9), "+ V\r"} << Counts{1, 1, 0, 0, 4, 0, 0};
    // The 20 characters fill the buffer, and the five after them and the carriage return are the 6
    // noise bytes. The one reply counts both as too long and as timed out.
    QTest::newRow("a reply too long times out, the next one comes back")
        << Steps{"A", "+" + QByteArray(20, 'x'), "+xxxxx\r", "A", "+DC 1.0 V\r"}
        << Counts{2, 1, 1, 1, 6, 1, 1};
    // Going silent counts spells, not timeouts: two timeouts in a row and a later single one make
    // 3 timeouts but 2 silences.
    QTest::newRow("silent twice, back twice")
        << Steps{"A", "A", "A", "+DC 1.0 V\r", "A", "A", "+DC 1.0 V\r"}
        << Counts{5, 2, 3, 0, 0, 2, 2};
    QTest::newRow("a reply after the 80th count did not time out")
        << Steps{"A", "W", "+DC 1.0 V\r", "A"} << Counts{2, 1, 0, 0, 0, 0, 0};
}

void TestPollingCycle::healthCountsWhatTheLinkDid() {
    QFETCH(QList<QByteArray>, steps);
    QFETCH(QList<quint64>, counts);
    Rig rig;
    // With period zero a step "A" after a reply takes a single tick. Without a reply it still runs
    // through the whole timeout.
    rig.cycle.setSampleTicks(0);
    for (const QByteArray& step : steps) {
        if (step == "A") {
            QVERIFY(rig.ticksUntilRequest() > 0);
        } else if (step == "W") {
            for (int n = 0; n < PollingCycle::AckLimitTicks; ++n)
                rig.tick();
        } else if (step.startsWith('+')) {
            rig.arrive(step.mid(1));
        } else {
            // The bytes only wait in the link here; the next request finds them and drops them.
            rig.link.arrivals.push_back(step.mid(1));
        }
    }
    const LinkHealth h = rig.cycle.health();
    // Has to follow the order of the numbers in the "counts" column.
    const QList<quint64> got{h.requestsSent,   h.repliesHandedOver, h.repliesTimedOut,
                             h.repliesTooLong, h.noiseBytesDropped, h.wentSilent,
                             h.cameBack};
    QCOMPARE(got, counts);
    // The link is silent exactly while one more silence than return has been counted.
    QCOMPARE(h.silent, h.wentSilent > h.cameBack);
}

// The link is asked to wake the cycle where something changes: at the characters the lamps
// switch at, then at the reply's end (0), and at every stray after it; without lamps only at the
// end. A wait for the end is left before the stale input is read, so that what it held is read.
void TestPollingCycle::wakesOnlyWhereTheLampsOrTheReplyChange_data() {
    QTest::addColumn<bool>("lamps");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QStringList>("wakes"); // after the request's, one a piece

    // After "D" two more characters light the receive lamp, after "C" one more. From the third on
    // only the end matters, hence 0, and once the reply is complete a single stray byte is enough
    // again.
    QTest::newRow("character by character")
        << true << QList<QByteArray>{"D", "C", " ", "1", "\r"}
        << QStringList{"wake 2", "wake 1", "wake 0", "wake 0", "wake 1"};
    QTest::newRow("two, then the rest")
        << true << QList<QByteArray>{"DC", " 1\r"} << QStringList{"wake 1", "wake 1"};
    QTest::newRow("a zero byte brings nothing")
        << true << QList<QByteArray>{QByteArray(1, '\0'), "DC 1\r"}
        << QStringList{"wake 1", "wake 1"};
    // With no lamp to switch, the first character already leads to a wait for the end.
    QTest::newRow("without lamps")
        << false << QList<QByteArray>{"D", "C 1\r"} << QStringList{"wake 0", "wake 1"};
}

void TestPollingCycle::wakesOnlyWhereTheLampsOrTheReplyChange() {
    QFETCH(bool, lamps);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QStringList, wakes);
    Rig rig;
    rig.lamps.lampsShown = lamps;
    rig.ticksUntilRequest();
    // The request first asks for a wake at one byte and then reads what is left over, so these two
    // calls have to come first and in this order.
    QCOMPARE(rig.link.calls.mid(0, 2), (QStringList{"wake 1", "read"}));
    QCOMPARE(rig.link.wakes().last(), lamps ? "wake 1" : "wake 0");

    // Drops the wakes of the request itself, so that the list below holds one wake for each piece.
    rig.link.calls.clear();
    for (const QByteArray& piece : pieces)
        rig.arrive(piece);
    QCOMPARE(rig.link.wakes(), wakes);
    QCOMPARE(rig.lines, QList<QByteArray>{"DC 1"});
}

TORVIK_TEST_MAIN(TestPollingCycle)
#include "test_pollingcycle.moc"
