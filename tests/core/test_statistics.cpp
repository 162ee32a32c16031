/*
 * Checks the running minimum, maximum, average and relative values, the formatting of their labels
 * and the handling of a typed reference. feed() sends a reply line through a reading pipeline with
 * a fake clock; the pipeline updates its statistics, and the tests read the labels from display().
 * The reference is tested with fake edit fields that run the change handlers at once, nested in
 * the call that sets the text, and log the order. Each test builds its own pipeline or input
 * object, so no state passes between tests.
 */
#include "core/Statistics.h"

#include "core/ReadingPipeline.h"
#include "core/Reply.h"
#include "fakes/FakeServices.h"
#include "support/TestMain.h"

namespace {

// A measurement and the unit it is displayed in, kept together because resetMin() and resetMax()
// need both. It holds values of its own, so it stays as it was when further lines are fed.
struct Reading {
    Measurement m;
    QString displayUnit;
};

// Readings as the program processes them; the statistics are theirs.
struct Readings {
    // Members are initialised in the order of declaration, which must stay as it is: the pipeline
    // takes the clock, and the reference is bound to the pipeline's statistics. Pass the struct by
    // reference, since a copy's statistics would still be those of the original.
    FakeClock clock;
    ReadingPipeline pipeline{clock};
    Statistics& statistics = pipeline.statistics();
};

Reading feed(Readings& readings, const QString& line, bool celsius = true) {
    // The unit is chosen before the line goes in, so that this very reading is handled in it. The
    // Latin-1 array in the next call is a temporary that lives until takeReply() returns, long
    // enough for the QLatin1String that points into it.
    readings.pipeline.setCelsius(celsius);
    readings.pipeline.takeReply(QLatin1String(line.toLatin1()));
    return {readings.pipeline.measurement(), readings.pipeline.displayUnit()};
}

// A reply line as the program turns it into the current reading, for no statistics.
Reading replyLine(const QString& line) {
    // The line goes to a pipeline of its own, so the caller's minimum, maximum and average are not
    // touched by it.
    Readings elsewhere;
    return feed(elsewhere, line);
}

// Edit fields as the window has them: setting a different text runs the field's change handler at
// once, nested inside the setting code.
class FakeOffsetFields : public OffsetFields {
public:
    // input is kept by reference and must outlive this object.
    explicit FakeOffsetFields(OffsetInput& input) : input_(input) {}

    QString value = QStringLiteral("0");
    QString letter;
    QStringList log; // what happened, in order, with the reference after each nested handler

    // The user types: the text changes and the handler runs.
    void typeValue(const QString& text) { setOffsetValueText(text); }
    void typeLetter(const QString& text) { setOffsetEinheitText(text); }

    void setOffsetValueText(const QString& text) override {
        // An unchanged text runs no handler. Typing "0" into a fresh field therefore logs nothing,
        // and a handler that sets the text already there does not recurse.
        if (text == value)
            return;
        // The text is stored before the handler runs, so a text set by the handler wins: typing
        // "abc" stores it, the nested call stores "0", and "0" remains. The log entry follows the
        // handler, so the nested entry comes before the outer one.
        value = text;
        input_.valueChanged(text, *this);
        log << QStringLiteral("value \"%1\" -> %2").arg(text).arg(input_.relativeOffset());
    }
    void setOffsetEinheitText(const QString& text) override {
        if (text == letter)
            return;
        letter = text;
        input_.letterChanged(text, *this);
        log << QStringLiteral("letter \"%1\" -> %2").arg(text).arg(input_.relativeOffset());
    }
    void showOffsetError(const QString& message) override { log << message; }

    // Tells messages from text changes by how the entry begins, so a message that itself began
    // with "value" or "letter" would be left out.
    QStringList messages() const {
        QStringList shown;
        for (const QString& entry : log) {
            if (!entry.startsWith(QLatin1String("value")) &&
                !entry.startsWith(QLatin1String("letter")))
                shown << entry;
        }
        return shown;
    }

private:
    OffsetInput& input_;
};

QString pictureText(const UnitPictures& p) {
    // "CF" stands for both pictures at once. No test expects it, so that state shows up as a
    // failure instead of passing for one of the two.
    return p.celsius ? (p.fahrenheit ? "CF" : "C") : (p.fahrenheit ? "F" : "-");
}

QString picturesOf(const StatisticsDisplay& d) {
    return QStringList{pictureText(d.MinPictures), pictureText(d.MaxPictures),
                       pictureText(d.AvePictures), pictureText(d.RelDeltaPictures)}
        .join(QLatin1Char(' '));
}

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT

private slots:
    void formatsReadings_data();
    void formatsReadings();
    void formatsRelativePercent_data();
    void formatsRelativePercent();
    void followsTheReadings_data();
    void followsTheReadings();
    void relativeReading_data();
    void relativeReading();
    void offsetNumberField_data();
    void offsetNumberField();
    void offsetLetterField_data();
    void offsetLetterField();
    void clearedLetterLeavesTheBareNumber();
    void autoTakesTheReadingExactly();
    void temperaturePictures();
    void unitPictureReplacesTheUnitText_data();
    void unitPictureReplacesTheUnitText();
    void resets();
    void runningAverageOverALongRun_data();
    void runningAverageOverALongRun();
    void forgottenFunctionRestarts();
    void textsNotYetShownKeepTheirUnits();
};

void TestStatistics::formatsReadings_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");

    // The prefix brings the number into the range 0.4 to 4000 as far as prefixes reach: 0.39
    // becomes 390.0 m, 4000 stays bare, and 3E-10 is 300.0 p rather than 0.300 n. Decimals fall
    // with size: 3 below 10, 2 below 100, 1 below 1000, then none.
    QTest::newRow("millivolts") << 0.01234 << "V"
                                << "12.34 mV";
    QTest::newRow("no prefix up to 4000") << 1234.0 << "Ohm"
                                          << "1234 Ohm";
    QTest::newRow("4000 itself") << 4000.0 << "V"
                                 << "4000 V";
    QTest::newRow("kilo") << 12340.0 << "Ohm"
                          << "12.34 kOhm";
    QTest::newRow("mega") << 5E6 << "Ohm"
                          << "5.000 MOhm";
    QTest::newRow("zero") << 0.0 << "V"
                          << "0.000 V";
    QTest::newRow("negative zero") << -0.0 << "V"
                                   << "0.000 V";
    QTest::newRow("0.4 has no prefix") << 0.4 << "V"
                                       << "0.400 V";
    QTest::newRow("0.39 is milli") << 0.39 << "V"
                                   << "390.0 mV";
    QTest::newRow("micro") << 1E-6 << "A"
                           << "1.000 uA";
    QTest::newRow("nano") << 1E-8 << "F"
                          << "10.00 nF";
    QTest::newRow("pico") << 3E-10 << "F"
                          << "300.0 pF";
    // p is the last prefix on the small side, so from here down the number itself shrinks: 1E-13
    // is 0.100 p.
    QTest::newRow("below pico") << 1E-13 << "F"
                                << "0.100 pF";
    QTest::newRow("negative") << -0.05 << "V"
                              << "-50.00 mV";
    // 9.9996 is below 10 and gets 3 decimals, and rounding then carries it to 10.000. Choosing the
    // decimals after rounding would give 10.00.
    QTest::newRow("decimals chosen before rounding") << 9.9996 << "V"
                                                     << "10.000 V";
    QTest::newRow("1 decimal from 100") << 999.96 << "V"
                                        << "1000.0 V";
    // -1E-16 is -0.0001 p, which rounds to zero, and the sign goes with it. The p stays, since the
    // prefix follows the unrounded value.
    QTest::newRow("tiny negative shows no minus") << -1E-16 << "V"
                                                  << "0.000 pV";
    // The blank before the unit is written even when the unit is empty.
    QTest::newRow("no unit") << 1.234 << ""
                             << "1.234 ";
    QTest::newRow("degrees") << 25.0 << CelsiusUnitText << "25.00 `C";
}

void TestStatistics::formatsReadings() {
    QFETCH(double, value);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    QCOMPARE(FormatReading(value, unit), text);
}

void TestStatistics::formatsRelativePercent_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("reference");
    QTest::addColumn<QString>("text");

    // The result is (value - reference) / reference * 100, so a zero reference has no percentage
    // and shows dashes.
    QTest::newRow("no reference") << 1.0 << 0.0 << "---";
    QTest::newRow("25 %") << 2.5 << 2.0 << "25.0 %";
    QTest::newRow("20 % in millivolts") << 0.012 << 0.01 << "20.0 %";
    QTest::newRow("overload against 2") << 0.0 << 2.0 << "-100.0 %";
    QTest::newRow("equal") << 2.0 << 2.0 << "0.0 %";
    QTest::newRow("equal and negative") << -2.0 << -2.0 << "0.0 %";
    QTest::newRow("rounds to zero without minus") << 0.9999999 << 1.0 << "0.0 %";
    QTest::newRow("4 digits") << 13.3456 << 1.0 << "1234.6 %";
    QTest::newRow("just below 10000") << 100.9994 << 1.0 << "9999.9 %";
    // The form follows the unrounded percentage: 100.99996 gives 9999.996, still printed with one
    // decimal and so carried to 10000.0. With 5 digits before the point, 5 significant digits are
    // kept: 12345.6 becomes 12346.0.
    QTest::newRow("rounding up to 5 digits") << 100.99996 << 1.0 << "10000.0 %";
    QTest::newRow("5 digits: 5 significant") << 124.456 << 1.0 << "12346.0 %";
    QTest::newRow("largest fixed") << 1000.994 << 1.0 << "99999.0 %";
    // 123456 has six digits before the point and turns to scientific form with 5 significant
    // digits, 1.2346E5. Trailing zeros are dropped, so 1000000 in the next row is 1E6.
    QTest::newRow("6 digits: scientific") << 1235.56 << 1.0 << "1.2346E5 %";
    QTest::newRow("scientific drops zeros") << 10001.0 << 1.0 << "1E6 %";
    QTest::newRow("negative scientific") << -10000.0 << 1.0 << "-1.0001E6 %";
    // The sign of the reference counts: (1 + 1E-6) / -1E-6 * 100 is about -1E8, not a positive
    // number.
    QTest::newRow("against a negative reference") << 1.0 << -1E-6 << "-1E8 %";
}

void TestStatistics::formatsRelativePercent() {
    QFETCH(double, value);
    QFETCH(double, reference);
    QFETCH(QString, text);
    QCOMPARE(formatRelativePercent(value, reference), text);
}

void TestStatistics::followsTheReadings_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("averages"); // after each reading
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("relDelta");
    QTest::addColumn<QString>("relPro");

    // With nothing typed the reference is 0, so the relative reading equals the reading itself and
    // the percentage is dashes.
    QTest::newRow("first reading")
        << QStringList{"DC 1.234 V"} << QStringList{"1.234 V"} << "1.234 V"
        << "1.234 V"
        << "1.234 V"
        << "---";
    QTest::newRow("average of 1, 2, 3") << QStringList{"DC 1 V", "DC 2 V", "DC 3 V"}
                                        << QStringList{"1.000 V", "1.500 V", "2.000 V"} << "1.000 V"
                                        << "3.000 V"
                                        << "3.000 V"
                                        << "---";
    QTest::newRow("a new function restarts")
        << QStringList{"DC 1 V", "DC 5 V", "AC 2 V"} << QStringList{"1.000 V", "3.000 V", "2.000 V"}
        << "2.000 V"
        << "2.000 V"
        << "2.000 V"
        << "---";
    QTest::newRow("overload first") << QStringList{"DC OL V"} << QStringList{"0"} << "0.000 V"
                                    << "0.000 V"
                                    << "0.000 V"
                                    << "---";
    // An overload at the start counts as 0 for the minimum and maximum but not for the average:
    // the minimum stays at 0 while the average is 1.5, not 0.75.
    QTest::newRow("reading after an overload start")
        << QStringList{"DC OL V", "DC 1.5 V"} << QStringList{"0", "1.500 V"} << "0.000 V"
        << "1.500 V"
        << "1.500 V"
        << "---";
    QTest::newRow("negative after an overload start")
        << QStringList{"DC OL V", "DC -1.5 V"} << QStringList{"0", "-1.500 V"} << "-1.500 V"
        << "0.000 V"
        << "-1.500 V"
        << "---";
    // Once a run has started, an overload changes neither the extremes nor the average: the
    // minimum stays 1 and the average is (1 + 3) / 2 = 2.
    QTest::newRow("later overload stays out")
        << QStringList{"DC 1 V", "DC OL V", "DC 3 V"}
        << QStringList{"1.000 V", "1.000 V", "2.000 V"} << "1.000 V"
        << "3.000 V"
        << "3.000 V"
        << "---";
    // Values are kept in the base unit, so readings from different ranges can be averaged:
    // (0.01234 + 1.234) / 2 = 0.62317, shown as 0.623 V.
    QTest::newRow("range change keeps the function")
        << QStringList{"DC 12.34 mV", "DC 1.234 V"} << QStringList{"12.34 mV", "0.623 V"}
        << "12.34 mV"
        << "1.234 V"
        << "1.234 V"
        << "---";
    // The line begins with the blank, so its function text is empty. It must still count as a
    // start and set the labels.
    QTest::newRow("reading without a function still starts")
        << QStringList{" 5 V"} << QStringList{"5.000 V"} << "5.000 V"
        << "5.000 V"
        << "5.000 V"
        << "---";
}

void TestStatistics::followsTheReadings() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, averages);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, relDelta);
    QFETCH(QString, relPro);

    Readings readings;
    Statistics& statistics = readings.statistics;
    QStringList seen;
    for (const QString& line : lines) {
        feed(readings, line);
        seen << statistics.display().AveLabel;
    }
    QCOMPARE(seen, averages);
    QCOMPARE(statistics.display().MinLabel, min);
    QCOMPARE(statistics.display().MaxLabel, max);
    QCOMPARE(statistics.display().RelDeltaLabel, relDelta);
    QCOMPARE(statistics.display().RelProLabel, relPro);
}

void TestStatistics::relativeReading_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("reference");
    QTest::addColumn<QString>("relDelta");
    QTest::addColumn<QString>("relPro");

    QTest::newRow("reference 2") << "2"
                                 << ""
                                 << "DC 2.5 V" << 2.0 << "0.500 V"
                                 << "25.0 %";
    // 10 with m gives 0.01; 12 mV lies 2 mV above it, which is 20 % of the reference.
    QTest::newRow("reference 10 m") << "10"
                                    << "m"
                                    << "DC 12 mV" << 0.01 << "2.000 mV"
                                    << "20.0 %";
    // The overload enters as 0, so the difference is 0 - 2 and the percentage -100.
    QTest::newRow("overload against the reference") << "2"
                                                    << ""
                                                    << "DC OL V" << 2.0 << "-2.000 V"
                                                    << "-100.0 %";
    // 5000 - (-5000) = 10000 is shown as 10.00 kOhm; divided by the reference -5000 it gives -200
    // %.
    QTest::newRow("negative reference") << "-5"
                                        << "k"
                                        << "RES 5.000 kOhm" << -5000.0 << "10.00 kOhm"
                                        << "-200.0 %";
}

void TestStatistics::relativeReading() {
    QFETCH(QString, number);
    QFETCH(QString, letter);
    QFETCH(QString, line);
    QFETCH(double, reference);
    QFETCH(QString, relDelta);
    QFETCH(QString, relPro);

    Readings readings;
    Statistics& statistics = readings.statistics;
    FakeOffsetFields fields(statistics.offset());
    fields.typeValue(number);
    // An empty letter equals the field's starting text, so in such rows no letter handler runs and
    // the reference is the bare number.
    fields.typeLetter(letter);
    QCOMPARE(statistics.offset().relativeOffset(), reference);
    feed(readings, line);
    QCOMPARE(statistics.display().RelDeltaLabel, relDelta);
    QCOMPARE(statistics.display().RelProLabel, relPro);
    QVERIFY(fields.messages().isEmpty());
}

void TestStatistics::offsetNumberField_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("number");
    QTest::addColumn<double>("reference");

    QTest::newRow("lone minus") << QStringList{"-"} << QStringList{} << "-" << 0.0 << 0.0;
    QTest::newRow("lone plus") << QStringList{"+"} << QStringList{} << "+" << 0.0 << 0.0;
    QTest::newRow("signed number")
        << QStringList{"-", "-5"} << QStringList{} << "-5" << -5.0 << -5.0;
    // A lone sign is taken as a number still being typed: there is no message, and the last valid
    // number, 3, stays in force.
    QTest::newRow("lone sign keeps the last number")
        << QStringList{"3", "-"} << QStringList{} << "-" << 3.0 << 3.0;
    QTest::newRow("exponent") << QStringList{"1e3"} << QStringList{} << "1e3" << 1000.0 << 1000.0;
    // Emptying the field counts as 0, and the handler writes that "0" back into the field.
    QTest::newRow("emptied field shows 0")
        << QStringList{"5", ""} << QStringList{} << "0" << 0.0 << 0.0;
    QTest::newRow("point alone") << QStringList{"."} << QStringList{"Wrong Value !"} << "0" << 0.0
                                 << 0.0;
    // A refused text does not bring back the 5: the field, the number and the reference go to 0.
    QTest::newRow("letters") << QStringList{"5", "abc"} << QStringList{"Wrong Value !"} << "0"
                             << 0.0 << 0.0;
    QTest::newRow("comma is not the decimal point")
        << QStringList{"1,5"} << QStringList{"Wrong Value !"} << "0" << 0.0 << 0.0;
    QTest::newRow("too large for a real")
        << QStringList{"1e999"} << QStringList{"Wrong Value !"} << "0" << 0.0 << 0.0;
}

void TestStatistics::offsetNumberField() {
    QFETCH(QStringList, typed);
    QFETCH(QStringList, messages);
    QFETCH(QString, field);
    QFETCH(double, number);
    QFETCH(double, reference);

    // No letter is typed in this test, so the factor is 1 and the number and the reference agree
    // in each row.
    OffsetInput input;
    FakeOffsetFields fields(input);
    for (const QString& text : typed)
        fields.typeValue(text);
    QCOMPARE(fields.messages(), messages);
    QCOMPARE(fields.value, field);
    QCOMPARE(input.offsetNumber(), number);
    QCOMPARE(input.relativeOffset(), reference);
}

void TestStatistics::offsetLetterField_data() {
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("factor");

    QTest::newRow("u") << "u" << QStringList{} << "u" << 1E-6;
    QTest::newRow("m") << "m" << QStringList{} << "m" << 1E-3;
    QTest::newRow("blank") << " " << QStringList{} << " " << 1.0;
    QTest::newRow("k") << "k" << QStringList{} << "k" << 1E3;
    QTest::newRow("M") << "M" << QStringList{} << "M" << 1E6;
    // A refused letter empties the field and sets the factor to 1 rather than going back to the k
    // typed before. The message writes the blank as _, but a typed underscore is refused like any
    // other wrong letter.
    QTest::newRow("x is refused") << "x" << QStringList{"Only u, m, k, M, _ allow"} << "" << 1.0;
    QTest::newRow("K is not k") << "K" << QStringList{"Only u, m, k, M, _ allow"} << "" << 1.0;
    QTest::newRow("underscore is not the blank")
        << "_" << QStringList{"Only u, m, k, M, _ allow"} << "" << 1.0;
}

void TestStatistics::offsetLetterField() {
    QFETCH(QString, letter);
    QFETCH(QStringList, messages);
    QFETCH(QString, field);
    QFETCH(double, factor);

    OffsetInput input;
    FakeOffsetFields fields(input);
    fields.typeValue(QStringLiteral("10"));
    fields.typeLetter(QStringLiteral("k")); // a previous letter that a refused one must undo
    // In the row for k the text is unchanged, so no handler runs here and the factor comes from
    // the line before.
    fields.typeLetter(letter);
    QCOMPARE(fields.messages(), messages);
    QCOMPARE(fields.letter, field);
    QCOMPARE(input.offsetFactor(), factor);
    QCOMPARE(input.relativeOffset(), factor * 10);
}

void TestStatistics::clearedLetterLeavesTheBareNumber() {
    OffsetInput input;
    FakeOffsetFields fields(input);
    fields.typeValue(QStringLiteral("3"));
    fields.typeLetter(QStringLiteral("k"));
    QCOMPARE(input.relativeOffset(), 3000.0);
    // Clearing the letter puts the factor back to 1 and recomputes at once: 3000 becomes 3 without
    // the number being typed again.
    fields.typeLetter(QString());
    QCOMPARE(input.relativeOffset(), 3.0);
    fields.typeValue(QStringLiteral("2"));
    QCOMPARE(input.relativeOffset(), 2.0);

    // A refused number shows its message before the field is reset, and the reset runs nested.
    fields.log.clear();
    fields.typeValue(QStringLiteral("2x"));
    // The handler for "2x" shows the message and then sets "0", whose nested call logs first. The
    // outer call logs last, with the text it was given, though the field holds "0" by then.
    QCOMPARE(fields.log, (QStringList{"Wrong Value !", "value \"0\" -> 0", "value \"2x\" -> 0"}));
}

void TestStatistics::autoTakesTheReadingExactly() {
    Readings readings;
    Statistics& statistics = readings.statistics;
    FakeOffsetFields fields(statistics.offset());
    Reading r = feed(readings, QStringLiteral("DC 12.34 mV"));
    statistics.offset().autoOffset(r.m, fields);
    QCOMPARE(fields.letter, QStringLiteral("m"));
    QCOMPARE(fields.value, QStringLiteral("12.34"));
    QCOMPARE(statistics.offset().relativeOffset(), r.m.Value);
    // The same reading again must differ by exactly 0. A tiny rounding residue would take the
    // smallest prefix and show as 0.000 pV, not as 0.000 V.
    feed(readings, QStringLiteral("DC 12.34 mV"));
    QCOMPARE(statistics.display().RelDeltaLabel, QStringLiteral("0.000 V"));
    QCOMPARE(statistics.display().RelProLabel, QStringLiteral("0.0 %"));

    // The fields show the rounded number; the reference stays the reading itself, set after the
    // nested handlers have run.
    fields.log.clear();
    r = replyLine(QStringLiteral("DC 1.23456 kV"));
    statistics.offset().autoOffset(r.m, fields);
    // The letter is set first, while the number is still 12.34, which gives 12.34 * 1000 = 12340;
    // the rounded 1.235 then gives 1235. The exact 1234.56 has to be stored after both, or the
    // handlers would leave the rounded value in the reference.
    QCOMPARE(fields.log, (QStringList{"letter \"k\" -> 12340", "value \"1.235\" -> 1235"}));
    QCOMPARE(statistics.offset().offsetNumber(), 1.23456);
    QCOMPARE(statistics.offset().relativeOffset(), 1234.56);

    // No prefix letter: the letter field is emptied; an overload takes 0.
    r = replyLine(QStringLiteral("DC OL V"));
    statistics.offset().autoOffset(r.m, fields);
    QCOMPARE(fields.letter, QString());
    QCOMPARE(fields.value, QStringLiteral("0.000"));
    QCOMPARE(statistics.offset().relativeOffset(), 0.0);
    QVERIFY(fields.messages().isEmpty());
}

void TestStatistics::temperaturePictures() {
    Readings readings;
    Statistics& statistics = readings.statistics;
    QCOMPARE(picturesOf(statistics.display()), QStringLiteral("- - - -"));

    feed(readings, QStringLiteral("TEMP 25.0 ^C"), false);
    QCOMPARE(picturesOf(statistics.display()), QStringLiteral("F F F F"));

    // A new unit from the temperature dialog: the next reading restarts in Celsius.
    statistics.forgetFunction();
    feed(readings, QStringLiteral("TEMP 25.0 ^C"), true);
    // Without the call to forgetFunction() the function would still be TEMP, and the minimum and
    // maximum pictures would stay at F.
    QCOMPARE(picturesOf(statistics.display()), QStringLiteral("C C C C"));

    // Within one function only Average and Relative Delta follow, and an overload leaves the
    // Average group alone.
    feed(readings, QStringLiteral("TEMP 26.0 ^C"), false);
    QCOMPARE(picturesOf(statistics.display()), QStringLiteral("C C F F"));
    feed(readings, QStringLiteral("TEMP OL ^C"), true);
    QCOMPARE(picturesOf(statistics.display()), QStringLiteral("C C F C"));

    // An unknown unit text leaves the pictures; another function hides them all.
    feed(readings, QStringLiteral("TEMP 300 K"));
    QCOMPARE(picturesOf(statistics.display()), QStringLiteral("C C F C"));
    feed(readings, QStringLiteral("DC 1 V"));
    QCOMPARE(picturesOf(statistics.display()), QStringLiteral("- - - -"));
}

void TestStatistics::unitPictureReplacesTheUnitText_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("celsius");
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<QString>("shown");
    // The unit and the blank before it are removed where the matching picture is shown. A prefix
    // letter has no picture and stays, so "50.00 m`C" becomes "50.00 m". A label whose unit does
    // not match the picture comes back unchanged.
    QTest::newRow("Fahrenheit") << "77.00 `F" << false << true << "77.00";
    QTest::newRow("Celsius") << "-25.00 `C" << true << false << "-25.00";
    QTest::newRow("prefix stays") << "50.00 m`C" << true << false << "50.00 m";
    QTest::newRow("no picture") << "77.00 `F" << false << false << "77.00 `F";
    QTest::newRow("other unit under a picture") << "300.0 K" << true << false << "300.0 K";
    QTest::newRow("the other degree unit") << "25.00 `C" << false << true << "25.00 `C";
    QTest::newRow("restart text") << "0" << true << false << "0";
}

void TestStatistics::unitPictureReplacesTheUnitText() {
    QFETCH(QString, label);
    QFETCH(bool, celsius);
    QFETCH(bool, fahrenheit);
    // QTEST compares the result with the named column of the row, so that column needs no QFETCH.
    QTEST(textBesideUnitPicture(label, UnitPictures{celsius, fahrenheit}), "shown");
}

void TestStatistics::resets() {
    Readings readings;
    Statistics& statistics = readings.statistics;
    feed(readings, QStringLiteral("DC 1 V"));
    feed(readings, QStringLiteral("DC 3 V"));
    Reading r = feed(readings, QStringLiteral("DC 2 V"));

    // The last reading, 2, replaces the minimum 1 and, below, the maximum 3, although earlier
    // readings went beyond it.
    statistics.resetMin(r.m, r.displayUnit);
    QCOMPARE(statistics.display().MinLabel, QStringLiteral("2.000 V"));
    statistics.resetMax(r.m, r.displayUnit);
    QCOMPARE(statistics.display().MaxLabel, QStringLiteral("2.000 V"));
    statistics.resetAverage();
    QCOMPARE(statistics.display().AveLabel, QStringLiteral("0"));
    // The count runs one ahead of the readings averaged: it is 1 after a reset and 2 after the
    // next reading.
    QCOMPARE(statistics.averageCount(), 1);

    // The average starts afresh with this 4, while the minimum and maximum go on from their reset
    // value 2.
    feed(readings, QStringLiteral("DC 4 V"));
    QCOMPARE(statistics.display().AveLabel, QStringLiteral("4.000 V"));
    QCOMPARE(statistics.display().MinLabel, QStringLiteral("2.000 V"));
    QCOMPARE(statistics.display().MaxLabel, QStringLiteral("4.000 V"));

    // After an overload the reset minimum is 0.
    r = feed(readings, QStringLiteral("DC OL V"));
    statistics.resetMin(r.m, r.displayUnit);
    QCOMPARE(statistics.minValue(), 0.0);
    QCOMPARE(statistics.display().MinLabel, QStringLiteral("0.000 V"));
}

void TestStatistics::runningAverageOverALongRun_data() {
    QTest::addColumn<int>("last");         // readings 1, 2, ... last (in mV)
    QTest::addColumn<int>("restartAfter"); // the average is reset after this reading; 0: never
    QTest::addColumn<QString>("average");

    QTest::newRow("1 to 10") << 10 << 0 << "5.500 mV";
    QTest::newRow("1 to 100") << 100 << 0 << "50.50 mV";
    // The reset comes after reading 50 has been counted, so the average covers 51 to 100: (51 +
    // 100) / 2 = 75.5.
    QTest::newRow("1 to 100, restarted after 50") << 100 << 50 << "75.50 mV";
}

void TestStatistics::runningAverageOverALongRun() {
    QFETCH(int, last);
    QFETCH(int, restartAfter);
    QFETCH(QString, average);

    Readings readings;
    Statistics& statistics = readings.statistics;
    for (int n = 1; n <= last; ++n) {
        feed(readings, QStringLiteral("DC %1 mV").arg(n));
        // n starts at 1, so a restartAfter of 0 matches no reading.
        if (n == restartAfter)
            statistics.resetAverage();
    }
    QCOMPARE(statistics.display().AveLabel, average);
}

void TestStatistics::forgottenFunctionRestarts() {
    Readings readings;
    Statistics& statistics = readings.statistics;
    feed(readings, QStringLiteral("DC 1 V"));
    feed(readings, QStringLiteral("DC 3 V"));
    // The function stays DC, so without this call the next reading would continue the old run and
    // leave the minimum at 1 and the maximum at 3.
    statistics.resetForReplay();
    feed(readings, QStringLiteral("DC 2 V"));
    QCOMPARE(statistics.display().MinLabel, QStringLiteral("2.000 V"));
    QCOMPARE(statistics.display().MaxLabel, QStringLiteral("2.000 V"));
    QCOMPARE(statistics.display().AveLabel, QStringLiteral("2.000 V"));
    QCOMPARE(statistics.averageCount(), 2);
}

void TestStatistics::textsNotYetShownKeepTheirUnits() {
    // A file load shows the statistics once in many readings; meanwhile more functions and units
    // come than the statistics keep texts for. Each label must still be made with the unit of
    // the reading that set it.
    Readings readings;
    Statistics& statistics = readings.statistics;
    // display() is not called until the first loop is over, so the labels in V and A have not been
    // asked for while 40 more units arrive.
    feed(readings, QStringLiteral("DC 1 V"));
    // 5 becomes the maximum and 1 stays the minimum; the 3s that follow lie between them and must
    // leave both units alone.
    feed(readings, QStringLiteral("DC 5 A"));
    // Same function, neither a new minimum nor maximum, each in a unit of its own.
    for (int n = 0; n < 40; ++n)
        feed(readings, QStringLiteral("DC 3 U%1").arg(n));
    QCOMPARE(statistics.display().MinLabel, QStringLiteral("1.000 V"));
    QCOMPARE(statistics.display().MaxLabel, QStringLiteral("5.000 A"));
    // The relative delta follows the latest reading, so it carries the unit of the last line, U39.
    QCOMPARE(statistics.display().RelDeltaLabel, QStringLiteral("3.000 U39"));
    // A new function restarts in the unit it comes with, after many others.
    for (int n = 0; n < 40; ++n)
        feed(readings, QStringLiteral("F%1 2 W%1").arg(n));
    // Each new function name restarts the minimum, so the last line, F39, sets it to 2 in W39.
    QCOMPARE(statistics.display().MinLabel, QStringLiteral("2.000 W39"));
}

TORVIK_TEST_MAIN(TestStatistics)
#include "test_statistics.moc"
