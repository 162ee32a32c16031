/*
 * Reads option texts into durations, clock times, thresholds, counts and word lists, and computes
 * the next time of day and the wording of a span. On failure parseDuration, parseThreshold and
 * parseCount leave their output as it was, whereas splitCommandLine clears its list at first and
 * may leave the words read so far.
 */
#include "recorder/OptionValues.h"

#include "core/Reply.h"

#include <QRegularExpression>

#include <cmath>

bool parseDuration(const QString& text, qint64& ms) {
    // Signs and exponents do not match. Any mix of digits and dots does, such as "1.2.3", and
    // parseReal decides whether it is a number.
    static const QRegularExpression pattern(QStringLiteral("^\\s*([0-9.]+)\\s*([smhd]?)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    double amount = 0;
    if (!match.hasMatch() || !parseReal(match.captured(1), amount))
        return false;
    const QString unit = match.captured(2);
    const double seconds = unit == QLatin1String("m")   ? amount * 60
                           : unit == QLatin1String("h") ? amount * 3600
                           : unit == QLatin1String("d") ? amount * 86400
                                                        : amount;
    // Rounded before the range test: "1.5m" gives 90000, while "0.0004" is 0.4 ms, becomes 0 and
    // is refused. The negated comparison below refuses a NaN as well.
    const double total = std::round(seconds * 1000);
    // Beyond a few centuries nobody waits; the bound keeps the count in range.
    if (!(total >= 1) || total > 1e13)
        return false;
    ms = qint64(total);
    return true;
}

bool parseClockTime(const QString& text, QTime& time) {
    static const QRegularExpression pattern(
        QStringLiteral("^([01]?[0-9]|2[0-3]):([0-5][0-9])(?::([0-5][0-9]))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    // Seconds left out are captured as an empty text, which toInt() turns into 0: "7:05" is
    // 07:05:00.
    time = QTime(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return time.isValid();
}

bool parseThreshold(const QString& text, double& value) {
    QString number = text.trimmed();
    double factor = 1;
    // Case counts, as m and M are different prefixes. A letter alone, such as "k", leaves an empty
    // number and is refused.
    if (!number.isEmpty() && QStringLiteral("umkM").contains(number.back())) {
        factor = prefixFactorOf(number.right(1));
        number.chop(1);
    }
    double parsed = 0;
    if (number.isEmpty() || !parseReal(number, parsed) || !std::isfinite(parsed))
        return false;
    value = parsed * factor;
    return true;
}

bool parseCount(const QString& text, qint64& count) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // A number too large for 64 bits clears ok and is refused here too.
    if (!ok || n < 1)
        return false;
    count = n;
    return true;
}

bool splitCommandLine(const QString& text, QStringList& words) {
    words.clear();
    QString word;
    bool inWord = false;
    QChar quote; // the open quote, or none
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Tested before the backslash, which is therefore an ordinary character inside single
        // quotes but still takes the next one inside double quotes.
        if (quote == QLatin1Char('\'')) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == QLatin1Char('\\')) {
            // A backslash at the very end has no character to take.
            if (++i == text.size())
                return false;
            word += text[i];
            inWord = true;
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            // The quote itself begins a word, so '' yields an empty word instead of none.
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (!quote.isNull())
        return false;
    if (inWord)
        words << word;
    return true;
}

QDateTime nextOccurrence(const QDateTime& now, QTime at) {
    const QDateTime today(now.date(), at);
    // The milliseconds of now are taken off so that the current second still counts: at
    // 08:00:00.400, a wish for 08:00:00 gives today, not tomorrow.
    if (today.isValid() && today >= now.addMSecs(-now.time().msec()))
        return today;
    return QDateTime(now.date().addDays(1), at);
}

QString spanText(qint64 ms) {
    // Rounded to the nearest second before it is split, so 59600 ms reads "1 min" and not "60 s".
    // From one hour on the seconds are left out: 7290000 ms reads "2 h 1 min".
    const qint64 seconds = (ms + 500) / 1000;
    const qint64 h = seconds / 3600;
    const qint64 min = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return min > 0 ? QStringLiteral("%1 h %2 min").arg(h).arg(min)
                       : QStringLiteral("%1 h").arg(h);
    if (min > 0)
        return s > 0 ? QStringLiteral("%1 min %2 s").arg(min).arg(s)
                     : QStringLiteral("%1 min").arg(min);
    return QStringLiteral("%1 s").arg(s);
}
