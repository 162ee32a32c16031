#include "recorder/HealthWatch.h"

#include "recorder/OptionValues.h"

QStringList HealthWatch::update(const LinkHealth& health, const QString& timeText, qint64 nowMs) {
    QStringList messages;
    if (health.wentSilent > last_.wentSilent) {
        silentSinceMs_ = lastReplyTime_.isEmpty() ? nowMs : lastReplyMs_;
        messages << (lastReplyTime_.isEmpty()
                         ? QStringLiteral("%1 the meter does not answer").arg(timeText)
                         : QStringLiteral("%1 the meter went silent (last reply at %2)")
                               .arg(timeText, lastReplyTime_));
    }
    if (health.portReopenings > last_.portReopenings)
        messages << QStringLiteral("%1 the port is back and open again").arg(timeText);
    if (health.cameBack > last_.cameBack)
        messages << QStringLiteral("%1 the meter answers again, silent for %2")
                        .arg(timeText, spanText(nowMs - silentSinceMs_));
    if (health.repliesHandedOver > last_.repliesHandedOver) {
        lastReplyTime_ = timeText;
        lastReplyMs_ = nowMs;
    }
    last_ = health;
    return messages;
}
