/*
 * Compares the link's counters with those of the previous call and returns at most one message for
 * each kind of change. The order inside update() matters: a silence is judged by the last reply
 * known from earlier calls, which is replaced only after the messages are made.
 */
#include "recorder/HealthWatch.h"

#include "platform/Clock.h"
#include "recorder/OptionValues.h"

QStringList HealthWatch::update(const LinkHealth& health, const QString& lastReplyTime) {
    QStringList messages;
    const bool news = health.wentSilent > last_.wentSilent || health.cameBack > last_.cameBack ||
                      health.portReopenings > last_.portReopenings;
    // The 0 is never used: each use of nowMs sits behind one of these same tests.
    const qint64 nowMs =
        news || health.repliesHandedOver > last_.repliesHandedOver ? clock_.monotonicMs() : 0;
    const QString now = news ? clock_.timeOfDay().toString(QStringLiteral("HH:mm:ss")) : QString();
    if (health.wentSilent > last_.wentSilent) {
        // Without a reply so far, silence counts from now. Otherwise a last reply at 10000 ms and
        // an answer at 14000 ms give "silent for 4 s".
        silentSinceMs_ = lastReplyTime_.isEmpty() ? nowMs : lastReplyMs_;
        messages << (lastReplyTime_.isEmpty()
                         ? QStringLiteral("%1 the meter does not answer").arg(now)
                         : QStringLiteral("%1 the meter went silent (last reply at %2)")
                               .arg(now, lastReplyTime_));
    }
    if (health.portReopenings > last_.portReopenings)
        messages << QStringLiteral("%1 the port is back and open again").arg(now);
    if (health.cameBack > last_.cameBack)
        messages << QStringLiteral("%1 the meter answers again, silent for %2")
                        .arg(now, spanText(nowMs - silentSinceMs_));
    if (health.repliesHandedOver > last_.repliesHandedOver) {
        lastReplyTime_ = lastReplyTime;
        lastReplyMs_ = nowMs;
    }
    last_ = health;
    return messages;
}
