#include "core/ReadingDates.h"

#include "core/CsvExport.h"
#include "platform/Clock.h"

#include <QDateTime>

QDate ReadingDates::dateOf(const QString& timeText) {
    // The day changes where the time of day falls back (midnight), or over a long sleep of the
    // machine.
    const qint64 nowMs = clock_.monotonicMs();
    if (!lastDate_.isValid() || timeText < lastTimeText_ || nowMs - lastDateMs_ > 3600000) {
        lastDate_ = runStartDate(clock_.today(), clock_.timeOfDay(), timeText);
        lastDateMs_ = nowMs;
    }
    lastTimeText_ = timeText;
    return lastDate_;
}

int ReadingDates::utcOffsetAt(QDate date, const QString& timeText) {
    // The offset changes at a whole hour if at all.
    const int hour = timeText.left(2).toInt();
    if (date != offsetDate_ || hour != offsetHour_) {
        offsetDate_ = date;
        offsetHour_ = hour;
        const QTime time = QTime::fromString(timeText, QStringLiteral("HH:mm:ss"));
        offsetSeconds_ = QDateTime(date, time.isValid() ? time : QTime(hour, 0)).offsetFromUtc();
    }
    return offsetSeconds_;
}
