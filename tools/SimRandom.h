#pragma once

#include <cstdint>
#include <random>

// The standard distributions differ between library implementations; these few draws are
// spelled out so that a seed gives the same sequence everywhere.
class SimRandom {
public:
    explicit SimRandom(std::uint32_t seed) : m_engine(seed) {}

    // In [0, 1).
    double unit() { return m_engine() / 4294967296.0; }
    double uniform(double low, double high) { return low + (high - low) * unit(); }
    // In [low, high]; the modulo bias is far below anything a reading shows.
    int uniformInt(int low, int high) {
        const auto span = static_cast<std::uint32_t>(high - low) + 1U;
        return low + static_cast<int>(m_engine() % span);
    }
    bool chance(double probability) { return unit() < probability; }

private:
    std::mt19937 m_engine;
};
