#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

// Where and how a publisher sends its messages, as the user gave it.
struct PublisherSettings {
    QString brokerUrl;   // "mqtt://HOST[:PORT]" or "mqtts://HOST[:PORT]" (BrokerAddress)
    QString topicPrefix; // the topics are PREFIX/reading, PREFIX/status, PREFIX/health
    int qos = 1;         // 0 or 1
    QString clientId;    // empty: the library makes one up
    QString caFile;      // mqtts: the certificates to trust; empty: the system's
    // The user name and password (BrokerCredentials); empty: TORVIK_MQTT_USERNAME and
    // TORVIK_MQTT_PASSWORD when set, else none.
    QString credentialsFile;
    int queueBound = 10000;    // messages kept while the broker is away or has not acknowledged
    int keepAliveSeconds = 60; // the broker sends the last will this long after losing us
    // PREFIX/status, "online" and as the last will "offline". Off for a mere test of the
    // settings, which must not speak for a publisher of the same prefix that is running.
    bool announceStatus = true;
};

// Sends messages to a message broker without ever holding its caller up. Messages wait in a
// bounded queue, in order, until the broker has them (with QoS 1 until it acknowledged them);
// past the bound the oldest are dropped and counted. A lost broker is tried again with a
// growing delay. PREFIX/status says "online" while connected and, retained, "offline" after a
// clean stop or, as the broker's last will, after the link was lost.
class MessagePublisher : public QObject {
    Q_OBJECT

public:
    enum class State {
        Stopped,
        Connecting, // the first attempt or a new one after a delay
        Connected,
        Waiting, // the broker could not be reached or went away; tries again after a delay
        Refused, // the broker refused the user name, the password or the client: no more tries
        Stopping // sending what is queued and "offline", then Stopped
    };

    using QObject::QObject;
    ~MessagePublisher() override = default;

    // Begins connecting; false, with errorText(), for settings that cannot work (an address
    // that is no broker URL, an unreadable credentials or CA file). A broker out of reach is no
    // failure: the publisher keeps trying while messages queue.
    virtual bool start(const PublisherSettings& settings) = 0;
    // Sends what is queued for at most `patienceMs` while connected, then "offline" retained,
    // and disconnects; Stopped (stateChanged) when done. Returns at once.
    virtual void stop(int patienceMs = 2000) = 0;
    // Never waits. `topic` is the whole topic (topic() for the prefix's ones). A retained
    // message replaces one to the same topic still waiting.
    virtual void publish(const QString& topic, const QByteArray& payload, bool retained) = 0;

    virtual State state() const = 0;
    // One line for the user on the state: why the broker refused, what the last attempt met.
    virtual QString errorText() const = 0;
    // Messages waiting or not yet acknowledged, and those dropped since start().
    virtual quint64 queued() const = 0;
    virtual quint64 dropped() const = 0;
    // Messages the broker has (acknowledged, for QoS 1) since start().
    virtual quint64 sent() const = 0;

    // PREFIX/leaf of the settings given to start().
    QString topic(const QString& leaf) const { return topicPrefix_ + QLatin1Char('/') + leaf; }

signals:
    void stateChanged(MessagePublisher::State state);
    // On the first message dropped since start(); the count goes on in dropped().
    void droppingStarted();

protected:
    QString topicPrefix_;
};

// torvik/<host name>/<port name>: what the topics begin with unless the user says otherwise. The
// port's name is the device's own (ttyUSB0), else COMn; neither name may hold a level separator,
// a wildcard or a blank.
QString defaultTopicPrefix(const QString& device, int comNumber);
