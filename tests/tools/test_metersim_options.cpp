/*
 * Checks how the simulator's command line becomes a SimOptions. Each case builds an argument list,
 * hands it to a new SimCommandLine, and then reads either options() after a successful parse or
 * errorText() after a refused one.
 */
#include "support/TestMain.h"
#include "tools/SimCommandLine.h"

using namespace std::chrono_literals;

namespace {

// The program name comes first, as in a real argument list. Splitting an empty string would still
// yield one empty argument, so that case adds nothing.
QStringList commandLine(const QString& options) {
    QStringList arguments{QStringLiteral("torvik-meter-sim")};
    if (!options.isEmpty())
        arguments += options.split(QLatin1Char(' '));
    return arguments;
}

} // namespace

class TestMeterSimOptions : public QObject {
    Q_OBJECT

private slots:
    void defaults() {
        SimCommandLine line;
        QVERIFY(line.parse(commandLine(QString())));
        const SimOptions& options = line.options();
        QVERIFY(options.scriptPath.isEmpty());
        QVERIFY(options.linkPath.isEmpty());
        QCOMPARE(options.seed, 1U);
        QVERIFY(!options.faults.silent);
        // -1 marks a limit that was not given, because 0 is a value of its own: everyOption passes
        // --hangup-after 0 and expects 0 back. A user cannot enter -1, as the negative count in
        // refused_data shows.
        QCOMPARE(options.faults.silentAfter, -1);
        QCOMPARE(options.faults.noisePercent, 0);
        QCOMPARE(options.faults.slow, 0ms);
        QCOMPARE(options.faults.hangupAfter, -1);
        QCOMPARE(options.faults.count, -1);
    }

    void everyOption() {
        SimCommandLine line;
        // Seed and noise sit at their upper limits, 4294967295 and 100; refused_data tries the
        // next number above each.
        QVERIFY2(line.parse(commandLine(QStringLiteral(
                     "--script s.txt --seed 4294967295 --silent --silent-after 3 --noise 100 "
                     "--slow 250 --hangup-after 0 --link /tmp/meter --count 9 --verbose"))),
                 qPrintable(line.errorText()));
        const SimOptions& options = line.options();
        QCOMPARE(options.scriptPath, QStringLiteral("s.txt"));
        QCOMPARE(options.seed, 4294967295U);
        QVERIFY(options.faults.silent);
        QCOMPARE(options.faults.silentAfter, 3);
        QCOMPARE(options.faults.noisePercent, 100);
        QCOMPARE(options.faults.slow, 250ms);
        QCOMPARE(options.faults.hangupAfter, 0);
        QCOMPARE(options.linkPath, QStringLiteral("/tmp/meter"));
        QCOMPARE(options.faults.count, 9);
        QVERIFY(options.verbose);
    }

    void refused_data() {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("noise above 100")
            << QStringLiteral("--noise 101") << QStringLiteral("--noise");
        QTest::newRow("noise not a number")
            << QStringLiteral("--noise lots") << QStringLiteral("--noise");
        QTest::newRow("negative count")
            << QStringLiteral("--count -1") << QStringLiteral("--count");
        QTest::newRow("fractional slow")
            << QStringLiteral("--slow 1.5") << QStringLiteral("--slow");
        QTest::newRow("negative seed") << QStringLiteral("--seed -3") << QStringLiteral("--seed");
        // This is 2^32, which would wrap to seed 0 if it were cut to 32 bits instead of refused.
        QTest::newRow("seed too big")
            << QStringLiteral("--seed 4294967296") << QStringLiteral("--seed");
        QTest::newRow("missing value")
            << QStringLiteral("--hangup-after") << QStringLiteral("hangup-after");
        // 9600 would be a stray argument too, but the message has to name the unknown option.
        QTest::newRow("unknown option") << QStringLiteral("--baud 9600") << QStringLiteral("baud");
        QTest::newRow("stray argument")
            << QStringLiteral("/dev/ttyS0") << QStringLiteral("/dev/ttyS0");
    }
    void refused() {
        QFETCH(QString, options);
        QFETCH(QString, message);
        SimCommandLine line;
        QVERIFY(!line.parse(commandLine(options)));
        QVERIFY2(line.errorText().contains(message), qPrintable(line.errorText()));
    }

    // An empty scriptPath is what defaults() sees when no script is given, so an empty name has to
    // be refused rather than pass for the built-in sequence.
    void emptyScriptName() {
        SimCommandLine line;
        QVERIFY(!line.parse(
            {QStringLiteral("torvik-meter-sim"), QStringLiteral("--script"), QString()}));
        QVERIFY2(line.errorText().contains(QStringLiteral("--script")),
                 qPrintable(line.errorText()));
    }
};

TORVIK_TEST_MAIN(TestMeterSimOptions)
#include "test_metersim_options.moc"
