#pragma once

#include "core/Measurement.h"

#include <QString>
#include <QtGlobal>

#include <array>

// The value with an engineering prefix chosen from its magnitude, 3 to 0 decimals by the size of
// the prefixed number, a blank, the prefix and the unit: 0.01234 V gives "12.34 mV".
QString FormatReading(double value, const QString& displayUnit);

// The deviation from the reference in percent, " %" appended; "---" for a reference of 0. Fixed
// with 1 decimal as long as the number has at most 5 digits before the point, rounded to 5
// significant digits where it has 5 ("12346.0 %"); beyond that 5 significant digits in scientific
// form without trailing zeros, "E" and the exponent without "+" or leading zeros ("1.2346E5 %",
// "-1E6 %"). A result that rounds to zero has no minus sign.
QString formatRelativePercent(double value, double reference);

// Which of a group's two degree pictures are visible.
struct UnitPictures {
    bool celsius = false;
    bool fahrenheit = false;
    bool operator==(const UnitPictures& o) const {
        return celsius == o.celsius && fahrenheit == o.fahrenheit;
    }
};

// The text of a statistics label whose degree picture is shown: the picture stands for the
// temperature unit text, so that text is dropped from the end ("77.00 `F" gives "77.00", a prefix
// stays: "50.00 m`C" gives "50.00 m"). Without a picture, or for another unit, the text as it is.
QString textBesideUnitPicture(const QString& label, const UnitPictures& pictures);

// What a reading does to the degree pictures, decided once for its function and unit texts.
enum class PictureChange { HideBoth, ShowCelsius, ShowFahrenheit, Keep };
PictureChange temperaturePictureChange(bool temperature, QLatin1String unitText);
void applyPictureChange(UnitPictures& pictures, PictureChange change);

// What the statistics groups show; the window copies it to its labels and pictures after every
// step (pictures: Min Image8/Image7, Max Image10/Image9, Average Image11/Image12, Relative Delta
// Image5/Image6, Celsius first).
struct StatisticsDisplay {
    QString MinLabel = QStringLiteral("0");
    QString MaxLabel = QStringLiteral("0");
    QString AveLabel = QStringLiteral("0");
    QString RelDeltaLabel = QStringLiteral("0");
    QString RelProLabel = QStringLiteral("---");
    UnitPictures MinPictures;
    UnitPictures MaxPictures;
    UnitPictures AvePictures;
    UnitPictures RelDeltaPictures;
};

// The two offset edit fields and the error box, as the offset logic needs them. Setting a field's
// text must run that field's change handler at once, nested, when the text changes (as an edit
// control does), which calls back into OffsetInput.
class OffsetFields {
public:
    virtual ~OffsetFields() = default;
    virtual void setOffsetValueText(const QString& text) = 0;
    virtual void setOffsetEinheitText(const QString& text) = 0;
    virtual void showOffsetError(const QString& message) = 0; // error box, OK
};

// The reference of the relative reading, from the number field, the prefix letter field and "Auto".
class OffsetInput {
public:
    static inline const QString WrongValueMessage = QStringLiteral("Wrong Value !");
    static inline const QString WrongLetterMessage = QStringLiteral("Only u, m, k, M, _ allow");

    // Reference in base units: the letter's factor times the number, or the reading itself after
    // "Auto".
    double relativeOffset() const { return RelativeOffset; }
    double offsetNumber() const { return OffsetNumber; }
    double offsetFactor() const { return OffsetFactor; }

    // OffsetValueChange: the number field's text changed (typed or set).
    void valueChanged(const QString& text, OffsetFields& fields);
    // OffsetEinheitChange: the letter field's text changed.
    void letterChanged(const QString& text, OffsetFields& fields);
    // OffsetAutoClick: the current reading becomes the reference, and both fields show it.
    void autoOffset(const Measurement& m, OffsetFields& fields);

private:
    double RelativeOffset = 0;
    double OffsetNumber = 0;
    double OffsetFactor = 1;
};

// Minimum, maximum, average and the relative reading of the readings since the last restart. The
// restart happens when the function changes.
class Statistics {
public:
    // The statistics step of one processed reading, from its parts: `pictures` as
    // temperaturePictureChange gives it.
    void step(const QString& functionCode, double value, bool overload, const QString& displayUnit,
              PictureChange pictures);

    // ResetMinClick, ResetMaxClick: the current reading becomes the minimum or maximum.
    void resetMin(const Measurement& m, const QString& displayUnit);
    void resetMax(const Measurement& m, const QString& displayUnit);
    // ResetAveClick.
    void resetAverage();
    // The next reading restarts minimum, maximum and average (a new temperature unit), also when
    // its function is empty.
    void forgetFunction() {
        previousFunction_ = NoText;
        restartDue_ = true;
    }
    // Before a data file is replayed.
    void resetForReplay();

    // The texts are made when they are read, from the values the steps left: a file replay runs
    // many steps between two looks at them.
    const StatisticsDisplay& display() const;
    OffsetInput& offset() { return offset_; }
    const OffsetInput& offset() const { return offset_; }

    double minValue() const { return MinValue; }
    qint32 averageCount() const { return AverageCount; }

private:
    double MinValue = 0;
    double MaxValue = 0;
    // long double is the 80-bit x87 extended format with GCC and Clang on x86-64 Linux, so long
    // runs add small readings to a large sum without losing them. Elsewhere (MSVC) it may be a
    // plain double.
    long double AverageSum = 0;
    qint32 AverageCount = 1; // values in the sum plus one
    // The previous function and the units of the texts still to be made, as slots of texts_: a
    // replay that changes function on every line names the same few texts over and over, and a
    // copy of a text (two atomic reference counts) costs more than the rest of a step. File Load
    // of 10^6 lines (bench_fileload, fastest of 10 loads alternating): 0.15-0.17 s with the
    // slots, 0.20-0.23 s with a QString in each text to be made, though that runs fewer
    // instructions.
    static constexpr int NoText = -1; // the empty function
    std::array<QString, 16> texts_;
    std::size_t nextSlot_ = 0;
    int previousFunction_ = NoText;
    int slotOf(const QString& text);
    // An empty function equals the empty PreviousFunction, yet the first reading must still set
    // minimum and maximum.
    bool restartDue_ = true;
    OffsetInput offset_;

    // A reading text that is still to be made: FormatReading(value, texts_[unit]).
    struct PendingText {
        double value = 0;
        int unit = NoText;
        bool due = false;
    };
    static void setPending(PendingText& text, double value, int unit) {
        text.value = value;
        text.unit = unit;
        text.due = true;
    }
    mutable PendingText min_, max_, average_, relDelta_;
    mutable bool relProDue_ = false;
    double relProValue_ = 0;
    double relProReference_ = 0;
    mutable StatisticsDisplay display_;
};
