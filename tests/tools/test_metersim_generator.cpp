/*
 * Checks the simulated meter's number formatting, its automatic ranging and the reply lines that
 * come out of the generator. Formatting and ranging are driven with chosen values and compared
 * with exact text, while the generator runs from fixed seeds and its lines are split into
 * function, value and unit. Those lines are judged by a reading rule kept here: unitsByFunction
 * says which units may follow a function, and announcedFullScale turns the place of the decimal
 * point into a range the number must not exceed.
 */
#include "support/TestMain.h"
#include "tools/MeterRange.h"
#include "tools/ReplyGenerator.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <optional>

namespace {

// The full scale that the point position announces, as the program reads replies; nothing
// where the program keeps the previous range.
std::optional<double> announcedFullScale(const QByteArray& function, const QByteArray& value,
                                         const QByteArray& unit) {
    // Counted from 1 and including a sign, so "1.234" gives 2 and "-1.234" gives 3. That is why
    // the DC tables for negative values are shifted by one place.
    const int point = value.indexOf('.') + 1; // 0 without a point
    const bool minus = value.contains('-');
    const bool volt = unit.contains('V');
    // Table entry 0 belongs to position 2, the first with a digit before the point. "12.34" has
    // position 3, hence index 1, which is 40 for DC volts. Without a point the index is -2 and the
    // second argument applies, as it does beyond the table's end.
    auto byPoint = [point](std::initializer_list<std::optional<double>> table,
                           std::optional<double> other) -> std::optional<double> {
        const int index = point - 2;
        if (index >= 0 && index < static_cast<int>(table.size()))
            return *(table.begin() + index);
        return other;
    };
    const std::optional<double> none;
    // The result is in the reply's own unit, and mV shares the table with V: "248.3 mV" means 400
    // mV. Every position yields a value here, so a caller may dereference the result for direct
    // voltage.
    if (function == "DC" && volt)
        return minus ? byPoint({1000, 4, 40, 400}, 1000) : byPoint({4, 40, 400, 1000}, 1000);
    // An empty entry is a position that names no current range: "1.234 mA" gives nothing, "12.34
    // mA" gives 20 and "123.4 mA" gives 400.
    if (function == "DC")
        return minus ? byPoint({none, none, 20, 400}, none) : byPoint({none, 20, 400, none}, none);
    if (function == "AC")
        return volt ? byPoint({4, 40, 400, 750}, 750) : byPoint({none, 20, 400, none}, none);
    if (function == "RES")
        return byPoint({4, 40, 400, 4000}, 4000);
    if (function == "FR")
        return byPoint({10, 100, 1000, none}, none);
    if (function == "CAP")
        return 100;
    return none;
}

const QHash<QByteArray, QSet<QByteArray>>& unitsByFunction() {
    static const QHash<QByteArray, QSet<QByteArray>> units{
        {"DC", {"mV", "V", "mA"}},    {"AC", {"V"}},    {"RES", {"ohm", "kohm", "Mohm"}},
        {"FR", {"Hz", "kHz", "MHz"}}, {"TEMP", {"^C"}}, {"DIO", {"V"}},
        {"CAP", {"nF", "uF"}}};
    return units;
}

QList<QByteArray> replies(std::uint32_t seed, int count) {
    ReplyGenerator generator(seed);
    QList<QByteArray> lines;
    for (int i = 0; i < count; ++i)
        lines.append(generator.next());
    return lines;
}

const std::vector<MeterRange> dcVolts{{"mV", 1e-3, 1, 3999},
                                      {"V", 1, 3, 3999},
                                      {"V", 1, 2, 3999},
                                      {"V", 1, 1, 3999},
                                      {"V", 1, 0, 1000}};

} // namespace

class TestMeterSimGenerator : public QObject {
    Q_OBJECT

private slots:
    void rangeFormat_data() {
        QTest::addColumn<QByteArray>("unit");
        QTest::addColumn<double>("unitFactor");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("expected"); // empty: does not fit

        QTest::newRow("4 V range")
            << QByteArray("V") << 1.0 << 3 << 3999 << 1.2344 << QByteArray("1.234");
        QTest::newRow("leading zero kept")
            << QByteArray("V") << 1.0 << 3 << 3999 << 0.512 << QByteArray("0.512");
        // 5 V is 500 counts here. The zero in front keeps two digits before the point, which is
        // how a reader tells this range from the 4 V one.
        QTest::newRow("40 V range pads")
            << QByteArray("V") << 1.0 << 2 << 3999 << 5.0 << QByteArray("05.00");
        QTest::newRow("negative") << QByteArray("V") << 1.0 << 3 << 3999 << -0.512
                                  << QByteArray("-0.512");
        // -0.0001 V is -0.1 count and rounds to zero, so the sign has to be settled after
        // rounding.
        QTest::newRow("negative zero has no sign")
            << QByteArray("V") << 1.0 << 3 << 3999 << -0.0001 << QByteArray("0.000");
        QTest::newRow("millivolts")
            << QByteArray("mV") << 1e-3 << 1 << 3999 << 0.2483 << QByteArray("248.3");
        QTest::newRow("no point on 1000 V")
            << QByteArray("V") << 1.0 << 0 << 1000 << 450.2 << QByteArray("450");
        QTest::newRow("1000 V fits")
            << QByteArray("V") << 1.0 << 0 << 1000 << 1000.0 << QByteArray("1000");
        // The limit applies to the rounded count: 3999.6 becomes 4000, one above 3999.
        QTest::newRow("rounding up overflows")
            << QByteArray("V") << 1.0 << 3 << 3999 << 3.9996 << QByteArray();
        QTest::newRow("above range") << QByteArray("V") << 1.0 << 2 << 3999 << 40.0 << QByteArray();
        QTest::newRow("20 mA range")
            << QByteArray("mA") << 1e-3 << 2 << 1999 << 0.01234 << QByteArray("12.34");
        QTest::newRow("20 mA range full")
            << QByteArray("mA") << 1e-3 << 2 << 1999 << 0.02 << QByteArray();
        QTest::newRow("point never leads")
            << QByteArray("uF") << 1e-6 << 3 << 999 << 0.105e-6 << QByteArray("0.105");
        QTest::newRow("capacitance")
            << QByteArray("nF") << 1e-9 << 1 << 999 << 47e-9 << QByteArray("47.0");
        // NaN compares false with every limit, so a plain "greater than the maximum" test would
        // let it through.
        QTest::newRow("not a number")
            << QByteArray("V") << 1.0 << 3 << 3999 << std::nan("") << QByteArray();
    }
    void rangeFormat() {
        QFETCH(QByteArray, unit);
        QFETCH(double, unitFactor);
        QFETCH(int, decimals);
        QFETCH(int, maxCount);
        QFETCH(double, value);
        QFETCH(QByteArray, expected);
        const std::optional<QByteArray> text =
            MeterRange{unit, unitFactor, decimals, maxCount}.format(value);
        QCOMPARE(text.value_or(QByteArray()), expected);
    }

    // Upward the meter shows OL once, downward the old range once, and near a boundary it does
    // not hop.
    void autoRangingMovesBetweenReadings() {
        // Starts in the 4 V range. A reading is shown in the range held before it, and a change
        // takes effect on the next call, so the equal values in pairs below are needed and their
        // order matters.
        AutoRange meter(dcVolts, 1);
        auto show = [&meter](double volts) {
            const MeterReading reading = meter.measure(volts);
            return QByteArray(reading.value + ' ' + reading.unit);
        };
        QCOMPARE(show(1.523), QByteArray("1.523 V"));
        QCOMPARE(show(12.6), QByteArray("OL V"));
        QCOMPARE(show(12.6), QByteArray("12.60 V"));
        QCOMPARE(show(3.7), QByteArray("03.70 V")); // would not fit the 4 V range with margin
        QCOMPARE(show(3.7), QByteArray("03.70 V"));
        QCOMPARE(show(1.5), QByteArray("01.50 V"));
        QCOMPARE(show(1.5), QByteArray("1.500 V"));
        QCOMPARE(show(0.25), QByteArray("0.250 V"));
        QCOMPARE(show(0.25), QByteArray("250.0 mV"));
        // One overload is enough to go from the millivolt range to the top; climbing one range per
        // reading would only have reached index 2 by the end.
        QCOMPARE(show(2000.0), QByteArray("OL mV"));
        QCOMPARE(show(2000.0), QByteArray("OL V")); // top range reached, still over
        QCOMPARE(meter.index(), 4);
    }

    void repliesAreMeterLines_data() {
        QTest::addColumn<uint>("seed");
        QTest::newRow("seed 1") << 1U;
        QTest::newRow("seed 2") << 2U;
        QTest::newRow("seed 4242") << 4242U;
        QTest::newRow("seed 0xffffffff") << 0xffffffffU;
    }
    void repliesAreMeterLines() {
        QFETCH(uint, seed);
        static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
        for (const QByteArray& reply : replies(seed, 3000)) {
            const QString where = QString::fromLatin1(reply);
            QVERIFY2(reply.size() <= 20, qPrintable(where));
            QVERIFY2(!reply.contains('\r') && !reply.contains('\n'), qPrintable(where));
            // The split keeps empty fields, so a doubled blank makes more than three and fails.
            const QList<QByteArray> fields = reply.split(' ');
            QVERIFY2(fields.size() == 3, qPrintable(where));
            const QByteArray& function = fields[0];
            const QByteArray& value = fields[1];
            const QByteArray& unit = fields[2];
            // An unknown function looks up an empty set and fails here as well.
            QVERIFY2(unitsByFunction().value(function).contains(unit), qPrintable(where));
            if (value == "OL")
                continue;
            QVERIFY2(number.match(QString::fromLatin1(value)).hasMatch(), qPrintable(where));
            if (function == "TEMP" || function == "DIO")
                continue;
            const std::optional<double> fullScale = announcedFullScale(function, value, unit);
            QVERIFY2(fullScale.has_value(), qPrintable(where + " announces no range"));
            QVERIFY2(std::fabs(value.toDouble()) <= *fullScale,
                     qPrintable(where + " is beyond the range its point announces"));
        }
    }

    void sequenceShowsTheMeterAtWork() {
        const QList<QByteArray> lines = replies(1, 2000);
        QSet<QByteArray> functions;
        QSet<double> dcVoltRanges;
        QSet<QByteArray> dcValues;
        int overloads = 0;
        for (const QByteArray& reply : lines) {
            const QList<QByteArray> fields = reply.split(' ');
            functions.insert(fields[0]);
            // An overload has no point and would be taken for the 1000 V range, so it is passed
            // over before the lookup.
            if (fields[1] == "OL") {
                ++overloads;
                continue;
            }
            if (fields[0] == "DC" && fields[2].endsWith('V')) {
                // Scaled to volts, so that 400 mV counts as 0.4 and stays apart from 400 V.
                dcVoltRanges.insert(*announcedFullScale(fields[0], fields[1], fields[2]) *
                                    (fields[2] == "mV" ? 1e-3 : 1.0));
                dcValues.insert(fields[1]);
            }
        }
        for (const char* function : {"DC", "AC", "RES", "TEMP", "FR", "DIO", "CAP"})
            QVERIFY2(functions.contains(function), function);
        QVERIFY2(dcVoltRanges.size() >= 4, "direct voltage should change range");
        QVERIFY2(dcValues.size() > 50, "direct voltage should drift");
        QVERIFY(overloads > 0);
        QVERIFY2(overloads < lines.size() / 10, "overload should be occasional");
    }

    void seedFixesTheSequence() {
        QCOMPARE(replies(7, 500), replies(7, 500));
        QVERIFY(replies(7, 500) != replies(8, 500));
    }
};

TORVIK_TEST_MAIN(TestMeterSimGenerator)
#include "test_metersim_generator.moc"
