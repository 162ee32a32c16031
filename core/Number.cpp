#include "core/Number.h"

#include <QByteArray>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

template <typename Char> bool isBlank(Char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename Char> bool isDigit(Char c) {
    return c >= '0' && c <= '9';
}

template <typename Char> bool isHexDigit(Char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

template <typename Char> bool isSign(Char c) {
    return c == '+' || c == '-';
}

// `Char` is a 16-bit code unit of a QString or a byte of a Latin-1 text.
template <typename Char> bool isDecimalNumberText(const Char* at, const Char* const end) {
    const auto skipDigits = [&at, end] {
        const Char* const first = at;
        while (at != end && isDigit(*at))
            ++at;
        return at - first;
    };
    if (at != end && isSign(*at))
        ++at;
    auto digits = skipDigits();
    if (at != end && *at == '.') {
        ++at;
        digits += skipDigits();
    }
    if (digits == 0)
        return false;
    if (at != end && (*at == 'e' || *at == 'E')) {
        ++at;
        if (at != end && isSign(*at))
            ++at;
        if (skipDigits() == 0)
            return false;
    }
    return at == end;
}

// from_chars reads bytes: the characters of a text that the grammar has found to be ASCII.
using Ascii = QVarLengthArray<char, 32>;

template <typename Char> void appendAscii(Ascii& ascii, const Char* at, const Char* end) {
    for (; at != end; ++at)
        ascii.append(char(*at));
}

// Out of range is too large, or too small to be told from 0.
bool readDouble(const char* at, const char* end, double& value) {
    double parsed = 0;
    const auto [stop, error] = std::from_chars(at, end, parsed);
    if (error != std::errc() || stop != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

template <typename Char> bool parseRealText(const Char* at, const Char* end, double& value) {
    while (at != end && isBlank(*at))
        ++at;
    while (end != at && isBlank(end[-1]))
        --end;
    if (!isDecimalNumberText(at, end))
        return false;
    if (*at == '+')
        ++at; // from_chars takes no plus sign
    if constexpr (std::is_same_v<Char, char>) {
        return readDouble(at, end, value);
    } else {
        Ascii ascii;
        appendAscii(ascii, at, end);
        return readDouble(ascii.constData(), ascii.constData() + ascii.size(), value);
    }
}

std::optional<qint32> integerOf(const Ascii& ascii, int base) {
    qint32 value = 0;
    const char* const end = ascii.constData() + ascii.size();
    const auto [stop, error] = std::from_chars(ascii.constData(), end, value, base);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The digits of `n` with a point before the last `decimals` of them (at least one digit before
// it).
char* putScaled(char* out, std::uint64_t n, int decimals, bool minus) {
    char digits[24];
    char* first = std::end(digits);
    do {
        *--first = char('0' + n % 10);
        n /= 10;
    } while (n != 0 || std::end(digits) - first <= decimals);
    if (minus)
        *out++ = '-';
    const char* const point = std::end(digits) - decimals;
    out = std::copy(static_cast<const char*>(first), point, out);
    if (decimals > 0) {
        *out++ = '.';
        out = std::copy(point, static_cast<const char*>(std::end(digits)), out);
    }
    return out;
}

// The number is exactly halfway between two numbers of `digits` significant digits: its exact
// decimal value has digits + 1 of them, the last a 5. With the number as m * 2^e (m odd), that
// value's digits are m * 5^-e for e < 0, and m / 5^e for e >= 0 (a whole number ending in 5 is
// odd; where 5^e does not divide m it ends in an even digit or in zeros).
bool isHalfway(double number, int digits) {
    static constexpr std::uint64_t PowersOfTen[] = {1,
                                                    10,
                                                    100,
                                                    1000,
                                                    10000,
                                                    100000,
                                                    1000000,
                                                    10000000,
                                                    100000000,
                                                    1000000000,
                                                    10000000000,
                                                    100000000000,
                                                    1000000000000,
                                                    10000000000000,
                                                    100000000000000,
                                                    1000000000000000,
                                                    10000000000000000};
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(number), &exponent);
    std::uint64_t m = std::uint64_t(std::ldexp(fraction, 53));
    exponent -= 53;
    while (m % 2 == 0) {
        m /= 2;
        ++exponent;
    }
    const std::uint64_t limit = PowersOfTen[digits + 1]; // the digits are below it
    std::uint64_t power = 1;                             // of 5, up to the limit
    for (int k = exponent < 0 ? -exponent : exponent; k > 0; --k) {
        if (power > limit)
            return false;
        power *= 5;
    }
    std::uint64_t value = 0;
    if (exponent >= 0) {
        if (m % power != 0)
            return false;
        value = m / power;
    } else {
        if (m > (limit - 1) / power)
            return false;
        value = m * power;
    }
    return value >= PowersOfTen[digits] && value < limit && value % 10 == 5;
}

} // namespace

bool isDecimalNumber(QStringView text) {
    return isDecimalNumberText(text.utf16(), text.utf16() + text.size());
}

bool isDecimalNumber(QLatin1String text) {
    return isDecimalNumberText(text.data(), text.data() + text.size());
}

bool parseReal(QStringView text, double& value) {
    return parseRealText(text.utf16(), text.utf16() + text.size(), value);
}

bool parseReal(QLatin1String text, double& value) {
    return parseRealText(text.data(), text.data() + text.size(), value);
}

std::optional<qint32> parseDigits(QStringView text) {
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return isDigit(c.unicode()); }))
        return std::nullopt;
    Ascii ascii;
    appendAscii(ascii, text.utf16(), text.utf16() + text.size());
    return integerOf(ascii, 10);
}

std::optional<qint32> integerFromText(QStringView text) {
    while (!text.isEmpty() && text.front() == QLatin1Char(' '))
        text = text.mid(1);
    Ascii ascii;
    if (!text.isEmpty() && isSign(text.front().unicode())) {
        if (text.front() == QLatin1Char('-'))
            ascii.append('-'); // from_chars takes no plus sign
        text = text.mid(1);
    }
    int base = 10;
    if (!text.isEmpty() && text.front() == QLatin1Char('$')) {
        base = 16;
        text = text.mid(1);
    }
    const auto isDigitOfBase = [base](QChar c) {
        return base == 16 ? isHexDigit(c.unicode()) : isDigit(c.unicode());
    };
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), isDigitOfBase))
        return std::nullopt;
    appendAscii(ascii, text.utf16(), text.utf16() + text.size());
    return integerOf(ascii, base);
}

// The largest double has 309 digits before the point.
static_assert(FixedRoom >= 1 + 309 + 1 + MaxFixedDecimals);

char* putFixed(char* out, double number, int decimals) {
    Q_ASSERT(decimals >= 0 && decimals <= MaxFixedDecimals);
    const auto put = [&out](const char* text) {
        const std::size_t size = std::strlen(text);
        std::memcpy(out, text, size);
        return out + size;
    };
    if (std::isnan(number))
        return put("nan");
    if (std::isinf(number))
        return put(number < 0 ? "-inf" : "inf");
    if (number == 0)
        number = 0; // no sign on a zero
    constexpr double FirstWithoutFraction = 0x1p53;
    if (std::fabs(number) >= FirstWithoutFraction) {
        // A whole number: nothing to round.
        const auto [end, error] =
            std::to_chars(out, out + FixedRoom, number, std::chars_format::fixed, decimals);
        Q_ASSERT(error == std::errc());
        return end;
    }
    // number * 10^decimals = m * 5^decimals * 2^shift with the 53-bit mantissa m, exactly, in 64
    // bits, and rounded there: 1,300 instructions a reply fewer than to_chars with its halves put
    // right (callgrind over bench_processreply's replies, 12 % of a reply).
    static constexpr std::uint64_t PowersOfFive[] = {1, 5, 25, 125};
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(number), &exponent);
    const std::uint64_t scaled =
        std::uint64_t(fraction * 0x1p53) * PowersOfFive[decimals]; // below 2^60
    const int shift = exponent - 53 + decimals;
    std::uint64_t rounded = 0;
    if (shift >= 0) {
        rounded = scaled << shift; // shift is at most 3
    } else if (shift > -62) {
        const std::uint64_t half = std::uint64_t(1) << (-shift - 1);
        rounded = (scaled >> -shift) + ((scaled & (2 * half - 1)) >= half ? 1 : 0);
    } // else below a half: 0
    return putScaled(out, rounded, decimals, number < 0);
}

QString fixedText(double number, int decimals) {
    char text[FixedRoom];
    return QString::fromLatin1(text, putFixed(text, number, decimals) - text);
}

char* putGeneral(char* out, double number, int digits) {
    Q_ASSERT(digits >= 1 && digits <= 15);
    if (number == 0) {
        *out++ = '0'; // no sign on a zero
        return out;
    }
    if (!std::isfinite(number) || isHalfway(number, digits)) {
        const QByteArray text = QByteArray::number(number, 'g', digits);
        return std::copy(text.cbegin(), text.cend(), out);
    }
    // printf's %g, correctly rounded; it differs only where it rounds a half to even.
    const auto [end, error] =
        std::to_chars(out, out + GeneralRoom, number, std::chars_format::general, digits);
    Q_ASSERT(error == std::errc());
    return end;
}
