#pragma once

#include "core/LinkHealth.h"

#include <QString>
#include <QStringList>

class Clock;

// Turns the changes of the link's health into what the user is told: once when the meter goes
// silent, once when it answers again, and when the port had to be opened again.
class HealthWatch {
public:
    explicit HealthWatch(const Clock& clock) : clock_(clock) {}

    // After every tick and arrival: the health now and the time text of the newest reading. The
    // messages for what changed since the last call. The time of day is read only for a message:
    // this runs for every character that arrives.
    QStringList update(const LinkHealth& health, const QString& lastReplyTime);

private:
    const Clock& clock_;
    LinkHealth last_;
    QString lastReplyTime_; // of the last reply handed over
    qint64 lastReplyMs_ = 0;
    qint64 silentSinceMs_ = 0;
};
