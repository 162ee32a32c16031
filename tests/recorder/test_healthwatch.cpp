/*
 * Feeds HealthWatch with the counters of a meter link and checks the messages it returns. The
 * counters are running totals, so the news lies in what grew since the previous update; each test
 * therefore changes one LinkHealth step by step and moves a fake clock between calls. The second
 * argument is the time of the last reply, empty if there was none.
 */
#include "recorder/HealthWatch.h"

#include "fakes/FakeServices.h"
#include "support/TestMain.h"

class TestHealthWatch : public QObject {
    Q_OBJECT

private slots:
    void saysOnceWhatChanged();
    void aMeterThatNeverAnswered();
};

void TestHealthWatch::saysOnceWhatChanged() {
    FakeClock clock(QTime(12, 0, 5));
    HealthWatch watch(clock);
    LinkHealth h;
    h.requestsSent = h.repliesHandedOver = 5;
    QVERIFY(watch.update(h, "12:00:05").isEmpty());

    clock.advance(5000);
    h.requestsSent = 7;
    h.repliesTimedOut = 1;
    h.wentSilent = 1;
    QCOMPARE(watch.update(h, "12:00:05"),
             QStringList{"12:00:10 the meter went silent (last reply at 12:00:05)"});
    // Further timeouts of the same silence say nothing.
    clock.advance(50000);
    h.requestsSent = 20;
    h.repliesTimedOut = 14;
    QVERIFY(watch.update(h, "12:00:05").isEmpty());

    // The clock goes from 12:01:00 to 12:05:11. The silence is measured from the last reply at
    // 12:00:05, which gives 306 s or 5 min 6 s, not from the message at 12:00:10.
    clock.advance(251000);
    h.portReopenings = 1;
    h.repliesHandedOver = 6;
    h.cameBack = 1;
    QCOMPARE(watch.update(h, "12:05:11"),
             (QStringList{"12:05:11 the port is back and open again",
                          "12:05:11 the meter answers again, silent for 5 min 6 s"}));
    clock.advance(1000);
    h.repliesHandedOver = 7;
    QVERIFY(watch.update(h, "12:05:12").isEmpty());
}

void TestHealthWatch::aMeterThatNeverAnswered() {
    FakeClock clock(QTime(8, 0, 5));
    HealthWatch watch(clock);
    LinkHealth h;
    h.requestsSent = 2;
    h.repliesTimedOut = 1;
    h.wentSilent = 1;
    // With no last reply to name, the wording differs, and the later silence of 10 s counts from
    // 08:00:05.
    QCOMPARE(watch.update(h, ""), QStringList{"08:00:05 the meter does not answer"});
    clock.advance(10000);
    h.repliesHandedOver = 1;
    h.cameBack = 1;
    QCOMPARE(watch.update(h, "08:00:15"),
             QStringList{"08:00:15 the meter answers again, silent for 10 s"});
}

TORVIK_TEST_MAIN(TestHealthWatch)
#include "test_healthwatch.moc"
