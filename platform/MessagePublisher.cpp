/*
 * Builds the default topic prefix from the host's name and the port's, each cleaned to stay one
 * topic level.
 */
#include "platform/MessagePublisher.h"

#include <QFileInfo>
#include <QSysInfo>

namespace {

QString topicLevel(QString name) {
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#') || c.isSpace())
            c = QLatin1Char('_');
    }
    return name.isEmpty() ? QStringLiteral("unknown") : name;
}

} // namespace

QString defaultTopicPrefix(const QString& device, int comNumber) {
    const QString port =
        device.isEmpty() ? QStringLiteral("COM%1").arg(comNumber) : QFileInfo(device).fileName();
    // The two-argument arg() fills both places in one pass, so a "%2" in the host name stays.
    return QStringLiteral("torvik/%1/%2")
        .arg(topicLevel(QSysInfo::machineHostName()), topicLevel(port));
}
