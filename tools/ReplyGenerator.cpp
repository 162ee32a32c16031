/*
 * Produces reply lines by walking through a fixed order of meter functions, each for a random
 * number of readings. next() counts m_remaining down and at zero has enterNextSegment() choose the
 * function and prepare its level and range; the method for that function then varies the level and
 * formats it. The functions share m_level and m_openLeft, so whatever a function reads from them
 * must be set on entry. All randomness comes from m_random, so adding, dropping or reordering a
 * draw changes the rest of the sequence for a given seed.
 */
#include "tools/ReplyGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The order matters to AutoRange, which searches upwards. The tops here are 399.9 mV, 3.999 V,
// 39.99 V, 399.9 V and 1000 V.
std::vector<MeterRange> dcVoltRanges() {
    return {{"mV", 1e-3, 1, 3999},
            {"V", 1, 3, 3999},
            {"V", 1, 2, 3999},
            {"V", 1, 1, 3999},
            {"V", 1, 0, 1000}};
}

std::vector<MeterRange> acVoltRanges() {
    return {{"V", 1, 3, 3999}, {"V", 1, 2, 3999}, {"V", 1, 1, 3999}, {"V", 1, 0, 750}};
}

std::vector<MeterRange> dcCurrentRanges() {
    return {{"mA", 1e-3, 2, 1999}, {"mA", 1e-3, 1, 3999}};
}

// The meter sends the unit of resistance in lower case.
std::vector<MeterRange> resistanceRanges() {
    return {{"ohm", 1, 1, 3999},    {"kohm", 1e3, 3, 3999}, {"kohm", 1e3, 2, 3999},
            {"kohm", 1e3, 1, 3999}, {"Mohm", 1e6, 3, 3999}, {"Mohm", 1e6, 2, 3999}};
}

std::vector<MeterRange> frequencyRanges() {
    // A signal of 1000 Hz would need 10000 counts with one decimal, so it moves on to the kHz
    // range and shows as "1.000".
    return {{"Hz", 1, 3, 9999},    {"Hz", 1, 2, 9999},    {"Hz", 1, 1, 9999},
            {"kHz", 1e3, 3, 9999}, {"kHz", 1e3, 2, 9999}, {"kHz", 1e3, 1, 9999},
            {"MHz", 1e6, 3, 9999}};
}

// The program gives capacitance a fixed scale of 100 in the unit shown, so every range stays
// below 100 of its unit.
std::vector<MeterRange> capacitanceRanges() {
    // The nF ranges end at 99.9, so 220 nF is sent as "0.22" uF.
    return {{"nF", 1e-9, 2, 999}, {"nF", 1e-9, 1, 999}, {"uF", 1e-6, 2, 999}, {"uF", 1e-6, 1, 999}};
}

const MeterRange diodeRange{"V", 1, 3, 3999};

// Test points on the bench: cells, supply rails, a sensor output; together they cross every
// range boundary of the direct voltage function but the highest.
constexpr std::array<double, 9> dcLevels{0.2483, -0.512, 1.523, -1.487, 3.304,
                                         5.017,  12.62,  24.08, 48.3};
constexpr std::array<double, 8> resistors{220, 1.2e3, 2.2e3, 3.3e3, 4.7e3, 10e3, 100e3, 1e6};
constexpr std::array<double, 3> signalFrequencies{50.0, 1000.0, 9995.0};
constexpr std::array<double, 5> capacitors{4.7e-9, 22e-9, 47e-9, 220e-9, 1e-6};

// The session: direct voltage most of the time, the other functions in between.
constexpr std::array<int, 10> sessionOrder{0, 1, 0, 2, 3, 0, 4, 5, 6, 7};

// The upper bound is N - 1, the last valid index.
template <size_t N> double pick(SimRandom& random, const std::array<double, N>& values) {
    return values[static_cast<size_t>(random.uniformInt(0, static_cast<int>(N) - 1))];
}

QByteArray reply(const char* function, const MeterReading& reading) {
    return QByteArray(function) + ' ' + reading.value + ' ' + reading.unit;
}

} // namespace

// m_celsius draws from m_random, which works because m_random is declared first in the class and
// so is initialised before it.
ReplyGenerator::ReplyGenerator(std::uint32_t seed)
    : m_random(seed), m_dcVolts(dcVoltRanges()), m_acVolts(acVoltRanges()),
      m_dcCurrent(dcCurrentRanges()), m_ohms(resistanceRanges()), m_hertz(frequencyRanges()),
      m_farads(capacitanceRanges()), m_celsius(m_random.uniform(21.0, 24.0)) {}

QByteArray ReplyGenerator::next() {
    if (m_remaining <= 0)
        enterNextSegment();
    --m_remaining;
    switch (m_function) {
    case Function::DcVolts:
        return dcVolts();
    case Function::Resistance:
        return resistance();
    case Function::Temperature:
        return temperature();
    case Function::AcVolts:
        return acVolts();
    case Function::DcCurrent:
        return dcCurrent();
    case Function::Frequency:
        return frequency();
    case Function::Diode:
        return diode();
    case Function::Capacitance:
        return capacitance();
    }
    return {};
}

void ReplyGenerator::enterNextSegment() {
    // The numbers in sessionOrder are the enumerators' positions, 0 being DcVolts and 7
    // Capacitance, so reordering the enum changes the session.
    m_function = static_cast<Function>(sessionOrder[m_segmentIndex]);
    m_segmentIndex = (m_segmentIndex + 1) % sessionOrder.size();
    m_remaining =
        m_function == Function::DcVolts ? m_random.uniformInt(24, 40) : m_random.uniformInt(8, 16);
    switch (m_function) {
    case Function::DcVolts:
        m_level = pick(m_random, dcLevels);
        // dcVolts() counts down before it tests, so a 4 drawn here gives three readings at this
        // level and the fourth call already moves on. A 4 drawn there gives four, as the call that
        // draws it also takes a reading.
        m_levelLeft = m_random.uniformInt(4, 9);
        m_dcVolts.selectFor(m_level);
        break;
    case Function::Resistance:
        // Selected with the leads apart: the meter sits on its top range until they touch.
        m_level = pick(m_random, resistors) * m_random.uniform(0.98, 1.02);
        m_openLeft = m_random.uniformInt(1, 2);
        // 1e9 ohm is beyond the top range, which bestIndexFor() then returns. The first reading
        // with the leads closed is still shown there, 220 ohm as "00.00" Mohm, and the next one on
        // its proper range.
        m_ohms.selectFor(1e9);
        break;
    case Function::Temperature:
        break;
    case Function::AcVolts:
        m_level = m_random.uniform(228.0, 232.0);
        m_acVolts.selectFor(m_level);
        break;
    case Function::DcCurrent:
        // Up to here and in the later walk, which ends at 19.8 mA, the current stays under the
        // 19.99 mA top of the lower range, so no overload appears.
        m_level = m_random.uniform(4e-3, 19e-3);
        m_dcCurrent.selectFor(m_level);
        break;
    case Function::Frequency:
        m_level = pick(m_random, signalFrequencies);
        m_hertz.selectFor(m_level);
        break;
    case Function::Diode:
        m_level = m_random.uniform(0.50, 0.68);
        m_openLeft = m_random.uniformInt(1, 3);
        break;
    case Function::Capacitance:
        m_level = pick(m_random, capacitors) * m_random.uniform(0.95, 1.05);
        m_farads.selectFor(m_level);
        break;
    }
}

double ReplyGenerator::walk(double value, double step, double low, double high) {
    // A step past a bound is cut off at the bound, so the value can rest there for a while.
    return std::clamp(value + m_random.uniform(-step, step), low, high);
}

QByteArray ReplyGenerator::dcVolts() {
    if (--m_levelLeft <= 0) {
        // Another test point: not the one the drift has merely moved away from.
        double next = pick(m_random, dcLevels);
        // Drift is at most 0.04 % a reading over at most nine readings, so the old point stays
        // well within this 1 % and is drawn again. The sign counts: -1.487 is a new point after
        // 1.523.
        while (std::fabs(next - m_level) <= 0.01 * std::fabs(next))
            next = pick(m_random, dcLevels);
        m_level = next;
        m_levelLeft = m_random.uniformInt(4, 9);
    }
    // This change is kept and builds up as drift; the factor on the next line touches a single
    // reading.
    m_level *= m_random.uniform(0.9996, 1.0004);
    const double reading = m_level * m_random.uniform(0.9998, 1.0002);
    // A move from 1.523 V to 12.62 V gives "OL" on the 4 V range first and "12.62" on the 40 V
    // range with the next reading.
    return reply("DC", m_dcVolts.measure(reading));
}

QByteArray ReplyGenerator::resistance() {
    if (m_openLeft > 0) {
        --m_openLeft;
        return reply("RES", m_ohms.overload());
    }
    return reply("RES", m_ohms.measure(m_level * m_random.uniform(0.9999, 1.0001)));
}

QByteArray ReplyGenerator::temperature() {
    // The walk continues from the last temperature segment, and its bounds keep two digits before
    // the point, as in "TEMP 22.4 ^C".
    m_celsius = walk(m_celsius, 0.15, 18.0, 30.0);
    return "TEMP " + QByteArray::number(m_celsius, 'f', 1) + " ^C";
}

QByteArray ReplyGenerator::acVolts() {
    m_level = walk(m_level, 0.4, 225.0, 235.0);
    return reply("AC", m_acVolts.measure(m_level));
}

QByteArray ReplyGenerator::dcCurrent() {
    m_level = walk(m_level, 0.08e-3, 4e-3, 19.8e-3);
    return reply("DC", m_dcCurrent.measure(m_level));
}

QByteArray ReplyGenerator::frequency() {
    // The jitter is applied to a fixed level, so it does not accumulate.
    return reply("FR", m_hertz.measure(m_level * m_random.uniform(0.9998, 1.0002)));
}

QByteArray ReplyGenerator::diode() {
    // First the diode the wrong way round, then turned over.
    if (m_openLeft > 0) {
        --m_openLeft;
        return reply("DIO", {QByteArrayLiteral("OL"), diodeRange.unit});
    }
    const double reading = m_level * m_random.uniform(0.998, 1.002);
    // The reading is at most 0.68 * 1.002 = 0.681 V, far below the range's 3.999 V, so the "OL"
    // fallback does not come up here.
    return reply("DIO", {diodeRange.format(reading).value_or("OL"), diodeRange.unit});
}

QByteArray ReplyGenerator::capacitance() {
    return reply("CAP", m_farads.measure(m_level * m_random.uniform(0.999, 1.001)));
}
