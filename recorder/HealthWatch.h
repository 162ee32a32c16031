#pragma once

#include "core/LinkHealth.h"

#include <QString>
#include <QStringList>

// Turns the changes of the link's health into what the user is told: once when the meter goes
// silent, once when it answers again, and when the port had to be opened again.
class HealthWatch {
public:
    // After every tick and arrival: the health now, the time of day "hh:mm:ss" and the monotonic
    // milliseconds. The messages for what changed since the last call.
    QStringList update(const LinkHealth& health, const QString& timeText, qint64 nowMs);

private:
    LinkHealth last_;
    QString lastReplyTime_; // of the last reply handed over
    qint64 lastReplyMs_ = 0;
    qint64 silentSinceMs_ = 0;
};
