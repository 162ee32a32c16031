/*
 * Checks the conversion between double and the six-byte Real48 in both directions. As the expected
 * bytes show, the first byte is the exponent plus 129, with 0 kept for zero; the other five hold a
 * 39-bit fraction, lowest byte first, with the sign in the top bit of the last. Tables pin exact
 * encodings, the ends of the range and ties, and a random sweep covers the exponents between.
 */
#include "core/Real48.h"

#include "support/TestMain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

QByteArray hex(const Real48& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()))
        .toHex(' ')
        .toUpper();
}

// Bytes missing from a short row stay 0, because bytes{} clears the array first.
Real48 fromHex(const QByteArray& text) {
    const QByteArray raw = QByteArray::fromHex(text);
    Real48 bytes{};
    // A longer row in a table must not write past the six bytes.
    std::copy_n(raw.cbegin(), std::min(raw.size(), qsizetype(bytes.size())), bytes.begin());
    return bytes;
}

} // namespace

class TestReal48 : public QObject {
    Q_OBJECT

private slots:
    void encodesExactValues_data();
    void encodesExactValues();
    void handlesValuesOutsideTheRange_data();
    void handlesValuesOutsideTheRange();
    void roundsToNearestEven_data();
    void roundsToNearestEven();
    void zeroExponentIsZeroWhateverTheRest();
    void roundTripsAcrossTheWholeRange();
};

void TestReal48::encodesExactValues_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("1.0") << 1.0 << QByteArray("81 00 00 00 00 00");
    // 1000 = 1.953125 * 2^9, so the exponent byte is 129 + 9 = 138 = 8A and the last byte 0.953125
    // * 128 = 122 = 7A. The leading 1 is not stored.
    QTest::newRow("1000.0") << 1000.0 << QByteArray("8A 00 00 00 00 7A");
    QTest::newRow("-1000.0") << -1000.0 << QByteArray("8A 00 00 00 00 FA");
    QTest::newRow("-1.0") << -1.0 << QByteArray("81 00 00 00 00 80");
    QTest::newRow("0.5") << 0.5 << QByteArray("80 00 00 00 00 00");
    QTest::newRow("2.0") << 2.0 << QByteArray("82 00 00 00 00 00");
    QTest::newRow("1.5 sets the top fraction bit") << 1.5 << QByteArray("81 00 00 00 00 40");
    QTest::newRow("1 + 2^-39 sets the lowest bit")
        << 1.0 + std::ldexp(1.0, -39) << QByteArray("81 01 00 00 00 00");
    // 0.1 = 1.6 * 2^-4 gives the exponent byte 125 = 7D. The fraction repeats CC without end, so
    // its lowest byte rounds up to CD.
    QTest::newRow("0.1 rounded up") << 0.1 << QByteArray("7D CD CC CC CC 4C");
    QTest::newRow("zero") << 0.0 << QByteArray("00 00 00 00 00 00");
    QTest::newRow("smallest") << Real48Min << QByteArray("01 00 00 00 00 00");
    QTest::newRow("minus smallest") << -Real48Min << QByteArray("01 00 00 00 00 80");
    QTest::newRow("largest") << Real48Max << QByteArray("FF FF FF FF FF 7F");
    QTest::newRow("minus largest") << -Real48Max << QByteArray("FF FF FF FF FF FF");
}

void TestReal48::encodesExactValues() {
    QFETCH(double, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(hex(toReal48(value)), bytes);
    if (value != 0.1)
        QCOMPARE(fromReal48(fromHex(bytes)), value);
}

void TestReal48::handlesValuesOutsideTheRange_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("replayed 1e300 saturates") << 1e300 << Real48Max;
    QTest::newRow("-1e300 keeps its sign") << -1e300 << -Real48Max;
    QTest::newRow("just above the largest") << std::nextafter(Real48Max, inf) << Real48Max;
    // This lies halfway between Real48Max and 2^127. The tie goes to the even side, 2^127, which
    // would need the exponent byte 256, so it saturates.
    QTest::newRow("rounding past the top") << 0x1.FFFFFFFFFFp+126 << Real48Max;
    QTest::newRow("2^127 is one too far") << 0x1p+127 << Real48Max;
    QTest::newRow("infinity") << inf << Real48Max;
    QTest::newRow("minus infinity") << -inf << -Real48Max;
    QTest::newRow("NaN is stored as 0") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("negative zero") << -0.0 << 0.0;
    QTest::newRow("1e-300 goes to 0") << 1e-300 << 0.0;
    QTest::newRow("a quarter of the smallest goes to 0") << Real48Min / 4 << 0.0;
    // Below the smallest value the choice is between it and 0; the exact half goes to 0, the even
    // side.
    QTest::newRow("half the smallest goes to 0") << Real48Min / 2 << 0.0;
    QTest::newRow("three quarters reach the smallest") << Real48Min * 0.75 << Real48Min;
    QTest::newRow("negative tiny") << -Real48Min * 0.75 << -Real48Min;
    QTest::newRow("just below the smallest rounds up")
        << std::nextafter(Real48Min, 0.0) << Real48Min;
}

void TestReal48::handlesValuesOutsideTheRange() {
    QFETCH(double, value);
    QFETCH(double, stored);
    const double back = roundedToReal48(value);
    QCOMPARE(back, stored);
    // QCOMPARE takes -0.0 and 0.0 as equal, so the sign needs its own check.
    QCOMPARE(std::signbit(back), std::signbit(stored));
}

void TestReal48::roundsToNearestEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");

    const double ulp = std::ldexp(1.0, -39);
    QTest::newRow("half an ulp above an even fraction stays") << 1 + ulp / 2 << 1.0;
    // 1.5 ulp lies between the fractions 1 and 2, and the even 2 wins.
    QTest::newRow("half an ulp above an odd fraction goes up") << 1 + 1.5 * ulp << 1 + 2 * ulp;
    QTest::newRow("more than half goes up") << 1 + 0.6 * ulp << 1 + ulp;
    QTest::newRow("less than half goes down") << 1 + 0.4 * ulp << 1.0;
    // The nearest values are 2 - ulp and 2; the fraction overflows to 0 and the exponent goes up
    // by one.
    QTest::newRow("carry into the exponent") << 2 - ulp / 4 << 2.0;
    QTest::newRow("negative carry") << -(2 - ulp / 4) << -2.0;
}

void TestReal48::roundsToNearestEven() {
    QFETCH(double, value);
    QFETCH(double, stored);
    QCOMPARE(roundedToReal48(value), stored);
}

void TestReal48::zeroExponentIsZeroWhateverTheRest() {
    QCOMPARE(fromReal48(fromHex("00 FF 12 34 56 FF")), 0.0);
}

void TestReal48::roundTripsAcrossTheWholeRange() {
    // The fixed seed repeats the same draws on each run.
    std::mt19937_64 random(48);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double ulp = std::ldexp(1.0, -39);
    // These ends belong to the exponent bytes 1 and 255.
    for (int exponent = -128; exponent <= 126; ++exponent) {
        for (int i = 0; i < 40; ++i) {
            const double magnitude = std::ldexp(1 + unit(random), exponent);
            // A draw above the largest value would saturate, so the half-ulp bound need not hold
            // for it.
            if (magnitude > Real48Max)
                continue;
            for (const double value : {magnitude, -magnitude}) {
                // Half an ulp is 2^exponent * ulp / 2; scaling by the value instead allows one to
                // two times that.
                const double back = roundedToReal48(value);
                // Within half an ulp of the 39-bit fraction, and stable once rounded.
                if (std::fabs(back - value) > std::fabs(value) * ulp / 2)
                    QFAIL(qPrintable(QString::number(value, 'g', 17)));
                QCOMPARE(roundedToReal48(back), back);
                QCOMPARE(toReal48(back), toReal48(value));
            }
        }
    }
}

TORVIK_TEST_MAIN(TestReal48)
#include "test_real48.moc"
