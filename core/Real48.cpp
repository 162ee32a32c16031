#include "core/Real48.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int Bias = 129;
constexpr int FractionBits = 39;
constexpr std::uint64_t FractionLimit = std::uint64_t(1) << FractionBits;

Real48 pack(int exponent, std::uint64_t fraction, bool negative) {
    Real48 bytes{};
    bytes[0] = static_cast<std::uint8_t>(exponent);
    const std::uint64_t rest = fraction | (negative ? std::uint64_t(1) << 39 : 0);
    for (int i = 1; i <= 5; ++i)
        bytes[std::size_t(i)] = static_cast<std::uint8_t>(rest >> (8 * (i - 1)));
    return bytes;
}

Real48 largest(bool negative) {
    return pack(255, FractionLimit - 1, negative);
}

} // namespace

// Both directions work on the bits of the double: this runs twice for every sample of a loaded
// file, and frexp and ldexp cost more than the rest of the conversion.
Real48 toReal48(double value) {
    if (std::isnan(value) || value == 0)
        return Real48{};
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (magnitude > Real48Max)
        return largest(negative);

    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binaryExponent = int(bits >> 52); // 0 for a denormal, far below Real48Min
    if (binaryExponent == 0)
        return Real48{};
    // 1.f * 2^(e - 1023) is 1.f * 2^(exponent - Bias).
    int exponent = binaryExponent - 1023 + Bias;
    constexpr int Dropped = 52 - FractionBits;
    const std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    std::uint64_t fraction = mantissa >> Dropped;
    const std::uint64_t rest = mantissa & ((std::uint64_t(1) << Dropped) - 1);
    constexpr std::uint64_t Half = std::uint64_t(1) << (Dropped - 1);
    if (rest > Half || (rest == Half && (fraction & 1) != 0))
        ++fraction; // to nearest, ties to even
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
    // Every exponent of the format is a normal double's.
    const std::uint64_t bits = (std::uint64_t(bytes[5] & 0x80) << 56) |
                               (std::uint64_t(bytes[0] - Bias + 1023) << 52) |
                               (fraction << (52 - FractionBits));
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
