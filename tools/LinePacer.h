#pragma once

#include <chrono>
#include <cstdint>

// A pty hands bytes over at once, a serial line does not: at 1200 baud with a start bit, seven
// data bits and two stop bits each character takes ten bit times, 8.333 ms.
class LinePacer {
public:
    static constexpr int lineBaud = 1200;
    static constexpr int lineBitsPerChar = 10;

    explicit LinePacer(int baud = lineBaud, int bitsPerChar = lineBitsPerChar)
        : m_baud(baud), m_bitsPerChar(bitsPerChar) {}

    // Time the line needs for `chars` characters back to back, rounded up so that a byte is
    // never handed over before its last bit would have arrived.
    std::chrono::nanoseconds transmitTime(std::int64_t chars) const {
        const std::int64_t bitNanoseconds = chars * m_bitsPerChar * std::int64_t{1000000000};
        return std::chrono::nanoseconds((bitNanoseconds + m_baud - 1) / m_baud);
    }
    std::chrono::nanoseconds charTime() const { return transmitTime(1); }

private:
    int m_baud;
    int m_bitsPerChar;
};
