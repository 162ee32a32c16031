#pragma once

#include <array>
#include <cstdint>

// The 6-byte real of the sample record: byte 0 the exponent with bias 129 (0 means zero), bytes 1
// to 5 the 39 fraction bits least significant first, the top bit of byte 5 the sign.
using Real48 = std::array<std::uint8_t, 6>;

// The largest magnitude the format holds, (2 - 2^-39) * 2^126, about 1.7E38.
inline constexpr double Real48Max = 0x1.FFFFFFFFFEp+126;
// The smallest non-zero magnitude, 2^-128, about 2.9E-39; the format has no denormals.
inline constexpr double Real48Min = 0x1p-128;

// Rounds to the nearest value of the format (ties to even). Magnitudes beyond Real48Max, infinities
// included, are stored as Real48Max with their sign, so an absurd reading still reads back as the
// largest value of its sign rather than as a wrapped exponent. Magnitudes below Real48Min go to the
// nearer of 0 and Real48Min. NaN is stored as 0.
Real48 toReal48(double value);

// Exact: every value of the format is a double.
double fromReal48(const Real48& bytes);

// The value as it reads back from a record.
inline double roundedToReal48(double value) {
    return fromReal48(toReal48(value));
}
