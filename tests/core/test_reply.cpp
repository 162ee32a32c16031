#include "core/Reply.h"

#include "support/TestMain.h"

namespace {

struct Fields {
    QString function;
    QString value;
    QString unit;
};

// The fields a reply line leaves in those of the last reply.
Fields split(const QString& line, Fields fields = {}) {
    const QByteArray latin1 = line.toLatin1();
    splitReplyInto(QLatin1String(latin1.constData(), latin1.size()), fields.function, fields.value,
                   fields.unit);
    return fields;
}

} // namespace

class TestReply : public QObject {
    Q_OBJECT

private slots:
    void processesReplyLines_data();
    void processesReplyLines();
    void splitsLinesWithMissingFields_data();
    void splitsLinesWithMissingFields();
    void splitsIntoTheLastReplysFields_data() { splitsLinesWithMissingFields_data(); }
    void splitsIntoTheLastReplysFields();
    void replayedLinesAreNotConvertedAgain();
};

void TestReply::processesReplyLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("celsius");
    QTest::addColumn<int>("previousScale");
    QTest::addColumn<int>("fullScale");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<QString>("unitText");
    QTest::addColumn<QString>("displayUnit");

    QTest::newRow("DC volts, point at 2")
        << "DC 1.234 V" << true << -1 << 4 << 1.0 << 1.234 << "1.234"
        << "V"
        << "V";
    QTest::newRow("DC minus moves the point")
        << "DC -1.234 V" << true << -1 << 4 << 1.0 << -1.234 << "-1.234"
        << "V"
        << "V";
    QTest::newRow("DC millivolts")
        << "DC 12.34 mV" << true << -1 << 40 << 1E-3 << 0.01234 << "12.34"
        << "mV"
        << "V";
    QTest::newRow("DC without point")
        << "DC 1000 V" << true << -1 << 1000 << 1.0 << 1000.0 << "1000"
        << "V"
        << "V";
    QTest::newRow("DC minus, point at 2")
        << "DC -.123 V" << true << -1 << 1000 << 1.0 << -0.123 << "-.123"
        << "V"
        << "V";
    QTest::newRow("DC current, point at 3")
        << "DC 12.34 mA" << true << -1 << 20 << 1E-3 << 0.01234 << "12.34"
        << "mA"
        << "A";
    QTest::newRow("DC current keeps the range")
        << "DC 1.234 A" << true << 400 << 400 << 1.0 << 1.234 << "1.234"
        << "A"
        << "A";
    QTest::newRow("AC 750") << "AC 750 V" << true << -1 << 750 << 1.0 << 750.0 << "750"
                            << "V"
                            << "V";
    QTest::newRow("AC ignores the sign")
        << "AC -1.234 V" << true << -1 << 40 << 1.0 << -1.234 << "-1.234"
        << "V"
        << "V";
    QTest::newRow("resistance, ohm raised")
        << "RES 1.234 kohm" << true << -1 << 4 << 1E3 << 1234.0 << "1.234"
        << "kOhm"
        << "Ohm";
    QTest::newRow("frequency") << "FR 9.999 kHz" << true << -1 << 10 << 1E3 << 9999.0 << "9.999"
                               << "kHz"
                               << "Hz";
    QTest::newRow("capacitance, unknown prefix")
        << "CAP 47.0 nF" << true << -1 << 100 << 1.0 << 47.0 << "47.0"
        << "nF"
        << "nF";
    QTest::newRow("diode has no scale")
        << "DIO 0.512 V" << true << 40 << -1 << 1.0 << 0.512 << "0.512"
        << "V"
        << "V";
    QTest::newRow("overload keeps the range") << "DC OL V" << true << 40 << 40 << 1.0 << 0.0 << "OL"
                                              << "V"
                                              << "V";
    QTest::newRow("temperature in Celsius") << "TEMP 25.0 ^C" << true << -1 << 100 << 1.0 << 25.0
                                            << "25.0" << CelsiusUnitText << CelsiusUnitText;
    QTest::newRow("temperature in Fahrenheit")
        << "TEMP 25.0 ^C" << false << -1 << 100 << 1.0 << 77.0 << " 77.0" << FahrenheitUnitText
        << CelsiusUnitText;
    QTest::newRow("minus forty") << "TEMP -40.0 ^C" << false << -1 << 100 << 1.0 << -40.0 << "-40.0"
                                 << FahrenheitUnitText << CelsiusUnitText;
    QTest::newRow("hot, 2200 range") << "TEMP 1200 ^C" << false << -1 << 2200 << 1.0 << 2192.0
                                     << "2192.0" << FahrenheitUnitText << CelsiusUnitText;
    QTest::newRow("beyond the last range") << "TEMP 1300 ^C" << false << 300 << 300 << 1.0 << 2372.0
                                           << "2372.0" << FahrenheitUnitText << CelsiusUnitText;
    QTest::newRow("temperature overload") << "TEMP OL ^C" << false << 2200 << 100 << 1.0 << 0.0
                                          << "OL" << FahrenheitUnitText << CelsiusUnitText;
    QTest::newRow("unknown keyword") << "XYZ 5 V" << true << 40 << 40 << 1.0 << 5.0 << "5"
                                     << "V"
                                     << "V";
    QTest::newRow("no blank at all") << "OL" << true << 40 << 40 << 1.0 << 0.0 << ""
                                     << "OL"
                                     << "OL";
}

void TestReply::processesReplyLines() {
    QFETCH(QString, line);
    QFETCH(bool, celsius);
    QFETCH(int, previousScale);

    const Fields fields = split(line);
    Measurement m;
    m.FunctionCode = fields.function;
    m.ValueText = fields.value;
    m.UnitText = fields.unit;
    m.FullScale = static_cast<qint16>(previousScale);
    const QString displayUnit = displayUnitOf(m.UnitText);
    deriveReading(m, celsius, false);
    applyTemperatureRange(m);

    QTEST(int(m.FullScale), "fullScale");
    QTEST(m.PrefixFactor, "factor");
    QFETCH(double, value);
    QVERIFY2(qAbs(m.Value - value) < 1e-9, qPrintable(QString::number(m.Value)));
    QTEST(m.ValueText, "valueText");
    QTEST(m.UnitText, "unitText");
    QTEST(displayUnit, "displayUnit");
}

void TestReply::splitsLinesWithMissingFields_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");

    QTest::newRow("no blank") << "OL"
                              << ""
                              << ""
                              << "OL";
    QTest::newRow("one blank") << "DC 1.0"
                               << "DC"
                               << ""
                               << "1.0";
    QTest::newRow("unit with blanks") << "DC 1.0 m V x"
                                      << "DC"
                                      << "1.0"
                                      << "m V x";
    QTest::newRow("empty line") << ""
                                << ""
                                << ""
                                << "";
    QTest::newRow("only the first o is raised") << "RES 1 kohmo"
                                                << "RES"
                                                << "1"
                                                << "kOhmo";
}

void TestReply::splitsLinesWithMissingFields() {
    QFETCH(QString, line);
    const Fields fields = split(line);
    QTEST(fields.function, "function");
    QTEST(fields.value, "value");
    QTEST(fields.unit, "unit");
    // A field the line lacks is null, not empty.
    QCOMPARE(fields.function.isNull(), line.count(' ') < 1);
    QCOMPARE(fields.value.isNull(), line.count(' ') < 2);
}

// Whatever the fields held before, they end as a fresh split gives them, down to null or empty.
void TestReply::splitsIntoTheLastReplysFields() {
    QFETCH(QString, line);
    const Fields expected = split(line);
    const auto same = [](const QString& got, const QString& want) {
        return got == want && got.isNull() == want.isNull();
    };
    for (const char* before : {"", "OL", "DC 1.234 V", "RES 1.205 kohm", "RES 1.205 kOhm",
                               "TEMP 22.8 ^C", "DC  ", "FR 50.00 kohmo"}) {
        const Fields fields = split(line, split(QString::fromLatin1(before)));
        QVERIFY2(same(fields.function, expected.function) && same(fields.value, expected.value) &&
                     same(fields.unit, expected.unit),
                 before);
    }
}

void TestReply::replayedLinesAreNotConvertedAgain() {
    Measurement live{"DC", "12.34", "mV", "12:00:00"};
    deriveReading(live, true, true);
    QCOMPARE(live.Value, 0.01234);

    Measurement fahrenheit{"TEMP", "77.0", FahrenheitUnitText, "12:00:00"};
    deriveReading(fahrenheit, false, true);
    QCOMPARE(fahrenheit.Value, 77.0);
    QCOMPARE(fahrenheit.ValueText, QString("77.0"));
    QCOMPARE(fahrenheit.UnitText, FahrenheitUnitText);
}

TORVIK_TEST_MAIN(TestReply)
#include "test_reply.moc"
