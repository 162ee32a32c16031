/*
 * Keeps minimum, maximum, average and offset-relative values of a stream of readings and turns
 * them into label texts. A step stores numbers and marks texts as due; display() makes the due
 * ones later and clears the marks, so many steps between two looks cost one formatting per label.
 * Due texts name their unit, and the state its previous function, by slot in a shared string
 * table, so a named slot must not be refilled. The offset logic supplies the reference each step
 * subtracts and expects its field setters to call back before they return.
 */
#include "core/Statistics.h"

#include "core/Number.h"

#include <algorithm>
#include <cmath>

namespace {

// "-0.000" reads as a negative reading where there is none.
char* withoutNegativeZero(char* begin, char* end) {
    // Looks at the digits after rounding: -0.0004 put as "-0.000" becomes "0.000" with the end one
    // lower, while "-0.001" keeps its sign.
    if (begin == end || *begin != '-')
        return end;
    if (std::all_of(begin + 1, end, [](char c) { return c == '0' || c == '.'; })) {
        std::copy(begin + 1, end, begin);
        return end - 1;
    }
    return end;
}

// 3 decimals, 2 from 10 on, 1 from 100 on, none from 1000 on (decided before rounding).
char* putFixedByMagnitude(char* out, double number) {
    // The unrounded size decides, so 9.9996 still gets 3 decimals and prints as "10.000".
    const double magnitude = std::fabs(number);
    int decimals = 3;
    if (magnitude >= 10)
        decimals = 2;
    if (magnitude >= 100)
        decimals = 1;
    if (magnitude >= 1000)
        decimals = 0;
    return withoutNegativeZero(out, putFixed(out, number, decimals));
}

QString fixedByMagnitude(double number) {
    char text[FixedRoom];
    // The length comes from the returned end, so the buffer needs no terminating zero.
    return QString::fromLatin1(text, putFixedByMagnitude(text, number) - text);
}

// Needs a finite number, since "inf" has no exponent to split off; percentNumber sorts those out
// first.
QString scientific(double number) {
    const QString text = QString::number(number, 'e', 4); // "-1.2346e+05"
    const int e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    while (mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    if (mantissa.endsWith(QLatin1Char('.')))
        mantissa.chop(1);
    // Going through an int drops the plus and the leading zero: "-1.0000e+06" leaves the mantissa
    // "-1" and the exponent 6, giving "-1E6".
    return mantissa + QLatin1Char('E') + QString::number(text.mid(e + 1).toInt());
}

QString percentNumber(double percent) {
    const double magnitude = std::fabs(percent);
    if (!std::isfinite(percent))
        return QString::number(percent);
    char text[FixedRoom];
    if (magnitude < 10000)
        return QString::fromLatin1(text,
                                   withoutNegativeZero(text, putFixed(text, percent, 1)) - text);
    // Rounded to a whole number first, so 12345.6 gives "12346" plus ".0". From 99999.5 on,
    // rounding would reach 100000, a sixth digit, so the scientific form takes over.
    if (magnitude < 99999.5)
        return QString::fromLatin1(text, putFixed(text, std::round(percent), 0) - text) +
               QStringLiteral(".0");
    return scientific(percent);
}

// Writes factor only on success. A blank counts as a letter with factor 1; the empty text does
// not, and letterChanged handles it before calling.
bool letterFactor(const QString& letter, double& factor) {
    if (letter == QLatin1String("u"))
        factor = 1E-6;
    else if (letter == QLatin1String("m"))
        factor = 1E-3;
    else if (letter == QLatin1String(" "))
        factor = 1;
    else if (letter == QLatin1String("k"))
        factor = 1E3;
    else if (letter == QLatin1String("M"))
        factor = 1E6;
    else
        return false;
    return true;
}

} // namespace

QString FormatReading(double value, const QString& displayUnit) {
    const double magnitude = std::fabs(value);
    QString prefix;
    double factor = 1;
    // The tests run from mild to extreme and a later match overrides an earlier one: 5E6 first
    // gets "k", then "M". The limits are strict, so 4000 stays without a prefix and 4001 becomes
    // "4.001 k".
    if (magnitude > 4000) {
        prefix = QStringLiteral("k");
        factor = 1E3;
    }
    if (magnitude > 4E6) {
        prefix = QStringLiteral("M");
        factor = 1E6;
    }
    if (magnitude < 0.4) {
        prefix = QStringLiteral("m");
        factor = 1E-3;
    }
    if (magnitude < 4E-4) {
        prefix = QStringLiteral("u");
        factor = 1E-6;
    }
    if (magnitude < 4E-7) {
        prefix = QStringLiteral("n");
        factor = 1E-9;
    }
    if (magnitude < 4E-10) {
        prefix = QStringLiteral("p");
        factor = 1E-12;
    }
    // Zero passes all the tests for small values and would end up with "p".
    if (value == 0) {
        prefix.clear();
        factor = 1;
    }
    char number[FixedRoom];
    const qsizetype digits = putFixedByMagnitude(number, value / factor) - number;
    // Allocated once without initialising, so the copies below must fill exactly this length:
    // "12.34 mV" is 5 + 1 + 1 + 1 = 8.
    QString text(digits + 1 + prefix.size() + displayUnit.size(), Qt::Uninitialized);
    QChar* out = text.data();
    out = std::copy_n(number, digits, out);
    *out++ = QLatin1Char(' ');
    out = std::copy(prefix.cbegin(), prefix.cend(), out); // begin() would copy the literal
    std::copy(displayUnit.begin(), displayUnit.end(), out);
    return text;
}

QString formatRelativePercent(double value, double reference) {
    if (reference == 0)
        return QStringLiteral("---");
    // The signed reference is the divisor: 12 against 10 gives "20.0 %", -4 against -5 gives
    // "-20.0 %".
    return percentNumber((value - reference) * 100 / reference) + QStringLiteral(" %");
}

QString textBesideUnitPicture(const QString& label, const UnitPictures& pictures) {
    const QString* unit = pictures.celsius      ? &CelsiusUnitText
                          : pictures.fahrenheit ? &FahrenheitUnitText
                                                : nullptr;
    if (!unit || !label.endsWith(*unit))
        return label;
    QString text = label.chopped(unit->size());
    // Only a text without a prefix ends in FormatReading's blank here; "50.00 m" has nothing more
    // to lose.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

PictureChange temperaturePictureChange(bool temperature, QLatin1String unitText) {
    if (!temperature)
        return PictureChange::HideBoth;
    if (unitText == CelsiusUnitText)
        return PictureChange::ShowCelsius;
    if (unitText == FahrenheitUnitText)
        return PictureChange::ShowFahrenheit;
    // A temperature reading with some other unit text leaves the pictures as the reading before
    // set them.
    return PictureChange::Keep;
}

void applyPictureChange(UnitPictures& pictures, PictureChange change) {
    switch (change) {
    case PictureChange::HideBoth:
        pictures = UnitPictures{};
        break;
    case PictureChange::ShowCelsius:
        pictures = UnitPictures{true, false};
        break;
    case PictureChange::ShowFahrenheit:
        pictures = UnitPictures{false, true};
        break;
    case PictureChange::Keep:
        break;
    }
}

void OffsetInput::valueChanged(const QString& text, OffsetFields& fields) {
    if (text.isEmpty()) {
        RelativeOffset = 0;
        OffsetNumber = 0;
        // The members are set first because this setter can re-enter valueChanged with "0" before
        // it returns.
        fields.setOffsetValueText(QStringLiteral("0"));
        return;
    }
    if (text == QLatin1String("-") || text == QLatin1String("+"))
        return; // a signed number is being typed
    double number = 0;
    if (parseReal(text, number)) {
        OffsetNumber = number;
        // With the letter "m", a typed 5 gives 1E-3 * 5 = 0.005 in base units.
        RelativeOffset = OffsetFactor * OffsetNumber;
        return;
    }
    fields.showOffsetError(WrongValueMessage);
    RelativeOffset = 0;
    OffsetNumber = 0;
    fields.setOffsetValueText(QStringLiteral("0"));
}

void OffsetInput::letterChanged(const QString& text, OffsetFields& fields) {
    if (text.isEmpty()) {
        OffsetFactor = 1;
        RelativeOffset = OffsetNumber;
        return;
    }
    double factor = 1;
    if (letterFactor(text, factor)) {
        OffsetFactor = factor;
        RelativeOffset = OffsetFactor * OffsetNumber;
        return;
    }
    fields.showOffsetError(WrongLetterMessage);
    OffsetFactor = 1;
    RelativeOffset = OffsetNumber;
    // Clearing the field re-enters letterChanged with an empty text, which arrives at the same
    // factor of 1.
    fields.setOffsetEinheitText(QString());
}

void OffsetInput::autoOffset(const Measurement& m, OffsetFields& fields) {
    QString letter;
    if (!m.UnitText.isEmpty() && QStringLiteral("umkM").contains(m.UnitText.front()))
        letter = m.UnitText.left(1);
    // OffsetFactor is not assigned in this method; it follows from the nested letterChanged.
    fields.setOffsetEinheitText(letter);

    // Scales the reading back to the number shown beside its prefix: 0.01234 with factor 1E-3
    // gives 12.34. A factor of 0 would divide by zero, so the value is then used as it is.
    const double number = m.PrefixFactor != 0 ? m.Value / m.PrefixFactor : m.Value;
    fields.setOffsetValueText(fixedByMagnitude(number));

    // The fields' handlers have taken the rounded text; the reference is the reading itself.
    OffsetNumber = number;
    // For 0.0123456 with "m" the field shows "12.35", but the reference stays 0.0123456 instead of
    // the handler's 0.01235.
    RelativeOffset = m.Value;
}

const StatisticsDisplay& Statistics::display() const {
    // Clearing the due mark also releases the unit's slot for slotOf. This const method writes
    // mutable members, so concurrent calls need a lock.
    const auto make = [this](PendingText& text, QString& label) {
        if (!text.due)
            return;
        label = FormatReading(text.value,
                              text.unit == NoText ? QString() : texts_[std::size_t(text.unit)]);
        text.due = false;
    };
    make(min_, display_.MinLabel);
    make(max_, display_.MaxLabel);
    make(average_, display_.AveLabel);
    make(relDelta_, display_.RelDeltaLabel);
    if (relProDue_) {
        display_.RelProLabel = formatRelativePercent(relProValue_, relProReference_);
        relProDue_ = false;
    }
    return display_;
}

void Statistics::step(const QString& functionCode, double value, bool overload,
                      const QString& displayUnit, PictureChange pictures) {
    // A reading that shares the slot's string buffer is recognised by address alone; the text
    // comparison catches equal text held in another buffer.
    const bool sameFunction =
        previousFunction_ == NoText
            ? functionCode.isEmpty()
            : functionCode.constData() == texts_[std::size_t(previousFunction_)].constData() ||
                  functionCode == texts_[std::size_t(previousFunction_)];
    const bool restart = restartDue_ || !sameFunction;
    if (restart) {
        // Its slot is free for the new function.
        previousFunction_ = NoText;
        previousFunction_ = slotOf(functionCode);
    }
    // Looked up after the function has its slot, so that a new unit cannot take that one.
    const int unit = slotOf(displayUnit);
    if (restart) {
        restartDue_ = false;
        // The first reading sets both bounds even when overloaded; later overloaded readings leave
        // them alone.
        MaxValue = value;
        MinValue = value;
        setPending(max_, value, unit);
        applyPictureChange(display_.MaxPictures, pictures);
        setPending(min_, value, unit);
        applyPictureChange(display_.MinPictures, pictures);
        // An average still due would otherwise replace the "0" at the next display().
        average_.due = false;
        display_.AveLabel = QStringLiteral("0");
        AverageSum = 0;
        AverageCount = 1;
    }
    if (value > MaxValue && !overload) {
        MaxValue = value;
        setPending(max_, MaxValue, unit);
    }
    if (value < MinValue && !overload) {
        MinValue = value;
        setPending(min_, MinValue, unit);
    }
    if (!overload) {
        // The count runs one ahead, so it is the right divisor once the value is added: readings 2
        // and 4 give 2 / 1 = 2, then 6 / 2 = 3.
        AverageSum += value;
        const long double average = AverageSum / AverageCount;
        ++AverageCount;
        setPending(average_, double(average), unit);
        applyPictureChange(display_.AvePictures, pictures);
    }
    const double relativeOffset = offset_.relativeOffset();
    setPending(relDelta_, value - relativeOffset, unit);
    applyPictureChange(display_.RelDeltaPictures, pictures);
    // Value and reference are stored together, so an offset changed after this step shows only
    // from the next step on.
    relProValue_ = value;
    relProReference_ = relativeOffset;
    relProDue_ = true;
}

// Searches in three passes, cheapest first: the same buffer, an equal text, then a slot to refill.
// The result stays valid only while the state names it, so store it before asking for another.
int Statistics::slotOf(const QString& text) {
    for (std::size_t n = 0; n < texts_.size(); ++n) {
        if (texts_[n].constData() == text.constData() && texts_[n].size() == text.size())
            return int(n);
    }
    for (std::size_t n = 0; n < texts_.size(); ++n) {
        if (texts_[n] == text)
            return int(n);
    }
    // A slot that neither the previous function nor a text still to be made names; the state
    // names at most five.
    const auto named = [this](int slot) {
        return slot == previousFunction_ || (min_.due && min_.unit == slot) ||
               (max_.due && max_.unit == slot) || (average_.due && average_.unit == slot) ||
               (relDelta_.due && relDelta_.unit == slot);
    };
    for (std::size_t n = 0; n < texts_.size(); ++n) {
        // Starts behind the slot filled last and wraps around, so recent texts survive longest and
        // returning units are found again.
        const std::size_t slot = (nextSlot_ + n) % texts_.size();
        if (!named(int(slot))) {
            nextSlot_ = (slot + 1) % texts_.size();
            texts_[slot] = text;
            return int(slot);
        }
    }
    // At most five of the 16 slots are named, so the loop has returned by now.
    Q_UNREACHABLE();
    return NoText;
}

void Statistics::resetMin(const Measurement& m, const QString& displayUnit) {
    MinValue = m.Value;
    setPending(min_, m.Value, slotOf(displayUnit));
}

void Statistics::resetMax(const Measurement& m, const QString& displayUnit) {
    MaxValue = m.Value;
    setPending(max_, m.Value, slotOf(displayUnit));
}

// Minimum, maximum and function stay, and the next reading without overload becomes the whole
// average.
void Statistics::resetAverage() {
    average_.due = false;
    display_.AveLabel = QStringLiteral("0");
    AverageSum = 0;
    AverageCount = 1;
}

void Statistics::resetForReplay() {
    AverageSum = 0;
    AverageCount = 1;
    // Minimum, maximum and the labels keep their old contents until the first replayed step
    // restarts them.
    forgetFunction();
}
