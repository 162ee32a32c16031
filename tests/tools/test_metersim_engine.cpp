/*
 * Tests the simulated meter on a clock that exists only as numbers: each test passes times to
 * `receive` and `takeDue`, so nothing sleeps and results are exact to the nanosecond. Request
 * bytes go in through `receive`, the script supplies the replies, and `takeDue` hands out the
 * bytes whose moment on the line has come, while `nextDue` tells when the next one follows. Within
 * a test the times passed in do not go backwards. Line timing and noise are also tested on their
 * own, apart from the meter.
 */
#include "support/TestMain.h"
#include "tools/LineNoise.h"
#include "tools/LinePacer.h"
#include "tools/MeterSimulator.h"
#include "tools/ReplyScript.h"

#include <memory>

using namespace std::chrono_literals;
using Time = MeterSimulator::Time;

namespace {

// Parses reply lines into the source a meter owns. A script that does not parse ends the whole
// test program through qFatal, so the dereference below it is reached only with a value.
std::unique_ptr<ReplySource> script(const QByteArray& lines) {
    QString error;
    std::optional<ReplyScript> parsed = ReplyScript::parse(lines, QStringLiteral("test"), &error);
    if (!parsed)
        qFatal("%s", qPrintable(error));
    return std::make_unique<ReplyScript>(std::move(*parsed));
}

const Time charTime = LinePacer().charTime();
// Late enough that a single `takeDue` drains all replies still queued in these tests.
const Time longAfter = 1h;

} // namespace

// Qt Test runs each private slot as a test; a slot with the suffix `_data` supplies the rows for
// the slot of the same name, which then runs once a row.
class TestMeterSimEngine : public QObject {
    Q_OBJECT

private slots:
    void pacing_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("bits");
        QTest::addColumn<qint64>("chars");
        QTest::addColumn<qint64>("nanoseconds");
        // The qint64 casts are needed because Qt Test checks each value against its column's type,
        // and a plain int literal would not match.
        QTest::newRow("nothing") << 1200 << 10 << qint64(0) << qint64(0);
        QTest::newRow("one character, rounded up") << 1200 << 10 << qint64(1) << qint64(8333334);
        // Rounding up applies to the total and not to each character: 3 x 10 bits at 1200 baud is
        // exactly 25000000 ns, whereas three rounded characters would give 25000002.
        QTest::newRow("three characters") << 1200 << 10 << qint64(3) << qint64(25000000);
        // 20 characters and the closing carriage return make 21, so 210 bits at 1200 baud take 175
        // ms.
        QTest::newRow("a full 20 character reply") << 1200 << 10 << qint64(21) << qint64(175000000);
        QTest::newRow("other rate") << 9600 << 10 << qint64(1) << qint64(1041667);
    }
    void pacing() {
        QFETCH(int, baud);
        QFETCH(int, bits);
        QFETCH(qint64, chars);
        QFETCH(qint64, nanoseconds);
        QCOMPARE(LinePacer(baud, bits).transmitTime(chars).count(), nanoseconds);
    }

    void eachByteWaitsForTheLine() {
        MeterSimulator meter(script("DC 1.234 V"), {}, 1);
        const Time asked = 2s;
        meter.receive("M", asked);
        const QByteArray line = "DC 1.234 V\r";
        QByteArray received;
        for (qint64 k = 1; k <= line.size(); ++k) {
            // Each due time is counted from the request, not from the byte before, so rounding
            // cannot add up along the line. One nanosecond earlier the byte must still be held
            // back.
            const Time due = asked + LinePacer().transmitTime(k);
            QCOMPARE(meter.nextDue().value(), due);
            QCOMPARE(meter.takeDue(due - 1ns), QByteArray());
            received += meter.takeDue(due);
            QCOMPARE(received, line.left(k));
        }
        QCOMPARE(meter.repliesSent(), 1);
        QVERIFY(!meter.nextDue());
        QCOMPARE(meter.takeDue(longAfter), QByteArray());
    }

    void requests_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("one request") << QByteArray("M") << QByteArray("A 1 V\r");
        QTest::newRow("no request") << QByteArray() << QByteArray();
        // The length is given because the bytes contain a NUL, at which a plain C string would
        // end. The lower-case m shows that requests are case-sensitive.
        QTest::newRow("other bytes") << QByteArray("m\rN\x00 x", 6) << QByteArray();
        QTest::newRow("request among others") << QByteArray("xxMyy") << QByteArray("A 1 V\r");
        // The script has two replies, so the third request starts it again from the top.
        QTest::newRow("three at once, in turn")
            << QByteArray("MMM") << QByteArray("A 1 V\rB 2 V\rA 1 V\r");
    }
    void requests() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        MeterSimulator meter(script("A 1 V\nB 2 V\n"), {}, 1);
        meter.receive(bytes, 0s);
        QCOMPARE(meter.takeDue(longAfter), expected);
        QCOMPARE(meter.repliesSent(), expected.count('\r'));
    }

    // A request that comes while a reply is on the line is answered right after it, with no gap.
    void requestDuringReplyFollowsIt() {
        MeterSimulator meter(script("A 1 V"), {}, 1);
        meter.receive("M", 0s);
        // A byte due exactly at the time asked for is included, so two character times yield two
        // bytes.
        QCOMPARE(meter.takeDue(LinePacer().transmitTime(2)), QByteArray("A "));
        meter.receive("M", LinePacer().transmitTime(2));
        const Time firstEnd = LinePacer().transmitTime(6);
        QCOMPARE(meter.takeDue(firstEnd), QByteArray("1 V\r"));
        QCOMPARE(meter.nextDue().value(), firstEnd + charTime);
        QCOMPARE(meter.takeDue(longAfter), QByteArray("A 1 V\r"));
        QCOMPARE(meter.requestsReceived(), 2);
    }

    void slowAnswer() {
        FaultOptions faults;
        faults.slow = 500ms;
        MeterSimulator meter(script("A 1 V"), faults, 1);
        // Both requests arrive at 1 s, yet only the first reply's delay counts from there: 1 s +
        // 500 ms, then one character time until its first byte is complete.
        meter.receive("MM", 1s);
        QCOMPARE(meter.nextDue().value(), 1500ms + charTime);
        QCOMPARE(meter.takeDue(1500ms), QByteArray());
        const Time firstEnd = 1500ms + LinePacer().transmitTime(6);
        QCOMPARE(meter.takeDue(firstEnd), QByteArray("A 1 V\r"));
        // The second reply also waits its delay once the line is free.
        QCOMPARE(meter.nextDue().value(), firstEnd + 500ms + charTime);
    }

    void faults_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("replies");
        QTest::addColumn<bool>("hangup");
        QTest::addColumn<bool>("done");
        QTest::newRow("none") << QString() << 0 << 5 << false << false;
        QTest::newRow("silent") << QStringLiteral("silent") << 0 << 0 << false << false;
        QTest::newRow("silent after 2")
            << QStringLiteral("silentAfter") << 2 << 2 << false << false;
        // Zero is a real limit, distinct from one left unset: here no reply comes, while the row
        // without a fault gets all 5.
        QTest::newRow("silent after 0")
            << QStringLiteral("silentAfter") << 0 << 0 << false << false;
        QTest::newRow("hang-up after 3")
            << QStringLiteral("hangupAfter") << 3 << 3 << true << false;
        QTest::newRow("hang-up at once")
            << QStringLiteral("hangupAfter") << 0 << 0 << true << false;
        QTest::newRow("count 1") << QStringLiteral("count") << 1 << 1 << false << true;
    }
    void faults() {
        QFETCH(QString, fault);
        QFETCH(int, limit);
        QFETCH(int, replies);
        QFETCH(bool, hangup);
        QFETCH(bool, done);
        FaultOptions faults;
        if (fault == "silent")
            faults.silent = true;
        else if (fault == "silentAfter")
            faults.silentAfter = limit;
        else if (fault == "hangupAfter")
            faults.hangupAfter = limit;
        else if (fault == "count")
            faults.count = limit;
        MeterSimulator meter(script("A 1 V"), faults, 1);
        Time now = 0s;
        // Requests one at a time, as the program sends them, and then a burst.
        for (int i = 0; i < 3; ++i) {
            meter.receive("M", now);
            now += 1s;
            meter.takeDue(now);
        }
        // With the three single requests this makes five. All five count as received even when a
        // fault leaves them unanswered, and nothing may stay pending afterwards.
        meter.receive("MM", now);
        meter.takeDue(longAfter);
        QCOMPARE(meter.requestsReceived(), 5);
        QCOMPARE(meter.repliesSent(), replies);
        QCOMPARE(meter.hangupDue(), hangup);
        QCOMPARE(meter.countReached(), done);
        QVERIFY(!meter.nextDue());
    }

    void observerSeesEachReply() {
        MeterSimulator meter(script("A 1 V\nB 2 V"), {}, 1);
        QList<QByteArray> seen;
        meter.setReplyObserver([&seen](const QByteArray& reply) { seen.append(reply); });
        meter.receive("MM", 0s);
        meter.takeDue(longAfter);
        // The observer gets the reply without its carriage return, in the order sent.
        QCOMPARE(seen, (QList<QByteArray>{"A 1 V", "B 2 V"}));
    }

    void noise_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        QTest::newRow("off") << 0 << 0 << 0;
        // About 300 of 1000 replies should differ at 30 percent; the range leaves 100 either way
        // for chance.
        QTest::newRow("some") << 30 << 200 << 400;
        QTest::newRow("all") << 100 << 1000 << 1000;
    }
    void noise() {
        QFETCH(int, percent);
        QFETCH(int, least);
        QFETCH(int, most);
        LineNoise noise(percent, 99);
        const QByteArray sound = "DC 1.234 V";
        int disturbed = 0;
        for (int i = 0; i < 1000; ++i) {
            const QByteArray reply = noise.apply(sound);
            QVERIFY2(!reply.contains('\r'), "noise must not end the line early");
            // The cast matters where char is signed: a byte of 0x80 or more would be negative
            // there and pass the comparison.
            for (const char byte : reply)
                QVERIFY(static_cast<unsigned char>(byte) < 0x80);
            if (reply != sound)
                ++disturbed;
        }
        QVERIFY2(disturbed >= least && disturbed <= most, qPrintable(QString::number(disturbed)));
    }

    // However noisy, each request gets one line with one carriage return at its end.
    void noisyRepliesStayOneLineEach() {
        FaultOptions faults;
        faults.noisePercent = 100;
        MeterSimulator meter(script("DC 1.234 V"), faults, 5);
        meter.receive("MMMMMMMMMM", 0s);
        const QByteArray all = meter.takeDue(longAfter);
        QCOMPARE(all.count('\r'), 10);
        QVERIFY(all.endsWith('\r'));
        // At 100 percent every reply must differ from the script's line; the split also yields an
        // empty last piece, which does no harm here.
        QVERIFY(!all.split('\r').contains("DC 1.234 V"));
    }
};

// Defines `main`, which sets the environment before the QApplication is made. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and must be complete
// by then.
TORVIK_TEST_MAIN(TestMeterSimEngine)
#include "test_metersim_engine.moc"
