#include "core/TickPlan.h"

#include "core/PollingCycle.h"
#include "fakes/FakeServices.h"
#include "support/TestMain.h"

#include <deque>

namespace {

class QueueLink : public PollingLink {
public:
    bool isOpen() const override { return open; }
    int read(char* buffer, int count) override {
        const int n = qMin(count, int(waiting.size()));
        memcpy(buffer, waiting.constData(), size_t(n));
        waiting.remove(0, n);
        return n;
    }
    void write(char) override { ++requests; }
    QByteArray waiting;
    int requests = 0;
    bool open = true;
};

class Beeps : public PollingIndicators {
public:
    void setTransmitLamp(bool) override {}
    void setReceiveLamp(bool) override {}
    void setNotAcknowledged(bool) override {}
    void beep() override { ++beeps; }
    int beeps = 0;
};

// One polling cycle and the meter's answers to it: each request gets the next script entry,
// bytes arriving so many milliseconds after the request.
struct Meter {
    QueueLink link;
    Beeps lamps;
    QList<QByteArray> lines;
    PollingCycle cycle;
    QList<qint64> requestTimes;
    std::deque<std::pair<qint64, QByteArray>> due; // absolute time, bytes
    int answered = 0;

    Meter(const Clock& clock, int sampleTicks)
        : cycle(link, lamps, clock, [this](const QByteArray& l) { lines << l; }) {
        cycle.setSampleTicks(sampleTicks);
        cycle.start();
    }
    // After a tick: a new request gets its answer from the script.
    void noteRequests(qint64 now, const QStringList& script) {
        while (int(requestTimes.size()) < link.requests) {
            requestTimes << now;
            const QString entry = script.value(answered++ % script.size());
            if (entry == "-")
                continue;
            for (const QString& part : entry.split('|')) {
                const qsizetype colon = part.indexOf(':');
                QByteArray bytes = part.mid(colon + 1).toLatin1();
                bytes.replace("\\r", "\r");
                due.emplace_back(now + part.left(colon).toInt(), bytes);
            }
        }
    }
    // Bytes due now arrive; true when some did.
    bool arrive(qint64 now) {
        bool any = false;
        while (!due.empty() && due.front().first == now) {
            link.waiting += due.front().second;
            due.pop_front();
            any = true;
        }
        return any;
    }
};

} // namespace

class TestTickPlan : public QObject {
    Q_OBJECT

private slots:
    void requestsOnTheSameTicksAsWakingForEach_data();
    void requestsOnTheSameTicksAsWakingForEach();
    void aChangeBetweenTicksCountsTheTicksSleptThrough();
    void withNoPortOpenTheTimerSleepsUntilOneIs();
};

void TestTickPlan::requestsOnTheSameTicksAsWakingForEach_data() {
    QTest::addColumn<int>("sampleTicks");
    // Per request: "delay:bytes|delay:bytes" after it, or "-" for no answer.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("wakeUpsAtMost");    // of the sleeping timer over the run
    QTest::addColumn<int>("seconds");          // of the run
    QTest::addColumn<bool>("everyTickAnyway"); // the timer wakes every 50 ms all the same

    QTest::newRow("as fast as it answers")
        << 0 << QStringList{"113:DC 1.0 V\\r"} << 400 << 20 << false;
    QTest::newRow("a reading a second") << 2 << QStringList{"113:DC 1.0 V\\r"} << 70 << 20 << false;
    QTest::newRow("a reply in pieces")
        << 0 << QStringList{"8:D|17:C|60:DC 1|133:.0 V\\r"} << 400 << 20 << false;
    QTest::newRow("silences between replies")
        << 0 << QStringList{"-", "113:DC 1.0 V\\r", "-", "-", "87:DC 2.0 V\\r"} << 200 << 20
        << false;
    QTest::newRow("a reply after the 80th count")
        << 0 << QStringList{"4030:DC 1.0 V\\r"} << 30 << 20 << false;
    QTest::newRow("a reply after the timeout")
        << 0 << QStringList{"4090:DC 1.0 V\\r"} << 30 << 20 << false;
    // Woken once an hour between two requests.
    QTest::newRow("a reading every 90 minutes")
        << 10800 << QStringList{"113:DC 1.0 V\\r"} << 8 << 11000 << false;
    QTest::newRow("a reply too long")
        << 2 << QStringList{"50:DC 1.23456789012345|70:678 V\\r", "113:DC 1.0 V\\r"} << 40 << 20
        << false;
    // As the tests of the main window drive it: a tick by hand every 50 ms.
    QTest::newRow("woken for every tick")
        << 2 << QStringList{"113:DC 1.0 V\\r", "-", "4030:DC 2.0 V\\r"} << 400 << 20 << true;
}

// The timer that sleeps through the ticks with nothing to do gives the same requests, beeps and
// readings as one that wakes for every tick.
void TestTickPlan::requestsOnTheSameTicksAsWakingForEach() {
    QFETCH(int, sampleTicks);
    QFETCH(QStringList, script);
    QFETCH(int, wakeUpsAtMost);
    QFETCH(int, seconds);
    QFETCH(bool, everyTickAnyway);
    FakeClock clock;
    const qint64 start = clock.monotonicMs();
    Meter everyTick(clock, sampleTicks);
    Meter sleeping(clock, sampleTicks);
    TickPlan plan(sleeping.cycle, clock);
    qint64 nextFire = start + PollingCycle::TickMs;
    int wakeUps = 0;

    for (qint64 t = start + 1; t <= start + qint64(seconds) * 1000; ++t) {
        clock.advance(1);
        if ((t - start) % PollingCycle::TickMs == 0) {
            everyTick.cycle.tick();
            everyTick.noteRequests(t, script);
        }
        if (t == nextFire || (everyTickAnyway && (t - start) % PollingCycle::TickMs == 0)) {
            ++wakeUps;
            plan.beforeTick();
            sleeping.cycle.tick();
            nextFire = t + plan.afterTick();
            sleeping.noteRequests(t, script);
        }
        if (everyTick.arrive(t))
            everyTick.cycle.receive();
        if (sleeping.arrive(t)) {
            plan.beforeArrival();
            sleeping.cycle.receive();
            const qint64 interval = plan.afterArrival();
            if (interval >= 0)
                nextFire = t + qMax<qint64>(1, interval);
        }
    }
    QVERIFY(everyTick.requestTimes.size() >= 3);
    QCOMPARE(sleeping.requestTimes, everyTick.requestTimes);
    QCOMPARE(sleeping.lamps.beeps, everyTick.lamps.beeps);
    QCOMPARE(sleeping.lines, everyTick.lines);
    QCOMPARE(sleeping.cycle.health().repliesTimedOut, everyTick.cycle.health().repliesTimedOut);
    QVERIFY2(wakeUps <= wakeUpsAtMost, qPrintable(QString::number(wakeUps)));
}

namespace {

// Ticks by hand every 50 ms, as when the timer wakes for each; returns how many until a request.
int ticksUntilRequest(Meter& meter, TickPlan& plan, FakeClock& clock) {
    const int before = meter.link.requests;
    for (int ticks = 1; ticks <= 1000; ++ticks) {
        clock.advance(PollingCycle::TickMs);
        plan.beforeTick();
        meter.cycle.tick();
        plan.afterTick();
        if (meter.link.requests > before)
            return ticks;
    }
    return -1;
}

} // namespace

void TestTickPlan::aChangeBetweenTicksCountsTheTicksSleptThrough() {
    FakeClock clock;
    Meter meter(clock, 2);
    TickPlan plan(meter.cycle, clock);
    plan.restart();
    QVERIFY(ticksUntilRequest(meter, plan, clock) > 0);
    meter.link.waiting = "DC 1.234 V\r";
    plan.beforeArrival();
    meter.cycle.receive();
    QVERIFY(plan.afterArrival() > 7 * PollingCycle::TickMs);
    // Seven ticks slept through, then a new period 20 ms into the eighth: the request is due
    // half a second after the seventh skipped tick, as had the timer woken for each, and the
    // timer keeps to its 50 ms steps.
    clock.advance(7 * PollingCycle::TickMs + 20);
    plan.catchUp();
    meter.cycle.restartPeriod();
    const qint64 wait = plan.nextTick();
    QCOMPARE(wait, 30);
    clock.advance(wait);
    plan.beforeTick();
    meter.cycle.tick();
    plan.afterTick();
    QCOMPARE(meter.link.requests, 1);
    QCOMPARE(ticksUntilRequest(meter, plan, clock), 9); // the tenth after the change
}

void TestTickPlan::withNoPortOpenTheTimerSleepsUntilOneIs() {
    FakeClock clock;
    Meter meter(clock, 2);
    TickPlan plan(meter.cycle, clock);
    meter.link.open = false;
    plan.restart();
    clock.advance(PollingCycle::TickMs);
    plan.beforeTick();
    meter.cycle.tick();
    QCOMPARE(plan.afterTick(), qint64(TickPlan::MaxSleepingTicks + 1) * PollingCycle::TickMs);
    // A port opened a minute later: the request long due goes out on the next tick.
    clock.advance(60 * 1000 + 10);
    plan.catchUp();
    meter.link.open = true;
    const qint64 wait = plan.nextTick();
    QCOMPARE(wait, 40);
    clock.advance(wait);
    plan.beforeTick();
    meter.cycle.tick();
    QCOMPARE(meter.link.requests, 1);
}

TORVIK_TEST_MAIN(TestTickPlan)
#include "test_tickplan.moc"
