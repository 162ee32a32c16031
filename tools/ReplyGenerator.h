#pragma once

#include "tools/MeterRange.h"
#include "tools/ReplySource.h"
#include "tools/SimRandom.h"

#include <cstdint>

// The built-in reply sequence: a bench session in which the user turns the function switch
// through the meter's functions and moves the leads between test points. The readings drift,
// the autoranging changes range (with the brief "OL" the meter shows while ranging up), leads are
// open now and then. The same seed gives the same sequence.
class ReplyGenerator : public ReplySource {
public:
    explicit ReplyGenerator(std::uint32_t seed);

    QByteArray next() override;

private:
    enum class Function {
        DcVolts,
        Resistance,
        Temperature,
        AcVolts,
        DcCurrent,
        Frequency,
        Diode,
        Capacitance
    };

    void enterNextSegment();
    QByteArray dcVolts();
    QByteArray resistance();
    QByteArray temperature();
    QByteArray acVolts();
    QByteArray dcCurrent();
    QByteArray frequency();
    QByteArray diode();
    QByteArray capacitance();

    // Random walk of a quantity within bounds, by at most `step` per reading.
    double walk(double value, double step, double low, double high);

    SimRandom m_random;
    size_t m_segmentIndex = 0;
    int m_remaining = 0; // readings left in the current segment
    Function m_function = Function::DcVolts;

    AutoRange m_dcVolts;
    AutoRange m_acVolts;
    AutoRange m_dcCurrent;
    AutoRange m_ohms;
    AutoRange m_hertz;
    AutoRange m_farads;

    double m_level = 0;  // the quantity at the leads, in base units
    int m_levelLeft = 0; // readings before the leads move to another test point
    int m_openLeft = 0;  // readings with open leads or a reversed diode still to come
    double m_celsius;    // kept across segments: the room does not change with the switch
};
