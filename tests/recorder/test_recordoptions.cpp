/*
 * Feeds argument lists to RecordCommandLine inside the test's own process and checks the outcome,
 * the parsed options and the error text, with no meter involved. Every test goes through parse(),
 * which puts the program name in front. Good values are compared with their converted form, such
 * as ticks, milliseconds and plain numbers; bad ones come from a table with a piece of the
 * expected message. One object is parsed several times in places, so a later parse has to start
 * from the defaults again.
 */
#include "recorder/RecordOptions.h"

#include "support/TestMain.h"

class TestRecordOptions : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    void valuesReachTheOptions();
    void badCommandLines_data();
    void badCommandLines();
    void helpAndVersion();
};

namespace {

// The first argument stands for the program's own name, as in argv; "run.dat" after it would be a
// stray argument. The caller owns `line`, because the options and texts are asked of it
// afterwards.
RecordCommandLine::Outcome parse(RecordCommandLine& line, QStringList arguments) {
    arguments.prepend(QStringLiteral("torvik-record"));
    return line.parse(arguments);
}

} // namespace

void TestRecordOptions::defaults() {
    RecordCommandLine line;
    QCOMPARE(parse(line, {}), RecordCommandLine::Outcome::Run);
    const RecordOptions& o = line.options();
    QVERIFY(o.port.isEmpty());
    // Ticks are half seconds: "0.5" gives 1 in the next test, so the default of 2 is a sample time
    // of one second.
    QCOMPARE(o.sampleTicks, 2);
    // 0 means that no count was given. "--samples 0" itself is refused, so the two cannot be
    // confused.
    QCOMPARE(o.samples, qint64(0));
    QCOMPARE(o.durationMs, qint64(0));
    QVERIFY(o.outputPath.isEmpty());
    QCOMPARE(o.format, OutputFormat::Text);
    QVERIFY(!o.fahrenheit && !o.quiet && !o.append && !o.waitForPort && !o.listPorts);
    // An unset time or threshold is empty, not 0, so it can be told from a value.
    QVERIFY(!o.startAt && !o.startAbove && !o.stopBelow);
}

void TestRecordOptions::valuesReachTheOptions() {
    RecordCommandLine line;
    QCOMPARE(parse(line, {"--port",
                          "COM3",
                          "--sample-time",
                          "0.5",
                          "--samples",
                          "10",
                          "--duration",
                          "15m",
                          "--output",
                          "run.dat",
                          "--append",
                          "--format",
                          "JSONL",
                          "--fahrenheit",
                          "--quiet",
                          "--start-at",
                          "08:30",
                          "--start-above",
                          "250m",
                          "--stop-below",
                          "-1k",
                          "--exec-on-threshold",
                          "notify-send 'Meter alarm' --urgency=critical",
                          "--status-every",
                          "60",
                          "--wait-for-port"}),
             RecordCommandLine::Outcome::Run);
    const RecordOptions& o = line.options();
    QCOMPARE(o.port, QString("COM3"));
    QCOMPARE(o.sampleTicks, 1);
    QCOMPARE(o.samples, qint64(10));
    // 15 * 60 * 1000 ms. The letter m is minutes here but thousandths in a threshold, where "250m"
    // gives 0.25.
    QCOMPARE(o.durationMs, qint64(900000));
    QCOMPARE(o.outputPath, QString("run.dat"));
    QVERIFY(o.append && o.fahrenheit && o.quiet && o.waitForPort);
    // Given as "JSONL" above and in lower case elsewhere: the case of the name does not matter.
    QCOMPARE(o.format, OutputFormat::JsonLines);
    QCOMPARE(*o.startAt, QTime(8, 30));
    QCOMPARE(*o.startAbove, 0.25);
    // The leading minus belongs to the value: "-1k" is -1 * 1000 and is not taken for an option.
    QCOMPARE(*o.stopBelow, -1000.0);
    // The two thresholds not given stay empty, which shows that above and below are not mixed up.
    QVERIFY(!o.startBelow && !o.stopAbove);
    // Split as given, quotes keeping a blank inside an argument; no shell sees it.
    QCOMPARE(o.thresholdCommand, (QStringList{"notify-send", "Meter alarm", "--urgency=critical"}));
    QCOMPARE(o.statusEverySeconds, 60);

    // Zero is allowed here, though not for --samples.
    QCOMPARE(parse(line, {"--sample-time", "0"}), RecordCommandLine::Outcome::Run);
    QCOMPARE(line.options().sampleTicks, 0);

    QCOMPARE(
        parse(line, {"--mqtt", "mqtts://broker.lab", "--mqtt-topic", "lab/bench1/", "--mqtt-qos",
                     "0", "--mqtt-client-id", "bench1", "--mqtt-ca", "ca.pem", "--mqtt-credentials",
                     "creds", "--mqtt-queue", "500", "--mqtt-keepalive", "10"}),
        RecordCommandLine::Outcome::Run);
    const PublisherSettings& m = line.options().mqtt;
    QCOMPARE(m.brokerUrl, QString("mqtts://broker.lab"));
    // The slash at the end of "lab/bench1/" is dropped.
    QCOMPARE(m.topicPrefix, QString("lab/bench1"));
    QCOMPARE(m.qos, 0);
    QCOMPARE(m.clientId, QString("bench1"));
    QCOMPARE(m.caFile, QString("ca.pem"));
    QCOMPARE(m.credentialsFile, QString("creds"));
    QCOMPARE(m.queueBound, 500);
    QCOMPARE(m.keepAliveSeconds, 10);
    // Without --mqtt-topic the run makes the prefix from the host and the port.
    QCOMPARE(parse(line, {"--mqtt", "mqtt://b"}), RecordCommandLine::Outcome::Run);
    // The parse before set a prefix, qos 0 and a queue of 500. None of it may be left over, so the
    // defaults are back: empty, 1 and 10000.
    QVERIFY(line.options().mqtt.topicPrefix.isEmpty());
    QCOMPARE(line.options().mqtt.qos, 1);
    QCOMPARE(line.options().mqtt.queueBound, 10000);
}

// Where an option depends on another, a row gives that one too, so that the check meant is the one
// that answers: "--status-every 0" comes with jsonl, and the bad commands come with a threshold.
void TestRecordOptions::badCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // a part of the one-line message

    QTest::newRow("unknown option") << QStringList{"--colour"} << "colour";
    QTest::newRow("a value missing") << QStringList{"--samples"} << "samples";
    QTest::newRow("a stray argument")
        << QStringList{"run.dat"} << "unexpected argument \"run.dat\"";
    // A quarter second would be half a tick, and sampleTicks is an int.
    QTest::newRow("quarter seconds") << QStringList{"--sample-time", "0.25"} << "whole and half";
    QTest::newRow("a negative sample time") << QStringList{"--sample-time", "-1"} << "not \"-1\"";
    QTest::newRow("no samples") << QStringList{"--samples", "0"} << "1 or more";
    QTest::newRow("a duration without a number")
        << QStringList{"--duration", "long"} << "90s, 15m or 8h";
    QTest::newRow("an unknown format") << QStringList{"--format", "xml"} << "text, csv or jsonl";
    QTest::newRow("append without a file") << QStringList{"--append"} << "--append needs";
    QTest::newRow("an empty file name") << QStringList{"--output", ""} << "--output needs";
    // A lone blank counts as empty.
    QTest::newRow("an empty port") << QStringList{"--port", " "} << "--port needs";
    QTest::newRow("a time of day that is none")
        << QStringList{"--start-at", "25:00"} << "time of day";
    // Scale letters as in "250m" and "-1k" are taken, a unit is not.
    QTest::newRow("a threshold with a unit")
        << QStringList{"--stop-above", "5V"} << "--stop-above takes a number";
    QTest::newRow("a command without a threshold")
        << QStringList{"--exec-on-threshold", "true"} << "needs a threshold";
    QTest::newRow("an unclosed quote")
        << QStringList{"--start-above", "1", "--exec-on-threshold", "say 'x"} << "not closed";
    QTest::newRow("an empty command")
        << QStringList{"--start-above", "1", "--exec-on-threshold", ""} << "needs a command";
    QTest::newRow("status lines outside JSON")
        << QStringList{"--status-every", "10"} << "needs --format jsonl";
    QTest::newRow("status every no seconds")
        << QStringList{"--format", "jsonl", "--status-every", "0"} << "1 to 86400";
    QTest::newRow("a broker option without a broker")
        << QStringList{"--mqtt-qos", "1"} << "--mqtt-qos needs --mqtt URL";
    QTest::newRow("a broker that is no url")
        << QStringList{"--mqtt", "broker.lab"} << "--mqtt: broker.lab: not a broker address";
    QTest::newRow("qos 2") << QStringList{"--mqtt", "mqtt://b", "--mqtt-qos", "2"} << "0 or 1";
    // In MQTT + and # are wildcards for subscribing and may not stand in a topic that is published
    // to.
    QTest::newRow("a wildcard in the prefix")
        << QStringList{"--mqtt", "mqtt://b", "--mqtt-topic", "lab/#"} << "without + or #";
    QTest::newRow("a CA without TLS")
        << QStringList{"--mqtt", "mqtt://b", "--mqtt-ca", "ca.pem"} << "needs an mqtts://";
    QTest::newRow("an empty queue")
        << QStringList{"--mqtt", "mqtt://b", "--mqtt-queue", "0"} << "1 to 10000000";
    // The upper bound is the most that MQTT's two-byte keepalive field holds.
    QTest::newRow("a keepalive too short")
        << QStringList{"--mqtt", "mqtt://b", "--mqtt-keepalive", "2"} << "5 to 65535";
}

void TestRecordOptions::badCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    // A fresh object for each row, so no row leans on the one before.
    RecordCommandLine line;
    QCOMPARE(parse(line, arguments), RecordCommandLine::Outcome::Error);
    QVERIFY2(line.errorText().contains(error), qPrintable(line.errorText()));
    // test_recordprogram counts on this: a failed run may put only one line break on standard
    // error.
    QVERIFY(!line.errorText().contains('\n'));
}

void TestRecordOptions::helpAndVersion() {
    RecordCommandLine line;
    QCOMPARE(parse(line, {"--help"}), RecordCommandLine::Outcome::Help);
    // The last entry is no option but a piece of wording the help has to contain. A failure prints
    // the entry that is missing.
    for (const char* option :
         {"--port",         "--list-ports",     "--sample-time", "--samples",
          "--duration",     "--output",         "--append",      "--format",
          "--fahrenheit",   "--quiet",          "--start-at",    "--start-above",
          "--start-below",  "--stop-above",     "--stop-below",  "--exec-on-threshold",
          "--status-every", "--wait-for-port",  "--mqtt",        "--mqtt-topic",
          "--mqtt-qos",     "--mqtt-client-id", "--mqtt-ca",     "--mqtt-credentials",
          "--mqtt-queue",   "--mqtt-keepalive", "5 the broker"})
        QVERIFY2(line.helpText().contains(option), option);
    QCOMPARE(parse(line, {"--version"}), RecordCommandLine::Outcome::Version);
    // Help wins over a bad value beside it.
    QCOMPARE(parse(line, {"--samples", "x", "-h"}), RecordCommandLine::Outcome::Help);
}

TORVIK_TEST_MAIN(TestRecordOptions)
#include "test_recordoptions.moc"
