/*
 * Converts between typed seconds and a count of half-second ticks: a spelling check runs on the
 * raw text, a numeric conversion guards the range, and the reverse direction prints one decimal.
 */
#include "core/SampleTime.h"

#include "core/Reply.h"

#include <cmath>

SampleTimeVerdict judgeSampleTimeText(const QString& text) {
    if (text.isEmpty())
        return SampleTimeVerdict::KeepButton;
    bool hasDigit = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            hasDigit = true;
            continue;
        }
        if (c != QLatin1Char('.'))
            return SampleTimeVerdict::Disable;
        // Characters after the point: "2.5" has 3 - 1 - 1 = 1, while "2.55" has 2 and is refused.
        const int following = text.size() - i - 1;
        if (following > 1)
            return SampleTimeVerdict::Disable;
        if (following == 1 && text[i + 1] != QLatin1Char('5') && text[i + 1] != QLatin1Char('0'))
            return SampleTimeVerdict::Disable;
    }
    return hasDigit ? SampleTimeVerdict::Enable : SampleTimeVerdict::Disable;
}

bool sampleTicksFromText(const QString& text, int& ticks) {
    double seconds = 0;
    // The doubled value must fit an int before the cast; on false, ticks stays unwritten.
    if (!parseReal(text, seconds) || seconds < 0 || seconds * 2 > 2147483647.0)
        return false;
    ticks = static_cast<int>(std::lround(seconds * 2));
    return true;
}

QString samplePeriodText(int ticks) {
    return QString::number(ticks / 2.0, 'f', 1);
}
