/*
 * Pins down how text becomes numbers and numbers become text, through parseReal, isDecimalNumber,
 * parseDigits, integerFromText, fixedText and putGeneral. Tables hold the edge cases: Qt Test runs
 * a test slot once for each row that its _data slot adds, and the test fetches the columns by
 * name. Sweeps then compare thousands of generated numbers with Qt's own conversions, because the
 * formatted text has to match Qt's character for character. Doubles read from text are compared
 * bit by bit, and the generated numbers start from a fixed state.
 */
#include "core/Number.h"

#include "support/TestMain.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Doubles are compared through their bits because == calls 0.0 and -0.0 equal and QCOMPARE on two
// doubles accepts near misses. Copying with memcpy is well defined, where reading the double
// through a quint64 pointer would break the aliasing rules.
quint64 bits(double v) {
    quint64 b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The same few numbers in a fixed order on every run.
class Numbers {
public:
    // A linear congruential step; the unsigned arithmetic wraps modulo 2^64. The low bits of such
    // a generator repeat after short periods, so 11 of them are shifted out. The 53 that remain
    // fit a double's significand, so a result converts to double without rounding.
    quint64 next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return state_ >> 11;
    }

private:
    // Two Numbers objects give the same sequence, since both start here.
    quint64 state_ = 12345;
};

// Put into the output variable before a parse. No row of the table expects 42, so finding it
// afterwards shows that a refused text left the caller's variable alone.
constexpr double Untouched = 42;

} // namespace

// Qt Test pairs a slot with its table by name, so a test and its _data slot have to be renamed
// together.
class TestNumber : public QObject {
    Q_OBJECT

private slots:
    void readsDecimalNumbers_data();
    void readsDecimalNumbers();
    void readsWrittenNumbersBack();
    void readsDigits_data();
    void readsDigits();
    void readsIntegers_data();
    void readsIntegers();
    void formatsFixed_data();
    void formatsFixed();
    void formatsFixedAsQtDoes();
    void formatsSignificantDigits_data();
    void formatsSignificantDigits();
    void formatsSignificantDigitsAsQtDoes();
};

void TestNumber::readsDecimalNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("real");    // parseReal takes it
    QTest::addColumn<double>("value"); // and reads this
    QTest::addColumn<bool>("strict");  // isDecimalNumber takes it
    // The values have to be streamed in the order and with the types of the addColumn calls above.
    const auto number = [](const char* name, const QString& text, double value, bool strict) {
        QTest::newRow(name) << text << true << value << strict;
    };
    // The 0.0 only fills its column, since the test expects Untouched after a refusal. Rows pass
    // strict as true where the text is well formed but its value lies outside the range of a
    // double.
    const auto none = [](const char* name, const QString& text, bool strict = false) {
        QTest::newRow(name) << text << false << 0.0 << strict;
    };

    number("plain", "12.34", 12.34, true);
    number("leading point", ".5", 0.5, true);
    number("trailing point", "5.", 5.0, true);
    none("lone point", ".");
    none("second point", "1.5.0");
    none("comma", "1,5");
    none("overload", "OL");
    none("trailing junk", "1.2V");
    // A meter's number is at most 15 digits; longer ones are read as exactly.
    number("15 digits", "1234567.89012345", 1234567.89012345, true);
    number("16 digits", "12345678.90123456", 12345678.90123456, true);
    // Leading zeros add length but no value, so they must not use up digits of precision.
    number("leading zeros past 15", "0000000000000001.5", 1.5, true);

    number("exponent", "-1.5e3", -1500.0, true);
    number("upper-case exponent", "2E3", 2000.0, true);
    number("signed exponents", "25e-1", 2.5, true);
    number("plus in the exponent", "1e+3", 1000.0, true);
    // Digits on one side of the point are enough, also before an exponent: 1.e1 is 10, while .e1
    // below has no digit at all and is refused.
    number("point before the exponent", "1.e1", 10.0, true);
    none("exponent without digits", "1e");
    none("exponent with a sign only", "1e+");
    none("exponent alone", "e5");
    none("exponent after a lone point", ".e1");
    none("point in the exponent", "1e1.5");
    none("two exponents", "1e1e1");

    none("empty", "");
    none("blanks only", " \t ");
    // Here the two functions part: parseReal skips blanks, tabs and line breaks around the number,
    // while isDecimalNumber refuses them.
    number("leading blank", " 77.0", 77.0, false);
    number("trailing blank", "1.5 ", 1.5, false);
    number("tab and line breaks around", "\t1.5\r\n", 1.5, false);
    none("blank inside", "1 .5");
    none("blank after the sign", "- 5");

    number("plus sign", "+5", 5.0, true);
    number("plus and a point", "+.5", 0.5, true);
    // The comparison by bits makes the sign of this zero count; reading it as +0.0 would fail.
    number("minus zero", "-0", -0.0, true);
    none("sign only", "-");
    none("two signs", "+-5");
    none("sign behind", "5-");

    number("largest double", "1.7976931348623157e308", std::numeric_limits<double>::max(), true);
    // The largest double is about 1.7977e308. This text is well formed, so isDecimalNumber takes
    // it, but parseReal has to refuse it instead of giving infinity.
    none("above the largest", "1.8e308", true);
    none("overflow", "1e999", true);
    number("smallest double", "4.9e-324", std::numeric_limits<double>::denorm_min(), true);
    // Less than half of the smallest double, about 4.94e-324, so the nearest double would be zero.
    // The text is refused rather than read as 0.
    none("below the smallest", "2e-324", true);
    none("far below the smallest", "1e-400", true);
    // A zero stays zero under any exponent, so the size of the exponent alone must not lead to a
    // refusal.
    number("zero with a huge exponent", "0e999", 0.0, true);
    none("four hundred digits", "1" + QString(400, '0'), true);

    // The C library's strtod accepts these words and the hexadecimal form below; parseReal must
    // not.
    none("infinity", "inf");
    none("infinity in full", "-infinity");
    none("not a number", "nan");
    none("not a number, capitals", "NaN");
    none("hexadecimal", "0x1p3");
    // QChar::isDigit is true for this character and the next, yet only ASCII digits count. Neither
    // exists in Latin-1, so the byte overload is not tried on these two rows.
    none("other digits", QString::fromUtf8("\u0665"));
    none("full-width digit", QString::fromUtf8("\uFF11"));
}

void TestNumber::readsDecimalNumbers() {
    QFETCH(QString, text);
    QFETCH(bool, real);
    QFETCH(double, value);

    double got = Untouched;
    QCOMPARE(parseReal(text, got), real);
    QCOMPARE(bits(got), bits(real ? value : Untouched));
    // A loaded line's number is read from its bytes, to the same bit.
    const QByteArray latin1 = text.toLatin1();
    // Text with characters outside Latin-1 does not survive the round trip, and its bytes would be
    // a different text. Such rows test the QString overload only.
    if (QString::fromLatin1(latin1) == text) {
        double fromBytes = Untouched;
        QCOMPARE(parseReal(QLatin1String(latin1.constData(), latin1.size()), fromBytes), real);
        QCOMPARE(bits(fromBytes), bits(got));
    }
    // Compares with the "strict" column of the current row, which is why that column is not
    // fetched above.
    QTEST(isDecimalNumber(text), "strict");
}

void TestNumber::readsWrittenNumbersBack() {
    // Numbers as a meter gives them, against Qt's own conversion.
    for (int n = 0; n < 20000; ++n) {
        // The integer runs from -100000 to 100000 and gets n % 7 decimals. For n = 1 it is 7919 -
        // 100000 = -92081, divided by 10, which gives the text "-9208.1".
        const QByteArray text =
            QByteArray::number((n * 7919 % 200001 - 100000) / std::pow(10.0, n % 7), 'f', n % 7);
        double got = 0;
        QVERIFY2(parseReal(QLatin1String(text.constData(), text.size()), got), text);
        QVERIFY2(bits(got) == bits(text.toDouble()), text);
    }
    // 17 significant digits name one double, over the whole range.
    Numbers numbers;
    for (int n = 0; n < 20000; ++n) {
        // Exponents run from -300 to 299, so the products below stay under 1e299 and never become
        // infinite.
        const int exponent = int(numbers.next() % 600) - 300;
        const double x =
            double(numbers.next() % 1000000007) / 1000000007 * std::pow(10.0, exponent);
        const QString text = QString::number(n % 2 ? -x : x, 'g', 17);
        // Reading must give back the very double that was written, so the check needs no second
        // parser to compare with.
        double got = 0;
        QVERIFY2(parseReal(text, got), qPrintable(text));
        QVERIFY2(bits(got) == bits(n % 2 ? -x : x), qPrintable(text));
    }
}

// Bare ASCII digits are the whole grammar here: no sign, blank or point, and a value that fits a
// qint32.
void TestNumber::readsDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint32>("value");

    QTest::newRow("one") << "1" << true << 1;
    QTest::newRow("zero") << "0" << true << 0;
    // The range check has to go by the value, not by the number of characters.
    QTest::newRow("leading zeros") << "00000000000000000000025" << true << 25;
    QTest::newRow("largest") << "2147483647" << true << std::numeric_limits<qint32>::max();
    QTest::newRow("beyond 32 bits") << "2147483648" << false << 0;
    // Too large even for an unsigned 64-bit integer, so a sum that is only checked at the end
    // could wrap around and look valid.
    QTest::newRow("far beyond") << "99999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("plus sign") << "+5" << false << 0;
    QTest::newRow("minus sign") << "-5" << false << 0;
    QTest::newRow("leading blank") << " 5" << false << 0;
    QTest::newRow("trailing blank") << "5 " << false << 0;
    QTest::newRow("point") << "5.0" << false << 0;
    QTest::newRow("other digit") << QString::fromUtf8("\u0665") << false << 0;
}

void TestNumber::readsDigits() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint32, value);
    const auto number = parseDigits(text);
    QCOMPARE(number.has_value(), valid);
    // A refused row has no number to look at, and the 0 in its value column is a filler that is
    // not compared.
    if (valid)
        QCOMPARE(*number, value);
}

// The accepted form is leading spaces, at most one sign, an optional $ for hexadecimal, then
// digits up to the end of the text.
void TestNumber::readsIntegers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint32>("value");

    QTest::newRow("decimal") << "100" << true << 100;
    QTest::newRow("negative") << "-100" << true << -100;
    QTest::newRow("plus sign") << "+7" << true << 7;
    QTest::newRow("leading blanks") << "  42" << true << 42;
    QTest::newRow("hexadecimal") << "$1F" << true << 31;
    QTest::newRow("hexadecimal, small letters") << "$ff" << true << 255;
    QTest::newRow("negative hexadecimal") << "-$10" << true << -16;
    QTest::newRow("largest") << "2147483647" << true << std::numeric_limits<qint32>::max();
    // The magnitude 2147483648 does not fit a positive qint32, so the sign has to be taken into
    // account before the range is judged.
    QTest::newRow("smallest") << "-2147483648" << true << std::numeric_limits<qint32>::min();
    QTest::newRow("smallest in hexadecimal")
        << "-$80000000" << true << std::numeric_limits<qint32>::min();
    QTest::newRow("beyond 32 bits") << "2147483648" << false << 0;
    QTest::newRow("below 32 bits") << "-2147483649" << false << 0;
    // 4294967295 is out of range; it must not wrap around to -1.
    QTest::newRow("hexadecimal beyond 32 bits") << "$FFFFFFFF" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("two signs") << "--5" << false << 0;
    QTest::newRow("dollar only") << "$" << false << 0;
    QTest::newRow("sign after the dollar") << "$-5" << false << 0;
    QTest::newRow("blank after the sign") << "- 5" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    QTest::newRow("letter after the digits") << "12a" << false << 0;
    // Spaces are skipped in front of the number only, and a tab, as in the row further down, not
    // even there.
    QTest::newRow("blank after the digits") << "12 " << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("C hexadecimal") << "0x10" << false << 0;
    QTest::newRow("tab before") << "\t5" << false << 0;
    QTest::newRow("other digit") << QString::fromUtf8("\u0665") << false << 0;
}

void TestNumber::readsIntegers() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint32, value);
    const auto number = integerFromText(text);
    QCOMPARE(number.has_value(), valid);
    if (valid)
        QCOMPARE(*number, value);
}

void TestNumber::formatsFixed_data() {
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("three decimals") << 1.2345678 << 3 << "1.235";
    QTest::newRow("no decimals") << 1234.5678 << 0 << "1235";
    QTest::newRow("padded with zeros") << 2.5 << 3 << "2.500";
    // Exact halves go away from zero (to_chars would give 0.12, 2, 0, -2 and 77.2).
    QTest::newRow("half at two decimals") << 0.125 << 2 << "0.13";
    QTest::newRow("half at no decimals") << 2.5 << 0 << "3";
    QTest::newRow("half of one") << 0.5 << 0 << "1";
    QTest::newRow("negative half") << -2.5 << 0 << "-3";
    QTest::newRow("half at one decimal") << 77.25 << 1 << "77.3";
    // The carry runs through all the nines, so the result has one digit more than the whole part
    // had.
    QTest::newRow("half carries into a new digit") << 999.5 << 0 << "1000";
    QTest::newRow("half at three decimals") << 1.0625 << 3 << "1.063";
    QTest::newRow("negative half carries") << -9.5 << 0 << "-10";
    // Below the half in binary, though the decimal text reads as one.
    QTest::newRow("just below a half") << 1.005 << 2 << "1.00";
    QTest::newRow("just below a half, small") << 0.045 << 2 << "0.04";
    QTest::newRow("zero") << 0.0 << 3 << "0.000";
    QTest::newRow("negative zero") << -0.0 << 1 << "0.0";
    // Negative zero above is written without a sign, but a negative number that merely rounds to
    // zero keeps it, as Qt does.
    QTest::newRow("negative rounding to zero") << -1E-16 << 3 << "-0.000";
    QTest::newRow("negative rounding to zero, no decimals") << -0.4 << 0 << "-0";
    QTest::newRow("half below the first double without fraction")
        << 9007199254740991.5 << 0 << "9007199254740992";
    QTest::newRow("first double without fraction") << 0x1p53 << 3 << "9007199254740992.000";
    // A double holds 1E22 exactly, so all 23 digits before the point are known without rounding.
    QTest::newRow("large") << 1E22 << 1 << "10000000000000000000000.0";
    QTest::newRow("tiny") << 1E-300 << 3 << "0.000";
    // The whole part has 309 digits, so Qt writes the expected text instead of a literal.
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << 3
                                    << QString::number(std::numeric_limits<double>::max(), 'f', 3);
    QTest::newRow("smallest double") << std::numeric_limits<double>::denorm_min() << 3 << "0.000";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 1 << "inf";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 0 << "-inf";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 3 << "nan";
    // The sign bit of a NaN must not show up in the text.
    QTest::newRow("negative not a number")
        << -std::numeric_limits<double>::quiet_NaN() << 3 << "nan";
}

void TestNumber::formatsFixed() {
    QFETCH(double, number);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(fixedText(number, decimals), text);
    // Holds the table itself to Qt's output, so a row cannot demand something Qt does not write.
    QCOMPARE(QString::number(number, 'f', decimals), text);
}

void TestNumber::formatsFixedAsQtDoes() {
    // The lambda only records the failure, because QVERIFY and QCOMPARE leave just the function
    // they stand in, and inside a lambda the sweep would carry on.
    QString mismatch; // the first number written otherwise
    const auto check = [&mismatch](double number, int decimals) {
        const QString want = QString::number(number, 'f', decimals);
        const QString got = fixedText(number, decimals);
        if (got != want && mismatch.isEmpty())
            mismatch = QStringLiteral("%1 with %2 decimals: %3, not %4")
                           .arg(QString::number(number, 'g', 17))
                           .arg(decimals)
                           .arg(got, want);
    };
    for (int decimals = 0; decimals <= MaxFixedDecimals; ++decimals) {
        // Sixty-fourths: exact halves at every count of decimals.
        for (int n = -5000; n <= 5000; ++n)
            check(n / 64.0, decimals);
        // Readings near the roundings: the neighbours of k / 10^decimals + a half.
        for (int k = -3000; k <= 3000; ++k) {
            // With k = 2 and no decimals this is 2.5. The double just below it must give "2",
            // while 2.5 itself and the double just above must give "3".
            const double near = (k + 0.5) / std::pow(10.0, decimals);
            check(std::nextafter(near, -1E300), decimals);
            check(near, decimals);
            check(std::nextafter(near, 1E300), decimals);
        }
        // Created anew for each count of decimals, so the same 5000 numbers are written with every
        // count.
        Numbers numbers;
        for (int n = 0; n < 5000; ++n) {
            const int exponent = int(numbers.next() % 40) - 15;
            // A fraction from 0 up to but not including 1, scaled by 10^-15 to 10^24, so small
            // numbers that round to zero and long whole parts both occur.
            check(double(numbers.next()) / (1ULL << 53) * std::pow(10.0, exponent), decimals);
        }
    }
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestNumber::formatsSignificantDigits_data() {
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("trailing zeros dropped") << 1.5 << 12 << QByteArray("1.5");
    // The sum is stored as about 0.30000000000000004. Twelve digits round it to 0.300000000000,
    // and the zeros at the end are dropped.
    QTest::newRow("rounded") << 0.1 + 0.2 << 12 << QByteArray("0.3");
    // The 'g' format turns to an exponent when the decimal exponent is below -4 or not less than
    // the digit count. This number has -4 and stays plain; the next has -5.
    QTest::newRow("small with no exponent") << 0.0001234 << 12 << QByteArray("0.0001234");
    QTest::newRow("smaller with one") << 0.00001234 << 12 << QByteArray("1.234e-05");
    QTest::newRow("large with no exponent") << 123456789012.0 << 12 << QByteArray("123456789012");
    // Thirteen digits before the point mean exponent 12, which is not less than the 12 digits
    // asked for. The row above has exponent 11 and stays plain.
    QTest::newRow("larger with one") << 1234567890123.0 << 12 << QByteArray("1.23456789012e+12");
    QTest::newRow("exponent of three digits") << 1E-300 << 12 << QByteArray("1e-300");
    // Exact halves go away from zero (printf and to_chars round them to even).
    QTest::newRow("half at the last digit") << 12345678901.25 << 12 << QByteArray("12345678901.3");
    QTest::newRow("negative half") << -12345678901.25 << 12 << QByteArray("-12345678901.3");
    QTest::newRow("half of a whole number") << 2.5 << 1 << QByteArray("3");
    // Twelve nines followed by a 5 round up to a 1 with zeros, which moves the exponent from 12 to
    // 13. Without the zeros only 1e+13 is left.
    QTest::newRow("half carrying into an exponent") << 9999999999995.0 << 12 << QByteArray("1e+13");
    QTest::newRow("just below a half") << 0.12345678901249999 << 12 << QByteArray("0.123456789012");
    QTest::newRow("zero") << 0.0 << 12 << QByteArray("0");
    QTest::newRow("negative zero") << -0.0 << 12 << QByteArray("0");
    QTest::newRow("below the normal doubles")
        << 3.3549945469305846e-310 << 15 << QByteArray("3.35499454693058e-310");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 12 << QByteArray("inf");
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 12
                                  << QByteArray("nan");
}

void TestNumber::formatsSignificantDigits() {
    QFETCH(double, number);
    QFETCH(int, digits);
    QFETCH(QByteArray, text);
    // putGeneral returns the end of what it wrote, so the length is the difference of the pointers
    // and no closing zero byte is relied on.
    char out[GeneralRoom];
    QCOMPARE(QByteArray(out, putGeneral(out, number, digits) - out), text);
    QCOMPARE(QByteArray::number(number, 'g', digits), text);
}

void TestNumber::formatsSignificantDigitsAsQtDoes() {
    QByteArray mismatch; // the first number written otherwise
    const auto check = [&mismatch](double number, int digits) {
        const QByteArray want = QByteArray::number(number, 'g', digits);
        char out[GeneralRoom];
        const QByteArray got(out, putGeneral(out, number, digits) - out);
        if (got != want && mismatch.isEmpty())
            mismatch = QByteArray::number(number, 'g', 17) + " with " + QByteArray::number(digits) +
                       " digits: " + got + ", not " + want;
    };
    Numbers numbers;
    for (int n = 0; n < 20000; ++n) {
        const int digits = 1 + int(numbers.next() % 15);
        // Any double, and halves: quarters of whole numbers of up to 14 digits, scaled.
        const quint64 b = numbers.next() << 11 | numbers.next() % 2048;
        // The 64 random bits are taken as a double, which brings in negative numbers, subnormals
        // and extreme exponents.
        double any = 0;
        std::memcpy(&any, &b, sizeof any);
        // Random bits can also form an infinity or a NaN; those have rows of their own in the
        // table.
        if (std::isfinite(any))
            check(any, digits);
        // Dividing by 4 is exact at this size, so endings of .25, .5 and .75 are true halves at
        // some digit: 50 / 4 = 12.5 has to become 13 at two digits.
        const double half = double(numbers.next() % 100000000000000ULL) / 4 /
                            std::pow(10.0, int(numbers.next() % 6));
        check(half, digits);
        check(-half, 12);
    }
    QVERIFY2(mismatch.isEmpty(), mismatch.constData());
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
TORVIK_TEST_MAIN(TestNumber)
#include "test_number.moc"
