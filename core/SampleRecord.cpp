#include "core/SampleRecord.h"

#include "core/Real48.h"

#include <algorithm>

namespace {

constexpr int TimeOffset = 0;
constexpr int ReadingOffset = 11;
constexpr int FunctionOffset = 32;
constexpr int ValueOffset = 38;

void putText(SampleRecord::Bytes& bytes, int offset, int capacity, const QString& text) {
    const QByteArray latin = text.left(capacity).toLatin1();
    bytes[offset] = static_cast<std::uint8_t>(latin.size());
    std::copy(latin.cbegin(), latin.cend(), bytes.begin() + offset + 1);
}

QString takeText(const SampleRecord::Bytes& bytes, int offset, int capacity) {
    const int length = std::min<int>(bytes[offset], capacity);
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()) + offset + 1, length);
}

} // namespace

SampleRecord SampleRecord::fromMeasurement(const Measurement& m) {
    SampleRecord record;
    record.TimeText = m.TimeText.left(TimeTextCapacity);
    record.ReadingText = (m.ValueText + QLatin1Char(' ') + m.UnitText).left(ReadingTextCapacity);
    record.FunctionCode = m.FunctionCode.left(FunctionCodeCapacity);
    record.Value = roundedToReal48(m.Value);
    return record;
}

SampleRecord::Bytes SampleRecord::encode() const {
    Bytes bytes{};
    putText(bytes, TimeOffset, TimeTextCapacity, TimeText);
    putText(bytes, ReadingOffset, ReadingTextCapacity, ReadingText);
    putText(bytes, FunctionOffset, FunctionCodeCapacity, FunctionCode);
    const Real48 value = toReal48(Value);
    std::copy(value.cbegin(), value.cend(), bytes.begin() + ValueOffset);
    return bytes;
}

SampleRecord SampleRecord::decode(const Bytes& bytes) {
    SampleRecord record;
    record.TimeText = takeText(bytes, TimeOffset, TimeTextCapacity);
    record.ReadingText = takeText(bytes, ReadingOffset, ReadingTextCapacity);
    record.FunctionCode = takeText(bytes, FunctionOffset, FunctionCodeCapacity);
    Real48 value;
    std::copy_n(bytes.cbegin() + ValueOffset, value.size(), value.begin());
    record.Value = fromReal48(value);
    return record;
}
