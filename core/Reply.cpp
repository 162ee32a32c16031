/*
 * Reads the meter's short texts: it splits a reply into function, value and unit, and derives the
 * prefix factor, the bare unit and the full scale from them. Templates serve both QString and
 * QLatin1String callers, so the two kinds get the same answers. Nothing is remembered between
 * calls: where the texts do not settle the full scale, the caller's previous one is handed back.
 */
#include "core/Reply.h"

#include <cmath>

namespace {

bool isPrefixLetter(QChar c) {
    return c == QLatin1Char('u') || c == QLatin1Char('m') || c == QLatin1Char('k') ||
           c == QLatin1Char('M');
}

// The lowest qint16, outside the scales used in the table; it marks positions that keep the
// previous scale.
constexpr qint16 Unchanged = -32768;

// One row of the range table: the full scale for decimal point positions 2, 3, 4, 5 and any other.
struct RangeRow {
    qint16 at2, at3, at4, at5, other;
    // `p` counts from 1, and 0 stands for a value without a point, which falls to `other`.
    qint16 pick(int p) const {
        switch (p) {
        case 2:
            return at2;
        case 3:
            return at3;
        case 4:
            return at4;
        case 5:
            return at5;
        default:
            return other;
        }
    }
};

constexpr RangeRow DcVolt{4, 40, 400, 1000, 1000};
// A minus sign moves the point one place to the right, so the row is shifted by one: "12.34" has
// its point at 3 and "-12.34" at 4, and both give 40.
constexpr RangeRow DcVoltMinus{1000, 4, 40, 400, 1000};
constexpr RangeRow DcCurrent{Unchanged, 20, 400, Unchanged, Unchanged};
constexpr RangeRow DcCurrentMinus{Unchanged, Unchanged, 20, 400, Unchanged};
constexpr RangeRow AcVolt{4, 40, 400, 750, 750};
constexpr RangeRow AcCurrent{Unchanged, 20, 400, Unchanged, Unchanged};
constexpr RangeRow Resistance{4, 40, 400, 4000, 4000};
constexpr RangeRow Frequency{10, 100, 1000, Unchanged, Unchanged};
constexpr RangeRow Fixed100{100, 100, 100, 100, 100};
constexpr RangeRow NoScale{-1, -1, -1, -1, -1};

// For DC and AC, a unit without "V" is taken as a current. Functions not listed, "TEMP" among
// them, give nullptr and so keep the previous scale; temperatures get theirs from
// temperatureFullScale.
template <typename Text> const RangeRow* rangeRowFor(const Text& function, bool volt, bool minus) {
    if (function == QLatin1String("DC")) {
        if (volt)
            return minus ? &DcVoltMinus : &DcVolt;
        return minus ? &DcCurrentMinus : &DcCurrent;
    }
    if (function == QLatin1String("AC"))
        return volt ? &AcVolt : &AcCurrent;
    if (function == QLatin1String("RES"))
        return &Resistance;
    if (function == QLatin1String("FR"))
        return &Frequency;
    if (function == QLatin1String("CAP") || function == QLatin1String("IND"))
        return &Fixed100;
    if (function == QLatin1String("LOG") || function == QLatin1String("DIO") ||
        function == QLatin1String("BUZ"))
        return &NoScale;
    return nullptr;
}

} // namespace

// The caller's strings are reused from reply to reply and written only where the text differs,
// which saves allocations. A missing field becomes null, so it can be told from an empty one.
void splitReplyInto(QLatin1String line, QString& functionCode, QString& valueText,
                    QString& unitText) {
    // Null for a missing field, and the text otherwise.
    const auto put = [](QString& field, QLatin1String text, bool null) {
        if (null) {
            if (!field.isNull())
                field = QString();
        } else if (field.isNull() || field != text) {
            field = text;
        }
    };
    QLatin1String rest = line;
    const auto take = [&rest, &put](QString& field) {
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        // Without a blank the field is null and `rest` is not advanced, so the whole remainder
        // ends up as the unit.
        put(field, blank < 0 ? QLatin1String() : rest.left(blank), blank < 0);
        if (blank >= 0)
            rest = rest.mid(blank + 1);
    };
    take(functionCode);
    take(valueText);
    if (rest.startsWith(QLatin1Char('^'))) {
        // Sharing the buffer proves equality without comparing characters, and the assignment
        // makes the next call find it shared.
        if (!unitText.isSharedWith(CelsiusUnitText))
            unitText = CelsiusUnitText;
        return;
    }
    const qsizetype o = rest.indexOf(QLatin1Char('o'));
    if (o < 0) {
        put(unitText, rest, false);
        return;
    }
    // "kohm" against a kept "kOhm": equal but for the raised letter.
    if (unitText.isNull() || unitText.size() != rest.size() || unitText[o] != QLatin1Char('O') ||
        QStringView(unitText).left(o) != rest.left(o) ||
        QStringView(unitText).mid(o + 1) != rest.mid(o + 1)) {
        // Reached when the kept unit differs. The sizes are compared before unitText[o] is read,
        // which keeps that index in range.
        unitText = rest.toString();
        unitText[o] = QLatin1Char('O');
    }
}

// "mV" becomes "V" and "kOhm" becomes "Ohm"; just the first character is examined.
QString displayUnitOf(const QString& unitText) {
    if (!unitText.isEmpty() && isPrefixLetter(unitText.front()))
        return unitText.mid(1);
    return unitText;
}

// The result is a view into the argument's characters and lives no longer than they do.
QLatin1String displayUnitOf(QLatin1String unitText) {
    if (!unitText.isEmpty() && isPrefixLetter(unitText.front()))
        return unitText.mid(1);
    return unitText;
}

namespace {

// The first character alone decides, and case matters: "m" is a thousandth, "M" a million.
template <typename Text> double prefixFactorOfText(const Text& unitText) {
    if (unitText.isEmpty())
        return 1;
    switch (unitText.front().unicode()) {
    case 'u':
        return 1E-6;
    case 'm':
        return 1E-3;
    case 'k':
        return 1E3;
    case 'M':
        return 1E6;
    default:
        return 1;
    }
}

// QLatin1String's indexOf is a call into the library; these texts are a few characters long.
qsizetype indexOfChar(const QString& text, char c) {
    return text.indexOf(QLatin1Char(c));
}

qsizetype indexOfChar(QLatin1String text, char c) {
    for (qsizetype n = 0; n < text.size(); ++n) {
        if (text.data()[n] == c)
            return n;
    }
    return -1;
}

template <typename Text>
qint16 fullScaleForText(const Text& functionCode, const Text& valueText, const Text& unitText,
                        qint16 previous) {
    // "OL" has no decimal point and would otherwise pick the `other` column, 1000 for DC volts,
    // instead of the range that overflowed.
    if (valueText == QLatin1String("OL"))
        return previous;
    const RangeRow* row = rangeRowFor(functionCode, indexOfChar(unitText, 'V') >= 0,
                                      indexOfChar(valueText, '-') >= 0);
    if (!row)
        return previous;
    // "12.34" has its point at index 2, so position 3 is looked up: 40 for DC volts. The scale is
    // in the prefixed unit, 40 mV for "mV". No point gives -1 + 1 = 0.
    const qint16 scale = row->pick(int(indexOfChar(valueText, '.')) + 1);
    return scale == Unchanged ? previous : scale;
}

} // namespace

double prefixFactorOf(const QString& unitText) {
    return prefixFactorOfText(unitText);
}

double prefixFactorOf(QLatin1String unitText) {
    return prefixFactorOfText(unitText);
}

qint16 fullScaleFor(const QString& functionCode, const QString& valueText, const QString& unitText,
                    qint16 previous) {
    return fullScaleForText(functionCode, valueText, unitText, previous);
}

qint16 fullScaleFor(QLatin1String functionCode, QLatin1String valueText, QLatin1String unitText,
                    qint16 previous) {
    return fullScaleForText(functionCode, valueText, unitText, previous);
}

// The smallest multiple of 100 strictly above the magnitude: 77 gives 100, and 100 gives 200. From
// 2200 upwards the previous scale stays.
qint16 temperatureFullScale(double value, qint16 previous) {
    const double magnitude = std::fabs(value);
    for (int scale = 100; scale <= 2200; scale += 100) {
        if (scale > magnitude)
            return static_cast<qint16>(scale);
    }
    return previous;
}

// Padded on the left to five characters; a longer text is kept whole.
QString fahrenheitValueText(double fahrenheit) {
    return fixedText(fahrenheit, 1).rightJustified(5, QLatin1Char(' '));
}
