#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

// One range of the meter. The meter always sends every digit of its display, leading zeros
// included ("05.00" on the 40 V range), so the position of the point alone tells the range.
struct MeterRange {
    QByteArray unit;   // with its prefix letter, as sent: "mV", "kohm"
    double unitFactor; // base units per displayed unit: 1e-3 for "mV"
    int decimals;      // digits after the point; 0 sends no point
    int maxCount;      // largest count the display shows on this range: 3999 for 4 V

    // The value (in base units) as this range displays it, or nothing when it does not fit.
    std::optional<QByteArray> format(double value) const;
    bool holds(double value) const { return format(value).has_value(); }
};

// What the display shows for one measurement: a value text ("OL" on overload) and its unit.
struct MeterReading {
    QByteArray value;
    QByteArray unit;
};

// The meter's autoranging. Like the real one it moves only between readings: a value above the
// range shows "OL" once before the range goes up, and a value that has dropped is still shown on
// the old range once before the range goes down.
class AutoRange {
public:
    // Ranges from the smallest to the largest.
    explicit AutoRange(std::vector<MeterRange> ranges, int startIndex = 0);

    MeterReading measure(double value);
    // Overload whatever the value, as with open test leads on the resistance function.
    MeterReading overload() const;
    // Jumps straight to the range that suits the value, as when the function is selected anew.
    void selectFor(double value);

    int index() const { return m_index; }
    const MeterRange& range() const { return m_ranges[static_cast<size_t>(m_index)]; }

private:
    int bestIndexFor(double value) const;

    std::vector<MeterRange> m_ranges;
    int m_index;
};
