#pragma once

#include "core/Measurement.h"
#include "core/Real48.h"

#include <QString>

#include <array>
#include <cstdint>

// One sample as the store keeps it. Texts longer than their field are cut; the value is held as
// the 6-byte real reads it back, so a record in memory equals the same record read from a file.
struct SampleRecord {
    static constexpr int Size = 44;
    static constexpr int TimeTextCapacity = 10;
    static constexpr int ReadingTextCapacity = 20;
    static constexpr int FunctionCodeCapacity = 5;

    // Little-endian, no padding: time at 0, reading at 11, function at 32 (each a length byte and
    // its characters, zero-filled to the field's capacity), the 6-byte real at 38.
    static constexpr int TimeOffset = 0;
    static constexpr int ReadingOffset = 11;
    static constexpr int FunctionOffset = 32;
    static constexpr int ValueOffset = 38;

    using Bytes = std::array<std::uint8_t, Size>;

    // An encoded record's fields as they stand in its bytes, the texts Latin-1: for a reader of
    // many records that needs no QString of each (the export). A length byte beyond its field's
    // capacity reads as the full field, as in decode().
    struct Fields {
        QLatin1String TimeText;
        QLatin1String ReadingText;
        QLatin1String FunctionCode;
        double Value = 0;
    };
    // `bytes` holds Size bytes and outlives the texts.
    static Fields fieldsOf(const std::uint8_t* bytes);

    QString TimeText;
    QString ReadingText; // value text, a blank, unit text
    QString FunctionCode;
    double Value = 0;

    // The record of the current reading: its texts cut to the fields, its value rounded to the
    // 6-byte real.
    static SampleRecord fromMeasurement(const Measurement& m);

    // Characters outside Latin-1 are written as "?".
    Bytes encode() const;
    // The bytes encode() gives for the record of a reading with these texts and value, made
    // straight from a data file line's Latin-1 texts: a loaded file builds no record per line.
    static Bytes encodeReading(QLatin1String timeText, QLatin1String functionCode,
                               QLatin1String valueText, QLatin1String unitText,
                               const Real48& value);
    // A length byte beyond its field's capacity (a damaged file) reads as the full field.
    static SampleRecord decode(const Bytes& bytes);

    bool operator==(const SampleRecord& other) const {
        return TimeText == other.TimeText && ReadingText == other.ReadingText &&
               FunctionCode == other.FunctionCode && Value == other.Value;
    }
    bool operator!=(const SampleRecord& other) const { return !(*this == other); }
};
