/*
 * Renders a value in base units as the fixed digits of a display range and picks the range for the
 * next reading. Whether a value fits is decided by format() alone: holds() asks it, and
 * bestIndexFor() asks holds() from the smallest range up. measure() formats on the current range
 * before it moves the index, so a range change shows one reading later.
 */
#include "tools/MeterRange.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int digitCount(int number) {
    int digits = 1;
    while (number >= 10) {
        number /= 10;
        ++digits;
    }
    return digits;
}

// The meter ranges down only when the reading would use less than this share of the lower
// range, so a reading near a range boundary does not make it hop back and forth.
constexpr double downRangeShare = 0.9;

} // namespace

std::optional<QByteArray> MeterRange::format(double value) const {
    const double shown = value / unitFactor;
    // Rounding comes before the limit check: with three decimals 3.9994 gives 3999 counts and
    // fits, 3.9996 gives 4000 and does not.
    const long long counts = std::llround(std::fabs(shown) * std::pow(10.0, decimals));
    if (!std::isfinite(shown) || counts > maxCount)
        return std::nullopt;

    QByteArray digits = QByteArray::number(counts);
    if (decimals > 0) {
        const int width = std::max(digitCount(maxCount), decimals + 1);
        digits = digits.rightJustified(width, '0');
        digits.insert(digits.size() - decimals, '.');
    }
    // A small negative value that rounds to zero counts gets no sign.
    if (shown < 0 && counts > 0)
        digits.prepend('-');
    return digits;
}

AutoRange::AutoRange(std::vector<MeterRange> ranges, int startIndex)
    : m_ranges(std::move(ranges)), m_index(startIndex) {}

MeterReading AutoRange::measure(double value) {
    const std::optional<QByteArray> text = range().format(value);
    if (!text) {
        const MeterReading reading = overload();
        if (m_index + 1 < static_cast<int>(m_ranges.size()))
            m_index = bestIndexFor(value);
        return reading;
    }
    const MeterReading reading{*text, range().unit};
    if (m_index > 0) {
        const MeterRange& lower = m_ranges[static_cast<size_t>(m_index - 1)];
        // With a 4 V range below, 3.7 / 0.9 = 4.11 stays up and 3.5 / 0.9 = 3.89 goes down.
        if (lower.holds(value / downRangeShare))
            m_index = bestIndexFor(value / downRangeShare);
    }
    return reading;
}

MeterReading AutoRange::overload() const {
    return {QByteArrayLiteral("OL"), range().unit};
}

void AutoRange::selectFor(double value) {
    m_index = bestIndexFor(value);
}

int AutoRange::bestIndexFor(double value) const {
    const int last = static_cast<int>(m_ranges.size()) - 1;
    for (int i = 0; i < last; ++i) {
        if (m_ranges[static_cast<size_t>(i)].holds(value))
            return i;
    }
    return last;
}
