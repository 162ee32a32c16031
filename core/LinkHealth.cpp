/*
 * Puts the link counters into one ordered list of key, label and value. The summary line and the
 * status JSON both walk that list, so a counter added there shows up in both.
 */
#include "core/LinkHealth.h"

#include <QStringList>

// `silent` is a state, not a count, so it is left out here and statusJson writes it itself.
QList<LinkHealth::Figure> LinkHealth::figures() const {
    return {
        {"requests_sent", QStringLiteral("requests sent"), requestsSent},
        {"replies_handed_over", QStringLiteral("replies handed over"), repliesHandedOver},
        {"replies_timed_out", QStringLiteral("replies timed out"), repliesTimedOut},
        {"replies_too_long", QStringLiteral("replies too long"), repliesTooLong},
        {"noise_bytes_dropped", QStringLiteral("bytes dropped as noise"), noiseBytesDropped},
        {"went_silent", QStringLiteral("went silent"), wentSilent},
        {"came_back", QStringLiteral("came back"), cameBack},
        {"port_reopenings", QStringLiteral("port reopenings"), portReopenings},
    };
}

QString LinkHealth::summary() const {
    QStringList parts;
    for (const Figure& figure : figures())
        parts << QStringLiteral("%1 %2").arg(figure.label).arg(figure.value);
    return parts.join(QStringLiteral(", "));
}
