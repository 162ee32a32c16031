/*
 * Converts between double and the 6-byte real by splitting a number into a power of two and a
 * fraction whose leading 1 is implied.
 */
#include "core/Real48.h"

#include <cmath>

namespace {

constexpr int Bias = 129;
constexpr int FractionBits = 39;
constexpr std::uint64_t FractionLimit = std::uint64_t(1) << FractionBits;

// The fraction must stay below 2^39: it fills four bytes and seven bits, and one bit more would
// land on the sign.
Real48 pack(int exponent, std::uint64_t fraction, bool negative) {
    Real48 bytes{};
    bytes[0] = static_cast<std::uint8_t>(exponent);
    for (int i = 1; i <= 5; ++i) {
        bytes[i] = static_cast<std::uint8_t>(fraction & 0xFF);
        fraction >>= 8;
    }
    if (negative)
        bytes[5] |= 0x80;
    return bytes;
}

Real48 largest(bool negative) {
    return pack(255, FractionLimit - 1, negative);
}

} // namespace

Real48 toReal48(double value) {
    // Negative zero ends here too and loses its sign.
    if (std::isnan(value) || value == 0)
        return Real48{};
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (magnitude > Real48Max)
        return largest(negative);

    int binaryExponent = 0;
    const double mantissa = std::frexp(magnitude, &binaryExponent); // in [0.5, 1)
    // frexp's mantissa is doubled into [1, 2), hence the -1. For 10 it gives 0.625 and 4: exponent
    // 132, fraction 0.25 * 2^39.
    int exponent = binaryExponent - 1 + Bias;
    // Exact in a double: at most 53 significant bits, scaled by a power of two. The default
    // rounding mode rounds ties to even.
    auto fraction =
        static_cast<std::uint64_t>(std::nearbyint((mantissa * 2 - 1) * double(FractionLimit)));
    // Rounding reached the next power of two, so the carry goes into the exponent.
    if (fraction == FractionLimit) {
        fraction = 0;
        ++exponent;
    }
    if (exponent > 255)
        return largest(negative);
    if (exponent < 1)
        return magnitude > Real48Min / 2 ? pack(1, 0, negative) : Real48{};
    return pack(exponent, fraction, negative);
}

double fromReal48(const Real48& bytes) {
    if (bytes[0] == 0)
        return 0;
    std::uint64_t fraction = bytes[5] & 0x7F;
    for (int i = 4; i >= 1; --i)
        fraction = (fraction << 8) | bytes[i];
    // Puts the implied 1 back: for 10, (2^39 + 2^37) * 2^(132 - 168) = 10.
    const double magnitude =
        std::ldexp(static_cast<double>(FractionLimit | fraction), bytes[0] - Bias - FractionBits);
    return (bytes[5] & 0x80) ? -magnitude : magnitude;
}
