/*
 * Checks the lines a recorded reading turns into as text, CSV and JSON, and the status line that
 * only JSON has. The helpers reading and recorded build a measurement and wrap it with a sequence
 * number, date and UTC offset. JSON is parsed back with Qt, so that its validity is tested too,
 * while text and CSV are compared byte for byte.
 */
#include "recorder/ReadingFormats.h"

#include "core/Reply.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The base argument is the value in the base unit, not in the displayed one: 12.34 mV goes in as
// 0.01234. Nothing here checks that the two agree.
Measurement reading(QString function, QString value, QString unit, double base) {
    Measurement m;
    m.TimeText = QStringLiteral("12:34:56");
    m.FunctionCode = std::move(function);
    m.ValueText = std::move(value);
    m.UnitText = std::move(unit);
    m.Value = base;
    return m;
}

// The result points at m and does not copy it, so pass a named measurement that outlives it; a
// temporary would bind here and leave the pointer dangling. The default offset of 3600 s is what
// gives +01:00 in the expected times.
RecordedReading recorded(const Measurement& m, qint64 sequence = 7, int offset = 3600) {
    RecordedReading r;
    r.sequence = sequence;
    r.date = QDate(2026, 3, 14);
    r.utcOffsetSeconds = offset;
    r.measurement = &m;
    return r;
}

} // namespace

class TestReadingFormats : public QObject {
    Q_OBJECT

private slots:
    void jsonLinesParseBack_data();
    void jsonLinesParseBack();
    void textIsTheDataFileLine();
    void csvHasTheExportsColumns();
    void offsets_data();
    void offsets();
    void jsonStringsEscapeWhatTheMeterSends();
    void statusLine();
};

void TestReadingFormats::jsonLinesParseBack_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("base");
    QTest::addColumn<QVariant>("json"); // the value; null for none
    QTest::addColumn<QString>("baseUnit");
    QTest::addColumn<QString>("shown");

    QTest::newRow("millivolts in volts") << "DC"
                                         << "12.34"
                                         << "mV" << 0.01234 << QVariant(0.01234) << "V"
                                         << "12.34 mV";
    QTest::newRow("kilo-ohms") << "RES"
                               << "1.234"
                               << "kOhm" << 1234.0 << QVariant(1234.0) << "Ohm"
                               << "1.234 kOhm";
    // The numeric field is 0.0 here just as for the true zero reading below. The value text has to
    // decide between null and 0, or an overload would be logged as zero volts.
    QTest::newRow("an overload has no value") << "DC"
                                              << "OL"
                                              << "V" << 0.0 << QVariant() << "V"
                                              << "OL V";
    QTest::newRow("noise in the value") << "DC"
                                        << "1.2#4"
                                        << "V" << 0.0 << QVariant() << "V"
                                        << "1.2#4 V";
    QTest::newRow("a zero reading is a value") << "DC"
                                               << "0.000"
                                               << "V" << 0.0 << QVariant(0.0) << "V"
                                               << "0.000 V";
    QTest::newRow("degrees Fahrenheit")
        << "TEMP"
        << " 77.0" << FahrenheitUnitText << 77.0 << QVariant(77.0) << "\u00B0F"
        << "77.0 \u00B0F";
}

void TestReadingFormats::jsonLinesParseBack() {
    QFETCH(QString, function);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QFETCH(double, base);
    QFETCH(QVariant, json);
    const Measurement m = reading(function, value, unit, base);
    const QByteArray line = jsonLine(recorded(m));
    QVERIFY(line.endsWith("}\n"));
    // One newline, at the end, lets a reader split the stream into objects line by line.
    QCOMPARE(line.count('\n'), 1);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
    QCOMPARE(o.value("seq").toInteger(), 7);
    QCOMPARE(o.value("time").toString(), QString("2026-03-14T12:34:56+01:00"));
    // A missing key would be undefined, not null, so the else branch also demands that the key is
    // present.
    if (json.isValid())
        QCOMPARE(o.value("value").toDouble(), json.toDouble());
    else
        QVERIFY(o.value("value").isNull());
    QTEST(o.value("unit").toString(), "baseUnit");
    QCOMPARE(o.value("function").toString(), function);
    QTEST(o.value("reading").toString(), "shown");
}

void TestReadingFormats::textIsTheDataFileLine() {
    const Measurement m = reading("DC", "1.234", "V", 1.234);
    ReadingLines lines(OutputFormat::Text);
    QVERIFY(lines.header().isEmpty());
    // The line ends in a bare newline, unlike the data file's own lines, which end in CR LF.
    QCOMPARE(lines.line(recorded(m)), QByteArray("12:34:56      DC   1.234 V\n"));
}

void TestReadingFormats::csvHasTheExportsColumns() {
    // The same object has to format both readings, in order: it notices midnight by comparing with
    // the line before.
    ReadingLines lines(OutputFormat::Csv);
    QCOMPARE(lines.header(), QByteArray("Number,Date and time,Value,Unit,Reading,Function\n"));
    const Measurement first = reading("DC", "12.34", "mV", 0.01234);
    QCOMPARE(lines.line(recorded(first, 1)),
             QByteArray("1,2026-03-14 12:34:56,0.01234,V,12.34 mV,DC\n"));
    // Past midnight the date goes on, as the export's does.
    Measurement next = reading("DC", "OL", "V", 0);
    next.TimeText = QStringLiteral("00:00:01");
    // The date handed in is still March 14. The time falls from 12:34:56 to 00:00:01, so the line
    // must carry March 15. The value column stays empty for the overload, and the reading shows OL
    // without its unit.
    RecordedReading late = recorded(next, 2);
    QCOMPARE(lines.line(late), QByteArray("2,2026-03-15 00:00:01,,V,OL,DC\n"));
}

// Offsets are in seconds east of UTC: 19800 = 5 * 3600 + 1800 gives +05:30, and 45900 = 12 * 3600
// + 2700 gives +12:45. Zero is written as +00:00, not as Z.
void TestReadingFormats::offsets_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QByteArray>("time");
    QTest::newRow("UTC") << 0 << QByteArray("2026-03-14T12:34:56+00:00");
    QTest::newRow("east") << 19800 << QByteArray("2026-03-14T12:34:56+05:30");
    QTest::newRow("west") << -14400 << QByteArray("2026-03-14T12:34:56-04:00");
    QTest::newRow("Chatham") << 45900 << QByteArray("2026-03-14T12:34:56+12:45");
}

void TestReadingFormats::offsets() {
    QFETCH(int, seconds);
    QTEST(isoTime(QDate(2026, 3, 14), "12:34:56", seconds), "time");
}

void TestReadingFormats::jsonStringsEscapeWhatTheMeterSends() {
    const QString garbled = QString::fromLatin1("a\"b\\c\x01\x7F\xB5\tz");
    const QByteArray json = jsonString(garbled);
    QCOMPARE(json, QByteArray("\"a\\\"b\\\\c\\u0001\\u007f\xC2\xB5\\u0009z\""));
    QJsonParseError error;
    // Wrapped in an array because QJsonDocument does not take a bare string as a document.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + json + "]", &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc.array().first().toString(), garbled);
}

void TestReadingFormats::statusLine() {
    RecorderStatus status;
    status.date = QDate(2026, 3, 14);
    status.timeText = "12:00:00";
    status.readings = 42;
    status.health.requestsSent = 50;
    status.health.repliesTimedOut = 8;
    status.health.silent = true;
    QVERIFY(ReadingLines(OutputFormat::Text).statusLine(status).isEmpty());
    QVERIFY(ReadingLines(OutputFormat::Csv).statusLine(status).isEmpty());
    const QByteArray line = ReadingLines(OutputFormat::JsonLines).statusLine(status);
    QVERIFY(line.endsWith("}\n"));
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    QCOMPARE(o.value("time").toString(), QString("2026-03-14T12:00:00+00:00"));
    // The size check at the end ties this object to LinkHealth's figures: a figure added there
    // must appear here as well.
    const QJsonObject s = o.value("status").toObject();
    QCOMPARE(s.value("readings").toInteger(), 42);
    QCOMPARE(s.value("requests_sent").toInteger(), 50);
    QCOMPARE(s.value("replies_timed_out").toInteger(), 8);
    QCOMPARE(s.value("port_reopenings").toInteger(), 0);
    QCOMPARE(s.value("silent").toBool(), true);
    // Every counter of the link is there.
    QCOMPARE(s.size(), LinkHealth().figures().size() + 2);
}

TORVIK_TEST_MAIN(TestReadingFormats)
#include "test_readingformats.moc"
