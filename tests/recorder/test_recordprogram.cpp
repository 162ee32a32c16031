/*
 * Runs the built recorder as a child process against a simulated meter and checks standard output
 * in each format, the data file, messages, exit codes, and the response to signals, thresholds and
 * a settings file. init() makes a temporary folder; startMeter() writes the scripted replies there
 * and starts the simulator on link_, which the recorder then gets as its port. Data files are read
 * back through the application's own pipeline, so they are judged by a real reader. cleanup()
 * destroys the simulator before the folder that holds its link and script.
 */
#include "support/RecordProcess.h"

#include "core/ReadingPipeline.h"
#include "core/Replay.h"
#include "fakes/FakeServices.h"
#include "support/TestMain.h"
#include "tools/SimulatorProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

// torvik-record itself against the meter simulator on a pseudo-terminal.
class TestRecordProgram : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachFormatReadsBack_data();
    void eachFormatReadsBack();
    void aDurationEndsTheRun();
    void statusLinesAmongTheReadings();
    void exitCodes_data();
    void exitCodes();
    void signalsEndTheRunCleanly_data();
    void signalsEndTheRunCleanly();
    void aHangUpIgnoredAtStartStaysIgnored();
    void thresholdsStartStopAndRunTheCommand();
    void thePortTorvikUses();

private:
    // The simulator on a link in the test's folder, playing `replies`.
    bool startMeter(const QList<QByteArray>& replies, QStringList more = {});
    QString path(const QString& name) const { return dir_->filePath(name); }

    // Declared before meter_ and so destroyed after it, the same order that cleanup() keeps.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<SimulatorProcess> meter_;
    QString link_;
};

namespace {

// Checks pick readings by index, so the order matters: 1 is in millivolts, 2 has a unit that is
// spelt "kOhm" once replayed, 3 is an overload without a number, 4 a temperature.
const QList<QByteArray> MixedReplies{"DC 1.234 V", "DC 12.34 mV",  "RES 1.234 kohm",
                                     "AC OL V",    "TEMP 25.0 ^C", "FR 9.999 kHz"};

// RFC 4180: fields in quotes may hold commas, quotes (doubled) and line breaks.
QList<QStringList> parseCsv(const QByteArray& bytes) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const QString text = QString::fromUtf8(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Tested before the single quote, or a doubled one would close the field; ++i steps
            // over the second of the pair.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << field;
            field.clear();
        } else if (c == '\n') {
            rows << (row << field);
            row.clear();
            field.clear();
        } else if (c != '\r') {
            // CR is dropped outside quotes, so CR LF and LF end a row alike; inside quotes it is
            // kept as data.
            field += c;
        }
    }
    return rows;
}

// One reading as the pipeline understood it. `base` has the unit's prefix worked in: 12.34 mV is
// 0.01234.
struct Replayed {
    QString function;
    QString value;
    QString unit;
    double base;
};

// The data file as File Load reads it back.
QList<Replayed> loadDataFile(const QString& path) {
    FakeClock clock;
    // One pipeline takes the lines in order, as in a replay. measurement() is about the line just
    // taken, so its fields are stored before the next one comes.
    ReadingPipeline pipeline(clock);
    QList<Replayed> readings;
    readDataFileLines(path, [&](QLatin1String line) {
        pipeline.takeDataLine(line);
        const Measurement& m = pipeline.measurement();
        readings << Replayed{m.FunctionCode, m.ValueText, m.UnitText, m.Value};
    });
    return readings;
}

} // namespace

void TestRecordProgram::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    link_ = path("meter");
}

void TestRecordProgram::cleanup() {
    meter_.reset();
    dir_.reset();
}

// Reports failure as a bool because QVERIFY returns without a value and cannot be used in here;
// the tests wrap the call in QVERIFY. The simulator's reason goes to the log first, since the
// caller sees only false.
bool TestRecordProgram::startMeter(const QList<QByteArray>& replies, QStringList more) {
    meter_ = std::make_unique<SimulatorProcess>(
        QStringList{"--script", writeScript(path("replies.txt"), replies), "--link", link_} + more);
    if (!meter_->start()) {
        qWarning("%s", qPrintable(meter_->errorString()));
        return false;
    }
    return true;
}

void TestRecordProgram::eachFormatReadsBack_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("fahrenheit");
    QTest::newRow("text") << "text" << false;
    QTest::newRow("csv") << "csv" << false;
    // The flag is tied to the format: the jsonl branch expects 77.0 in Fahrenheit, the csv branch
    // 25.0 in Celsius.
    QTest::newRow("jsonl in Fahrenheit") << "jsonl" << true;
}

// Each reading comes out on standard output, in a form its reader parses, and goes into a data
// file that File Load replays to the same readings.
void TestRecordProgram::eachFormatReadsBack() {
    QFETCH(QString, format);
    QFETCH(bool, fahrenheit);
    QVERIFY(startMeter(MixedReplies));
    const QString data = path("run.dat");
    // Six samples for the six replies, so each is recorded once and in order.
    QStringList arguments{"--port",   link_, "--sample-time", "0",   "--samples", "6",
                          "--output", data,  "--format",      format};
    if (fahrenheit)
        arguments << "--fahrenheit";
    RecordProcess recorder(arguments);
    QVERIFY(recorder.run());
    QCOMPARE(recorder.exitCode(), 0);
    QVERIFY2(recorder.errorText().contains("6 readings recorded"), recorder.err.constData());

    const QList<Replayed> replayed = loadDataFile(data);
    QCOMPARE(replayed.size(), 6);
    QCOMPARE(replayed[1].unit, QString("mV"));
    QCOMPARE(replayed[1].base, 0.01234);
    QCOMPARE(replayed[2].unit, QString("kOhm"));
    QCOMPARE(replayed[3].value, QString("OL"));
    QCOMPARE(replayed[4].unit, fahrenheit ? FahrenheitUnitText : CelsiusUnitText);
    // 25.0 * 9 / 5 + 32 = 77.0. The file itself holds the converted reading, as the replay is told
    // nothing of the option.
    QCOMPARE(replayed[4].base, fahrenheit ? 77.0 : 25.0);

    const QList<QByteArray> lines = recorder.outLines();
    if (format == "text") {
        // File lines end in CR LF: the split leaves an empty piece after the last one, and the CR
        // is cut so that only the text is compared.
        QList<QByteArray> fileLines = fileBytes(data).split('\n');
        fileLines.removeLast();
        for (QByteArray& line : fileLines)
            line.chop(1); // CR
        QCOMPARE(lines, fileLines);
    } else if (format == "csv") {
        // Parsed from the raw bytes and not from outLines(), since a quoted field may hold a line
        // break.
        const QList<QStringList> rows = parseCsv(recorder.out);
        // The header and six readings, so index n is found in row n + 1.
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows[0],
                 (QStringList{"Number", "Date and time", "Value", "Unit", "Reading", "Function"}));
        for (int n = 0; n < 6; ++n) {
            const QStringList& row = rows[n + 1];
            QCOMPARE(row.size(), 6);
            QCOMPARE(row[0], QString::number(n + 1));
            QVERIFY(QDateTime::fromString(row[1], Qt::ISODate).isValid());
            QCOMPARE(row[5], replayed[n].function);
            if (replayed[n].value == "OL")
                QVERIFY(row[2].isEmpty());
            else
                QCOMPARE(row[2].toDouble(), replayed[n].base);
        }
        QCOMPARE(rows[5][4], QString("25.0 \u00B0C"));
    } else {
        QCOMPARE(lines.size(), 6);
        for (int n = 0; n < 6; ++n) {
            QJsonParseError error;
            const QJsonObject o = QJsonDocument::fromJson(lines[n], &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError, lines[n].constData());
            QCOMPARE(o.value("seq").toInt(), n + 1);
            const QDateTime time = QDateTime::fromString(o.value("time").toString(), Qt::ISODate);
            QVERIFY(time.isValid());
            // The stamp is in local time: one written in UTC would give 0 and fail wherever the
            // local offset is another.
            QCOMPARE(time.offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());
            QCOMPARE(o.value("function").toString(), replayed[n].function);
            // isNull() is false for an absent key, so "value" has to be there and be null.
            if (replayed[n].value == "OL")
                QVERIFY(o.value("value").isNull());
            else
                QCOMPARE(o.value("value").toDouble(), replayed[n].base);
        }
        QCOMPARE(QJsonDocument::fromJson(lines[4]).object().value("reading").toString(),
                 QString("77.0 \u00B0F"));
    }
}

void TestRecordProgram::aDurationEndsTheRun() {
    QVERIFY(startMeter({"DC 1.000 V"}));
    RecordProcess recorder({"--port", link_, "--sample-time", "0.5", "--duration", "2s"});
    QElapsedTimer wall;
    wall.start();
    QVERIFY(recorder.run());
    QCOMPARE(recorder.exitCode(), 0);
    // From the first request at half a second on, one every half second until 2 s had passed.
    QVERIFY2(recorder.outLines().size() >= 3 && recorder.outLines().size() <= 5,
             recorder.out.constData());
    QVERIFY(wall.elapsed() >= 2000);
}

void TestRecordProgram::statusLinesAmongTheReadings() {
    QVERIFY(startMeter({"DC 1.000 V"}));
    RecordProcess recorder({"--port", link_, "--sample-time", "0", "--format", "jsonl",
                            "--status-every", "1", "--duration", "2.5s"});
    QVERIFY(recorder.run());
    QCOMPARE(recorder.exitCode(), 0);
    int statuses = 0;
    qint64 readings = 0;
    for (const QByteArray& line : recorder.outLines()) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
        // Only reading lines have "seq". `readings` counts those seen so far, so each status is
        // held against exactly the lines printed before it.
        if (o.contains("seq")) {
            ++readings;
            continue;
        }
        const QJsonObject status = o.value("status").toObject();
        ++statuses;
        QVERIFY(QDateTime::fromString(o.value("time").toString(), Qt::ISODate).isValid());
        // The readings so far, each asked for and handed over.
        QCOMPARE(status.value("readings").toInteger(), readings);
        // A request may still be waiting for its reply when the status is written, so requests can
        // be ahead of readings but not behind.
        QVERIFY(status.value("requests_sent").toInteger() >= readings);
        QCOMPARE(status.value("replies_handed_over").toInteger(), readings);
        QCOMPARE(status.value("silent").toBool(), false);
    }
    // They fall due after 1 s and 2 s; a third would come at 3 s, past the end at 2.5 s.
    QCOMPARE(statuses, 2);
    QVERIFY(readings >= 5);
}

// The codes: 2 for a bad command line, 3 for a port that cannot be opened, 4 for a data file that
// cannot be used, 0 for success. METER and EXISTING are replaced in exitCodes(), because Qt Test
// builds the rows before init() has made the folder.
void TestRecordProgram::exitCodes_data() {
    QTest::addColumn<QStringList>("arguments"); // METER stands for the simulator's link
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message"); // part of standard error

    QTest::newRow("a bad option") << QStringList{"--samples", "many"} << 2
                                  << "--samples takes a whole number";
    QTest::newRow("a port that is not there")
        << QStringList{"--port", "/dev/torvik-no-such-port"} << 3
        << "cannot open COM1 (/dev/torvik-no-such-port): Missing Hardware. "
           "/dev/torvik-no-such-port: no such device";
    QTest::newRow("a data file that exists")
        << QStringList{"--port", "METER", "--output", "EXISTING"} << 4
        << "exists already: give --append to add to it";
    QTest::newRow("a data file in no folder")
        << QStringList{"--port", "METER", "--output", "/nonexistent-torvik/run.dat"} << 4
        << "/nonexistent-torvik/run.dat: No such file or directory";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "";
    QTest::newRow("the port list") << QStringList{"--list-ports"} << 0 << "";
    QTest::newRow("a count") << QStringList{"--port", "METER", "--samples", "1"} << 0
                             << "1 readings recorded";
}

void TestRecordProgram::exitCodes() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QVERIFY(startMeter({"DC 1.000 V"}));
    // writeScript() adds the LF, so with the CR given here the line ends as in a data file.
    const QString existing = writeScript(path("existing.dat"), {"12:00:00      DC   1.0 V\r"});
    arguments.replaceInStrings("METER", link_);
    arguments.replaceInStrings("EXISTING", existing);
    RecordProcess recorder(arguments);
    QVERIFY(recorder.run());
    QTEST(recorder.exitCode(), "code");
    QVERIFY2(recorder.errorText().contains(message), recorder.err.constData());
    if (recorder.exitCode() != 0) {
        // One line of reason, and no box or data.
        QCOMPARE(recorder.err.count('\n'), 1);
        QVERIFY(recorder.out.isEmpty());
    }
    // Holds for each row: a refused run must leave the old file byte for byte as it was.
    QCOMPARE(fileBytes(existing), QByteArray("12:00:00      DC   1.0 V\r\n"));
}

void TestRecordProgram::signalsEndTheRunCleanly_data() {
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestRecordProgram::signalsEndTheRunCleanly() {
    QFETCH(int, sig);
    QVERIFY(startMeter({"DC 1.000 V", "DC 2.000 V"}));
    const QString data = path("run.dat");
    RecordProcess recorder({"--port", link_, "--sample-time", "0", "--output", data});
    QVERIFY(recorder.start());
    // Printed lines show that the recorder is past its start-up. A signal that came before its
    // handler was set would end the process.
    QVERIFY(recorder.waitForLines(3));
    // SIGUSR1 asks for the health and the run goes on.
    recorder.signal(SIGUSR1);
    // The answer shows that the run outlived SIGUSR1, whose default action ends a process.
    QVERIFY(recorder.waitForError("readings recorded; requests sent"));
    recorder.signal(sig);
    QVERIFY(recorder.finish());
    QCOMPARE(recorder.exitCode(), 0);
    QVERIFY(recorder.errorText().contains("link: requests sent"));
    // The data file closed whole, one line for each reading printed.
    const QByteArray contents = fileBytes(data);
    QVERIFY(contents.endsWith("\r\n"));
    QCOMPARE(contents.count("\r\n"), qsizetype(recorder.outLines().size()));
}

void TestRecordProgram::aHangUpIgnoredAtStartStaysIgnored() {
    QVERIFY(startMeter({"DC 1.000 V"}));
    RecordProcess recorder({"--port", link_, "--sample-time", "0"});
    // An ignored signal stays ignored across exec, which is how nohup protects a program.
    recorder.setBeforeStart([] { ::signal(SIGHUP, SIG_IGN); });
    QVERIFY(recorder.start());
    QVERIFY(recorder.waitForLines(1));
    recorder.signal(SIGHUP);
    // Signals are taken in turn: the health comes after the hang-up, which did nothing.
    recorder.signal(SIGUSR1);
    QVERIFY(recorder.waitForError("readings recorded; requests sent"));
    QCOMPARE(recorder.process.state(), QProcess::Running);
    recorder.signal(SIGTERM);
    QVERIFY(recorder.finish());
    QCOMPARE(recorder.exitCode(), 0);
}

void TestRecordProgram::thresholdsStartStopAndRunTheCommand() {
    // 1.000 is not above 5 and is skipped; 6.000 starts the recording and is its first line; 7.000
    // follows; 0.500 is below 1, is still recorded and ends the run before 9.000. That makes three
    // lines.
    QVERIFY(startMeter({"DC 1.000 V", "DC 6.000 V", "DC 7.000 V", "DC 0.500 V", "DC 9.000 V"}));
    const QString marker = path("crossings.txt");
    // The recorder splits the command without a shell, so sh is named outright for the variables
    // and the >>. After the script, "-" becomes $0 and "an argument" becomes $1, whole although it
    // holds a blank.
    RecordProcess recorder(
        {"--port", link_, "--sample-time", "0", "--start-above", "5", "--stop-below", "1",
         "--exec-on-threshold",
         QStringLiteral("sh -c 'echo \"$TORVIK_THRESHOLD $TORVIK_VALUE $1\" >> %1' - 'an argument'")
             .arg(marker)});
    QVERIFY(recorder.run());
    QCOMPARE(recorder.exitCode(), 0);
    const QList<QByteArray> lines = recorder.outLines();
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith("6.000 V") && lines[2].endsWith("0.500 V"));
    QVERIFY(recorder.errorText().contains("recording begins"));
    // The commands run on their own; each crossing once.
    QTRY_COMPARE_WITH_TIMEOUT(fileBytes(marker).count('\n'), 2, 10000);
    QList<QByteArray> crossings = fileBytes(marker).trimmed().split('\n');
    // The two commands may finish in either order; sorted, "start-above" comes before
    // "stop-below".
    std::sort(crossings.begin(), crossings.end());
    QCOMPARE(crossings,
             (QList<QByteArray>{"start-above 6 an argument", "stop-below 0.5 an argument"}));
}

// Without --port the port is the one TORVIK beside it uses, from its settings file.
void TestRecordProgram::thePortTorvikUses() {
    QVERIFY(startMeter({"DC 3.300 V"}));
    // The settings are looked for beside the program, so a copy of it is run from the test's
    // folder.
    const QString program = path("torvik-record");
    QVERIFY(QFile::copy(RecordProcess::programPath(), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    // ComPort=2 picks COM2, and [Ports] maps COM2 to the simulator's link.
    writeScript(path("TORVIK.INI"),
                {"[Ports]", "COM2=" + link_.toUtf8(), "[DEFAULT]", "ComPort=2"});
    RecordProcess recorder({"--samples", "1"}, program);
    QVERIFY(recorder.run());
    QCOMPARE(recorder.exitCode(), 0);
    QCOMPARE(recorder.outLines().size(), 1);
    QVERIFY(recorder.out.contains("3.300 V"));
}

TORVIK_TEST_MAIN(TestRecordProgram)
#include "test_recordprogram.moc"
