#pragma once

#include "platform/MessagePublisher.h"
#include "recorder/Messages.h"
#include "recorder/Outlet.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// The readings to a message broker: each as its JSON line on PREFIX/reading, and the link's
// health with the publisher's own counts, retained, on PREFIX/health every minute, on each
// connection and at the end. Never waits for the broker: the publisher queues to its bound.
// Tells standard error once that the broker cannot be reached, each time it is lost and found
// again, and once that readings are being dropped.
class MqttOutlet : public QObject, public Outlet {
    Q_OBJECT

public:
    MqttOutlet(MessagePublisher& publisher, PublisherSettings settings, Messages& messages,
               std::function<RecorderStatus()> statusNow,
               std::chrono::milliseconds healthEvery = std::chrono::minutes(1),
               std::chrono::milliseconds patienceAtEnd = std::chrono::seconds(2));

    // Starts the publisher; false when its settings cannot work (it has said why).
    bool open();

    QString name() const override { return settings_.brokerUrl; }
    void take(const RecordedReading& reading) override;
    // Sends what is queued for at most the patience, then "offline", and disconnects.
    bool finish() override;
    quint64 dropped() const override { return publisher_.dropped(); }

    // The broker refused the user name, the password or the client: the run cannot go on.
    std::function<void()> onRefused;

    // {"time":...,"status":{...},"mqtt":{"queued":0,"sent":12,"dropped":0}}
    static QByteArray healthPayload(const RecorderStatus& status, quint64 queued, quint64 sent,
                                    quint64 dropped);

private:
    void stateChanged(MessagePublisher::State state);
    void publishHealth();

    MessagePublisher& publisher_;
    PublisherSettings settings_;
    Messages& messages_;
    std::function<RecorderStatus()> statusNow_;
    std::chrono::milliseconds patienceAtEnd_;
    QString readingTopic_;
    QTimer healthTimer_;
    bool awaySaid_ = false;
    bool wasConnected_ = false;
};
