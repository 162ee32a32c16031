#include "core/Statistics.h"

#include "core/Reply.h"

#include <cmath>

namespace {

// "-0.000" reads as a negative reading where there is none.
QString withoutNegativeZero(QString text) {
    if (text.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (const QChar c : text)
            allZero = allZero &&
                      (c == QLatin1Char('-') || c == QLatin1Char('0') || c == QLatin1Char('.'));
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

// 3 decimals, 2 from 10 on, 1 from 100 on, none from 1000 on (decided before rounding).
QString fixedByMagnitude(double number) {
    const double magnitude = std::fabs(number);
    int decimals = 3;
    if (magnitude >= 10)
        decimals = 2;
    if (magnitude >= 100)
        decimals = 1;
    if (magnitude >= 1000)
        decimals = 0;
    return withoutNegativeZero(QString::number(number, 'f', decimals));
}

QString scientific(double number) {
    const QString text = QString::number(number, 'e', 4); // "-1.2346e+05"
    const int e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    while (mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    if (mantissa.endsWith(QLatin1Char('.')))
        mantissa.chop(1);
    return mantissa + QLatin1Char('E') + QString::number(text.mid(e + 1).toInt());
}

QString percentNumber(double percent) {
    const double magnitude = std::fabs(percent);
    if (!std::isfinite(percent))
        return QString::number(percent);
    if (magnitude < 10000)
        return withoutNegativeZero(QString::number(percent, 'f', 1));
    if (magnitude < 99999.5)
        return QString::number(std::round(percent), 'f', 0) + QStringLiteral(".0");
    return scientific(percent);
}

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
    if (value == 0) {
        prefix.clear();
        factor = 1;
    }
    return fixedByMagnitude(value / factor) + QLatin1Char(' ') + prefix + displayUnit;
}

QString formatRelativePercent(double value, double reference) {
    if (reference == 0)
        return QStringLiteral("---");
    return percentNumber((value - reference) * 100 / reference) + QStringLiteral(" %");
}

void showTemperaturePictures(UnitPictures& pictures, const Measurement& m) {
    if (m.FunctionCode != QLatin1String("TEMP")) {
        pictures = UnitPictures{};
        return;
    }
    if (m.UnitText == CelsiusUnitText)
        pictures = UnitPictures{true, false};
    else if (m.UnitText == FahrenheitUnitText)
        pictures = UnitPictures{false, true};
}

void OffsetInput::valueChanged(const QString& text, OffsetFields& fields) {
    if (text.isEmpty()) {
        RelativeOffset = 0;
        OffsetNumber = 0;
        fields.setOffsetValueText(QStringLiteral("0"));
        return;
    }
    if (text == QLatin1String("-") || text == QLatin1String("+"))
        return; // a signed number is being typed
    double number = 0;
    if (parseReal(text, number)) {
        OffsetNumber = number;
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
    fields.setOffsetEinheitText(QString());
}

void OffsetInput::autoOffset(const Measurement& m, OffsetFields& fields) {
    QString letter;
    if (!m.UnitText.isEmpty() && QStringLiteral("umkM").contains(m.UnitText.front()))
        letter = m.UnitText.left(1);
    fields.setOffsetEinheitText(letter);

    const double number = m.PrefixFactor != 0 ? m.Value / m.PrefixFactor : m.Value;
    fields.setOffsetValueText(fixedByMagnitude(number));

    // The fields' handlers have taken the rounded text; the reference is the reading itself.
    OffsetNumber = number;
    RelativeOffset = m.Value;
}

void Statistics::setPending(PendingText& text, double value, const QString& unit) {
    text.value = value;
    if (text.unit != unit)
        text.unit = unit;
    text.due = true;
}

const StatisticsDisplay& Statistics::display() const {
    const auto make = [](PendingText& text, QString& label) {
        if (!text.due)
            return;
        label = FormatReading(text.value, text.unit);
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

void Statistics::step(const Measurement& m, const QString& displayUnit) {
    const bool overload = m.isOverload();
    if (restartDue_ || m.FunctionCode != PreviousFunction) {
        restartDue_ = false;
        MaxValue = m.Value;
        MinValue = m.Value;
        PreviousFunction = m.FunctionCode;
        setPending(max_, m.Value, displayUnit);
        showTemperaturePictures(display_.MaxPictures, m);
        setPending(min_, m.Value, displayUnit);
        showTemperaturePictures(display_.MinPictures, m);
        average_.due = false;
        display_.AveLabel = QStringLiteral("0");
        AverageSum = 0;
        AverageCount = 1;
    }
    if (m.Value > MaxValue && !overload) {
        MaxValue = m.Value;
        setPending(max_, MaxValue, displayUnit);
    }
    if (m.Value < MinValue && !overload) {
        MinValue = m.Value;
        setPending(min_, MinValue, displayUnit);
    }
    if (!overload) {
        AverageSum += m.Value;
        const long double average = AverageSum / AverageCount;
        ++AverageCount;
        setPending(average_, double(average), displayUnit);
        showTemperaturePictures(display_.AvePictures, m);
    }
    const double relativeOffset = offset_.relativeOffset();
    setPending(relDelta_, m.Value - relativeOffset, displayUnit);
    showTemperaturePictures(display_.RelDeltaPictures, m);
    relProValue_ = m.Value;
    relProReference_ = relativeOffset;
    relProDue_ = true;
}

void Statistics::resetMin(const Measurement& m, const QString& displayUnit) {
    MinValue = m.Value;
    setPending(min_, m.Value, displayUnit);
}

void Statistics::resetMax(const Measurement& m, const QString& displayUnit) {
    MaxValue = m.Value;
    setPending(max_, m.Value, displayUnit);
}

void Statistics::resetAverage() {
    average_.due = false;
    display_.AveLabel = QStringLiteral("0");
    AverageSum = 0;
    AverageCount = 1;
}

void Statistics::resetForReplay() {
    AverageSum = 0;
    AverageCount = 1;
    forgetFunction();
}
