/*
 * Checks the fixed-size byte form of a stored sample in three ways: against hand-written hex,
 * through a round trip of encoding and decoding, and against a second encoder that takes Latin-1
 * texts directly. One helper builds the readings, which become records and then bytes. Whole
 * encodings are compared as hex text, so a failure shows the differing byte. The rows for
 * over-long texts feed two tests, so a row added there is also checked for agreement between the
 * two encoders.
 */
#include "core/SampleRecord.h"

#include "support/TestMain.h"

namespace {

QByteArray raw(const SampleRecord::Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

// The copy is bounded by the source, so data must hold at most SampleRecord::Size bytes; shorter
// data leaves zeros at the end.
SampleRecord::Bytes bytesOf(const QByteArray& data) {
    SampleRecord::Bytes bytes{};
    std::copy(data.cbegin(), data.cend(), bytes.begin());
    return bytes;
}

Measurement reading(QString time, QString function, QString value, QString unit, double v) {
    Measurement m;
    m.TimeText = std::move(time);
    m.FunctionCode = std::move(function);
    m.ValueText = std::move(value);
    m.UnitText = std::move(unit);
    m.Value = v;
    return m;
}

} // namespace

class TestSampleRecord : public QObject {
    Q_OBJECT

private slots:
    void layoutMatchesTheFile_data();
    void layoutMatchesTheFile();
    void cutsTextsToTheirFields_data();
    void cutsTextsToTheirFields();
    void decodesWhatItEncodes();
    void loadedLineEncodesAsItsRecord_data();
    void loadedLineEncodesAsItsRecord();
    void damagedLengthBytesStayInsideTheirField();
};

void TestSampleRecord::layoutMatchesTheFile_data() {
    QTest::addColumn<Measurement>("m");
    QTest::addColumn<QByteArray>("bytes");

    // Time at 0 (11 bytes), reading at 11 (21), function at 32 (6), value at 38 (6); each text a
    // length byte, its characters and zeros up to the field's end.
    const auto text = [](const char* hexText, int zeros) {
        // fromHex() skips the blanks, which merely set the length byte apart. The zeros are
        // counted by hand: in the first row the time takes 1 + 8 + 2 = 11 bytes and the reading 1
        // + 7 + 13 = 21.
        return QByteArray::fromHex(hexText) + QByteArray(zeros, '\0');
    };
    QTest::newRow("DC 1.234 V") << reading("12:34:56", "DC", "1.234", "V", 1.234)
                                << text("08 31323a33343a3536", 2) + text("07 312e3233342056", 13) +
                                       text("02 4443", 3) + text("81 a2 45 b6 f3 1d", 0);
    // The number field is six zero bytes, so the overload can be told from a true zero only by the
    // reading text, "OL mV".
    QTest::newRow("overload stores 0")
        << reading("00:00:01", "AC", "OL", "mV", 0)
        << text("08 30303a30303a3031", 2) + text("05 4f4c206d56", 15) + text("02 4143", 3) +
               text("", 6);
    QTest::newRow("Fahrenheit keeps its blank and backquote")
        << reading("23:59:59", "TEMP", " 77.0", FahrenheitUnitText, 77)
        << text("08 32333a35393a3539", 2) + text("08 2037372e30206046", 12) +
               text("04 54454d50", 1) + text("87 00 00 00 00 1a", 0);
}

void TestSampleRecord::layoutMatchesTheFile() {
    QFETCH(Measurement, m);
    QFETCH(QByteArray, bytes);
    QCOMPARE(bytes.size(), SampleRecord::Size);
    QCOMPARE(raw(SampleRecord::fromMeasurement(m).encode()).toHex(' '), bytes.toHex(' '));
}

void TestSampleRecord::cutsTextsToTheirFields_data() {
    QTest::addColumn<Measurement>("m");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("function");

    QTest::newRow("reading of exactly 20")
        << reading("12:00:00", "DC", "123456789", "abcdefghij", 1) << "12:00:00"
        << "123456789 abcdefghij"
        << "DC";
    QTest::newRow("reading cut after 20")
        << reading("12:00:00", "DC", "123456789", "abcdefghijKL", 1) << "12:00:00"
        << "123456789 abcdefghij"
        << "DC";
    QTest::newRow("function cut after 5")
        << reading("12:00:00", "FUNCTION", "1", "V", 1) << "12:00:00"
        << "1 V"
        << "FUNCT";
    QTest::newRow("time cut after 10") << reading("12:00:00.123", "DC", "1", "V", 1) << "12:00:00.1"
                                       << "1 V"
                                       << "DC";
    // The blank between value and unit is added even when both are empty, so this reading has
    // length 1, not 0.
    QTest::newRow("empty texts") << reading("", "", "", "", 0) << ""
                                 << " "
                                 << "";
}

void TestSampleRecord::cutsTextsToTheirFields() {
    QFETCH(Measurement, m);
    QFETCH(QString, time);
    QFETCH(QString, reading);
    QFETCH(QString, function);

    // The cut happens in fromMeasurement(), before encoding, so the record in memory already
    // equals what decode() gives back. The length bytes at 0, 11 and 32 must hold the cut lengths,
    // at most 10, 20 and 5.
    const SampleRecord record = SampleRecord::fromMeasurement(m);
    QCOMPARE(record.TimeText, time);
    QCOMPARE(record.ReadingText, reading);
    QCOMPARE(record.FunctionCode, function);
    const SampleRecord::Bytes bytes = record.encode();
    QCOMPARE(int(bytes[0]), time.size());
    QCOMPARE(int(bytes[11]), reading.size());
    QCOMPARE(int(bytes[32]), function.size());
    QCOMPARE(SampleRecord::decode(bytes), record);
}

void TestSampleRecord::decodesWhatItEncodes() {
    SampleRecord record =
        SampleRecord::fromMeasurement(reading("01:02:03", "RES", "1.234", "kOhm", 1234));
    QCOMPARE(record.Value, 1234.0);
    QCOMPARE(SampleRecord::decode(record.encode()), record);

    // The record holds the value as the file gives it back.
    record = SampleRecord::fromMeasurement(reading("01:02:03", "DC", "x", "V", 0.1));
    // 0.1 has no finite binary form, so the six-byte number rounds it differently from a double;
    // 1234 above is exact in both.
    QVERIFY(record.Value != 0.1);
    QCOMPARE(SampleRecord::decode(record.encode()).Value, record.Value);

    // Characters the file cannot hold are written as "?".
    record.ReadingText = QStringLiteral("5 \u03a9");
    QCOMPARE(SampleRecord::decode(record.encode()).ReadingText, QStringLiteral("5 ?"));
}

void TestSampleRecord::loadedLineEncodesAsItsRecord_data() {
    // The reused rows bring their columns for the expected texts, so the rows added below must
    // fill them too, although the test fetches just the measurement.
    cutsTextsToTheirFields_data();
    // Where the blank and the unit go at the edge of the reading field.
    QTest::newRow("value of 19, blank, no room for the unit")
        << reading("t", "DC", "1234567890123456789", "V", 1) << "t"
        << "1234567890123456789 "
        << "DC";
    QTest::newRow("value of 20, no room for the blank")
        << reading("t", "DC", "12345678901234567890", "V", 1) << "t"
        << "12345678901234567890"
        << "DC";
    QTest::newRow("value over 20") << reading("t", "DC", "123456789012345678901234", "V", 1) << "t"
                                   << "12345678901234567890"
                                   << "DC";
    QTest::newRow("Latin-1 characters, negative value")
        << reading("t", "TEMP", "-5.0", QString::fromLatin1("\xb0\xe9"), -5.0) << "t"
        << QString::fromLatin1("-5.0 \xb0\xe9") << "TEMP";
}

void TestSampleRecord::loadedLineEncodesAsItsRecord() {
    QFETCH(Measurement, m);
    // QLatin1String does not own its characters, so these arrays must stay alive until
    // encodeReading() returns.
    const QByteArray time = m.TimeText.toLatin1();
    const QByteArray function = m.FunctionCode.toLatin1();
    const QByteArray value = m.ValueText.toLatin1();
    const QByteArray unit = m.UnitText.toLatin1();
    const SampleRecord::Bytes bytes =
        SampleRecord::encodeReading(QLatin1String(time), QLatin1String(function),
                                    QLatin1String(value), QLatin1String(unit), toReal48(m.Value));
    QCOMPARE(raw(bytes).toHex(' '), raw(SampleRecord::fromMeasurement(m).encode()).toHex(' '));
}

void TestSampleRecord::damagedLengthBytesStayInsideTheirField() {
    // Each length byte claims more than its field can hold: 200 against 10, 255 against 20 and 6
    // against 5. A decoder that believed them would run into the next field or past the end of the
    // record.
    QByteArray data(SampleRecord::Size, 'A');
    data[0] = char(200);
    data[11] = char(255);
    data[32] = char(6);
    const SampleRecord record = SampleRecord::decode(bytesOf(data));
    QCOMPARE(record.TimeText, QString(10, 'A'));
    QCOMPARE(record.ReadingText, QString(20, 'A'));
    QCOMPARE(record.FunctionCode, QString(5, 'A'));
}

TORVIK_TEST_MAIN(TestSampleRecord)
#include "test_samplerecord.moc"
