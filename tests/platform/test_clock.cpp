#include "platform/Clock.h"

#include "support/TestMain.h"

#include <cstdlib>
#include <ctime>

class TestClock : public QObject {
    Q_OBJECT

private slots:
    // The time of day in the zone the system is set to, as Qt reads it, also where the zone is
    // a quarter of an hour off whole hours.
    void timeOfDayIsLocal_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("45 minutes past the hour") << QByteArray("Pacific/Chatham");
        QTest::newRow("half an hour behind") << QByteArray("America/St_Johns");
    }
    void timeOfDayIsLocal() {
        QFETCH(QByteArray, zone);
        const QByteArray before = qgetenv("TZ");
        qputenv("TZ", zone);
        ::tzset();
        const SystemClock clock;
        const int ours = clock.timeOfDay().msecsSinceStartOfDay();
        const int qts = QTime::currentTime().msecsSinceStartOfDay();
        if (before.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", before);
        ::tzset();
        constexpr int Day = 24 * 3600 * 1000;
        const int apart = qAbs(ours - qts);
        QVERIFY2(qMin(apart, Day - apart) < 2000,
                 qPrintable(QStringLiteral("%1 ms apart").arg(qMin(apart, Day - apart))));
    }
};

TORVIK_TEST_MAIN(TestClock)
#include "test_clock.moc"
