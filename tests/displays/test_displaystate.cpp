/*
 * Checks the rules behind both windows without opening one. ShownTexts remembers a reading's
 * function, value and unit texts and matches only a reading with the same three. digitalUnitBox
 * and analogUnitBox turn a reading into a UnitBox, an optional caption with two picture flags.
 * They differ for TEMP, where the digital caption becomes empty and the analog one is absent,
 * which means the old caption stays.
 */
#include "displays/DisplayState.h"

#include "support/TestMain.h"

namespace {

// Fills in just the texts that the state rules look at; the number and the range keep their
// defaults.
Measurement texts(const QString& function, const QString& value, const QString& unit) {
    Measurement m;
    m.FunctionCode = function;
    m.ValueText = value;
    m.UnitText = unit;
    return m;
}

} // namespace

Q_DECLARE_METATYPE(Measurement)

class TestDisplayState : public QObject {
    Q_OBJECT

private slots:
    void aReadingMatchesOnlyWithAllThreeTexts_data();
    void aReadingMatchesOnlyWithAllThreeTexts();
    void unitBoxes_data();
    void unitBoxes();
};

void TestDisplayState::aReadingMatchesOnlyWithAllThreeTexts_data() {
    QTest::addColumn<Measurement>("next");
    QTest::addColumn<bool>("matches");

    QTest::newRow("same reading") << texts("DC", "2.000", "V") << true;
    QTest::newRow("value differs") << texts("DC", "2.001", "V") << false;
    QTest::newRow("unit differs") << texts("DC", "2.000", "mV") << false;
    QTest::newRow("function alone differs") << texts("AC", "2.000", "V") << false;
    // Texts are compared as they stand, with no trimming, so a leading blank is a difference.
    QTest::newRow("blank before the value") << texts("DC", " 2.000", "V") << false;
}

void TestDisplayState::aReadingMatchesOnlyWithAllThreeTexts() {
    QFETCH(Measurement, next);
    QFETCH(bool, matches);
    ShownTexts shown;
    shown.remember(texts("DC", "2.000", "V"));
    QCOMPARE(shown.matches(next), matches);
    // remember replaces the earlier reading: what differed a moment ago matches now.
    shown.remember(next);
    QVERIFY(shown.matches(next));
}

void TestDisplayState::unitBoxes_data() {
    QTest::addColumn<Measurement>("m");
    QTest::addColumn<QString>("digitalCaption");
    QTest::addColumn<bool>("analogKeepsCaption");
    QTest::addColumn<bool>("celsius");
    QTest::addColumn<bool>("fahrenheit");

    QTest::newRow("volts") << texts("DC", "2.000", "V") << "V" << false << false << false;
    QTest::newRow("prefix kept") << texts("RES", "1.234", "kOhm") << "kOhm" << false << false
                                 << false;
    QTest::newRow("overload shows its unit")
        << texts("DC", "OL", "mV") << "mV" << false << false << false;
    QTest::newRow("Celsius") << texts("TEMP", " 25.0", CelsiusUnitText) << "" << true << true
                             << false;
    QTest::newRow("Fahrenheit") << texts("TEMP", " 77.0", FahrenheitUnitText) << "" << true << false
                                << true;
    QTest::newRow("temperature of another unit")
        << texts("TEMP", "25", "K") << "" << true << false << false;
    // A picture needs both the TEMP function and a degree unit; here the function is DC, so the
    // degree text stays a caption.
    QTest::newRow("degree text outside TEMP is a caption")
        << texts("DC", "1.0", CelsiusUnitText) << CelsiusUnitText << false << false << false;
}

void TestDisplayState::unitBoxes() {
    QFETCH(Measurement, m);
    QFETCH(QString, digitalCaption);
    QFETCH(bool, analogKeepsCaption);
    QFETCH(bool, celsius);
    QFETCH(bool, fahrenheit);

    const UnitBox digital = digitalUnitBox(m);
    QVERIFY(digital.caption.has_value());
    QCOMPARE(*digital.caption, digitalCaption);
    QCOMPARE(digital.celsius, celsius);
    QCOMPARE(digital.fahrenheit, fahrenheit);

    const UnitBox analog = analogUnitBox(m);
    QCOMPARE(!analog.caption.has_value(), analogKeepsCaption);
    // An absent caption must not be dereferenced; one that is present carries the unit text
    // unchanged.
    if (analog.caption)
        QCOMPARE(*analog.caption, m.UnitText);
    QCOMPARE(analog.celsius, celsius);
    QCOMPARE(analog.fahrenheit, fahrenheit);
}

TORVIK_TEST_MAIN(TestDisplayState)
#include "test_displaystate.moc"
