#pragma once

#include "tools/SimRandom.h"

#include <QByteArray>

#include <cstdint>

// Disturbs a share of the replies the way a noisy line does: characters changed and characters
// added. The carriage return is appended afterwards and never produced here, so every request
// still gets exactly one line, only not always a sound one. The noise is seven-bit like the line.
class LineNoise {
public:
    LineNoise(int percent, std::uint32_t seed) : m_percent(percent), m_random(seed) {}

    // The reply, possibly disturbed.
    QByteArray apply(QByteArray reply);

private:
    QByteArray disturb(QByteArray reply);
    char noiseByte();

    int m_percent;
    SimRandom m_random;
};
