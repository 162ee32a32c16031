/*
 * Reads and writes the broker settings in one section of the ini file, with cleaning up done on
 * reading.
 */
#include "acquisition/PublishSettings.h"

#include "platform/IniFile.h"

namespace {

const QString Section = QStringLiteral("Publish");

} // namespace

// Missing or odd values end up usable: a QoS of 2, or none at all, becomes 1, and only 0 stays 0.
// A queue bound of 0 or less is ignored in favour of the default in PublisherSettings.
PublisherSettings readPublishSettings(const IniFile& ini) {
    PublisherSettings s;
    s.brokerUrl = ini.readString(Section, QStringLiteral("Broker"), QString()).trimmed();
    s.topicPrefix = ini.readString(Section, QStringLiteral("Topic"), QString()).trimmed();
    s.qos = ini.readInteger(Section, QStringLiteral("QoS"), 1) == 0 ? 0 : 1;
    s.clientId = ini.readString(Section, QStringLiteral("ClientId"), QString()).trimmed();
    s.caFile = ini.readString(Section, QStringLiteral("CAFile"), QString()).trimmed();
    s.credentialsFile = ini.readString(Section, QStringLiteral("Credentials"), QString()).trimmed();
    const int bound = ini.readInteger(Section, QStringLiteral("Queue"), s.queueBound);
    if (bound > 0)
        s.queueBound = bound;
    return s;
}

// Values are written as given. ClientId and Queue are read above but not written here.
void writePublishSettings(IniFile& ini, const PublisherSettings& s) {
    ini.writeString(Section, QStringLiteral("Broker"), s.brokerUrl);
    ini.writeString(Section, QStringLiteral("Topic"), s.topicPrefix);
    ini.writeInteger(Section, QStringLiteral("QoS"), s.qos);
    ini.writeString(Section, QStringLiteral("CAFile"), s.caFile);
    ini.writeString(Section, QStringLiteral("Credentials"), s.credentialsFile);
}
