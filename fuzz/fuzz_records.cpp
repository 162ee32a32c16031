// The 6-byte real and the 44-byte sample record. The first 44 bytes are decoded as a record and
// their first 6 as a real; any 8 bytes are also taken as a double and sent through the real.

#include "core/Real48.h"
#include "core/SampleRecord.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void realFromBytes(const std::uint8_t* data) {
    Real48 bytes;
    std::memcpy(bytes.data(), data, bytes.size());
    const double value = fromReal48(bytes);
    check(std::isfinite(value));
    check(value == 0 || (std::fabs(value) >= Real48Min && std::fabs(value) <= Real48Max));
    // Every value of the format is written back as the same bytes (zero has one form).
    const Real48 again = toReal48(value);
    if (bytes[0] == 0)
        check(again == Real48{});
    else
        check(again == bytes);
}

void doubleThroughReal(double value) {
    const double back = roundedToReal48(value);
    check(!std::isnan(back));
    if (std::isnan(value)) {
        check(back == 0);
        return;
    }
    const double magnitude = std::fabs(value);
    if (magnitude > Real48Max) {
        check(back == std::copysign(Real48Max, value));
        return;
    }
    if (magnitude < Real48Min) {
        check(back == 0 || back == std::copysign(Real48Min, value));
        return;
    }
    // Nearest of 40 significant bits: at most half a unit in the last place.
    const double halfUnit = std::ldexp(1.0, std::ilogb(value) - 40);
    check(std::fabs(back - value) <= halfUnit);
    check(std::signbit(back) == std::signbit(value));
    check(roundedToReal48(back) == back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 6)
        realFromBytes(data);
    if (size >= 8) {
        double value;
        std::memcpy(&value, data, sizeof value);
        doubleThroughReal(value);
    }
    if (size >= SampleRecord::Size) {
        SampleRecord::Bytes bytes;
        std::memcpy(bytes.data(), data, bytes.size());
        const SampleRecord record = SampleRecord::decode(bytes);
        check(record.TimeText.size() <= SampleRecord::TimeTextCapacity);
        check(record.ReadingText.size() <= SampleRecord::ReadingTextCapacity);
        check(record.FunctionCode.size() <= SampleRecord::FunctionCodeCapacity);
        // What a record reads as is what it writes: a read record written again reads the same.
        check(SampleRecord::decode(record.encode()) == record);
    }
    return 0;
}
