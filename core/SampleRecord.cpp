/*
 * Converts a sample between a Measurement, a SampleRecord and the 44 bytes the store keeps. A live
 * reading goes through fromMeasurement() and then encode(); encodeReading() reaches the same bytes
 * directly from Latin-1 texts, so both paths must cut and join the texts alike. decode() and
 * fieldsOf() read through the same helpers and so agree on lengths and values.
 */
#include "core/SampleRecord.h"

#include "core/Real48.h"

#include <algorithm>

namespace {

constexpr int TimeOffset = SampleRecord::TimeOffset;
constexpr int ReadingOffset = SampleRecord::ReadingOffset;
constexpr int FunctionOffset = SampleRecord::FunctionOffset;
constexpr int ValueOffset = SampleRecord::ValueOffset;

// Latin-1 as QString::toLatin1 gives it: '?' for each code unit beyond it.
void putText(SampleRecord::Bytes& bytes, int offset, int capacity, const QString& text) {
    // A text longer than the field is cut, so the length byte stays within the capacity: 25
    // characters for a 20-character field store length 20.
    const int length = int(std::min<qsizetype>(text.size(), capacity));
    bytes[offset] = static_cast<std::uint8_t>(length);
    const QChar* chars = text.constData();
    for (int n = 0; n < length; ++n) {
        const char16_t u = chars[n].unicode();
        bytes[offset + 1 + n] = static_cast<std::uint8_t>(u < 256 ? u : '?');
    }
}

// Appends `text` to a field from `length` on, up to its capacity; returns the new length.
int appendLatin1(SampleRecord::Bytes& bytes, int offset, int capacity, int length,
                 QLatin1String text) {
    const int count = int(std::min<qsizetype>(text.size(), capacity - length));
    std::copy_n(reinterpret_cast<const std::uint8_t*>(text.data()), count,
                bytes.begin() + offset + 1 + length);
    bytes[offset] = static_cast<std::uint8_t>(length + count);
    return length + count;
}

QLatin1String fieldText(const std::uint8_t* bytes, int offset, int capacity) {
    // Without the cap, a length byte of 200 in the function field would run past the 44 bytes;
    // with it the text is 5 characters.
    const int length = std::min<int>(bytes[offset], capacity);
    return QLatin1String(reinterpret_cast<const char*>(bytes) + offset + 1, length);
}

QString takeText(const SampleRecord::Bytes& bytes, int offset, int capacity) {
    return fieldText(bytes.data(), offset, capacity);
}

double valueOf(const std::uint8_t* bytes) {
    Real48 value;
    std::copy_n(bytes + ValueOffset, value.size(), value.begin());
    return fromReal48(value);
}

} // namespace

SampleRecord SampleRecord::fromMeasurement(const Measurement& m) {
    SampleRecord record;
    record.TimeText = m.TimeText.left(TimeTextCapacity);
    // Made at its cut length: this runs for every sample.
    const qsizetype value = std::min<qsizetype>(m.ValueText.size(), ReadingTextCapacity);
    // The unit gets what the value and the blank leave: a value of 6 characters leaves 13, so a
    // unit of 3 is kept whole. A value of 20 gives -1, which the clamp raises to 0.
    const qsizetype unit =
        std::clamp<qsizetype>(ReadingTextCapacity - value - 1, 0, m.UnitText.size());
    // The string starts uninitialized, so its length must match what is copied below: 6 + 1 + 3 =
    // 10. For a value of 20 the sum is 21, and the minimum takes off the blank that is then not
    // written.
    record.ReadingText =
        QString(std::min<qsizetype>(value + 1 + unit, ReadingTextCapacity), Qt::Uninitialized);
    QChar* out = std::copy_n(m.ValueText.constData(), value, record.ReadingText.data());
    if (value < ReadingTextCapacity) {
        *out++ = QLatin1Char(' ');
        std::copy_n(m.UnitText.constData(), unit, out);
    }
    record.FunctionCode = m.FunctionCode.left(FunctionCodeCapacity);
    record.Value = roundedToReal48(m.Value);
    return record;
}

SampleRecord::Bytes SampleRecord::encode() const {
    // Starting from zeros leaves the unused tail of each text field zero.
    Bytes bytes{};
    putText(bytes, TimeOffset, TimeTextCapacity, TimeText);
    putText(bytes, ReadingOffset, ReadingTextCapacity, ReadingText);
    putText(bytes, FunctionOffset, FunctionCodeCapacity, FunctionCode);
    const Real48 value = toReal48(Value);
    std::copy(value.cbegin(), value.cend(), bytes.begin() + ValueOffset);
    return bytes;
}

SampleRecord::Bytes SampleRecord::encodeReading(QLatin1String timeText, QLatin1String functionCode,
                                                QLatin1String valueText, QLatin1String unitText,
                                                const Real48& value) {
    Bytes bytes{};
    appendLatin1(bytes, TimeOffset, TimeTextCapacity, 0, timeText);
    const int reading = appendLatin1(bytes, ReadingOffset, ReadingTextCapacity, 0, valueText);
    // The same rule as in fromMeasurement(): a value that fills the field gets no blank, and one
    // of 19 characters gets the blank but no unit.
    if (reading < ReadingTextCapacity) {
        const int withBlank =
            appendLatin1(bytes, ReadingOffset, ReadingTextCapacity, reading, QLatin1String(" "));
        appendLatin1(bytes, ReadingOffset, ReadingTextCapacity, withBlank, unitText);
    }
    appendLatin1(bytes, FunctionOffset, FunctionCodeCapacity, 0, functionCode);
    std::copy(value.cbegin(), value.cend(), bytes.begin() + ValueOffset);
    return bytes;
}

SampleRecord SampleRecord::decode(const Bytes& bytes) {
    SampleRecord record;
    record.TimeText = takeText(bytes, TimeOffset, TimeTextCapacity);
    record.ReadingText = takeText(bytes, ReadingOffset, ReadingTextCapacity);
    record.FunctionCode = takeText(bytes, FunctionOffset, FunctionCodeCapacity);
    record.Value = valueOf(bytes.data());
    return record;
}

SampleRecord::Fields SampleRecord::fieldsOf(const std::uint8_t* bytes) {
    return {fieldText(bytes, TimeOffset, TimeTextCapacity),
            fieldText(bytes, ReadingOffset, ReadingTextCapacity),
            fieldText(bytes, FunctionOffset, FunctionCodeCapacity), valueOf(bytes)};
}
