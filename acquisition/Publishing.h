#pragma once

#include "core/LinkHealth.h"
#include "core/Measurement.h"
#include "core/ReadingDates.h"
#include "platform/MessagePublisher.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class QWidget;

using PublisherFactory = std::function<std::unique_ptr<MessagePublisher>()>;

// The live readings on their way to the lab's message broker: each as its JSON to
// PREFIX/reading, the link's health once a minute to PREFIX/health, retained. A small panel
// says how the broker is doing. Nothing here waits for the broker.
class Publishing : public QObject {
    Q_OBJECT

public:
    Publishing(const Clock& clock, std::function<LinkHealth()> health);
    ~Publishing() override;

    void setFactory(PublisherFactory factory) { factory_ = std::move(factory); }
    // Starts again with these settings, or stops for good while their broker is empty. False
    // when the settings cannot work; the panel says why.
    bool apply(const PublisherSettings& settings);
    // Stops publishing; the publisher says "offline" and goes on its own time.
    void stop();
    // At the program's end: stops and waits, a second at most, for the broker to have what is
    // queued and "offline".
    void finish();
    bool active() const { return publisher_ != nullptr; }

    void take(const Measurement& m);
    // The link's health to PREFIX/health, retained; the timer calls it once a minute.
    void publishHealth();

    // "MQTT: connected" and the like; made on first use, for the window's status bar.
    QLabel* panel(QWidget* parent);
    // Broker, state, queued, dropped: asked for when the panel's tooltip is.
    QString details() const;
    const MessagePublisher* publisher() const { return publisher_.get(); }

    static QString stateName(MessagePublisher::State state);

private:
    void showState();

    const Clock& clock_;
    std::function<LinkHealth()> health_;
    PublisherFactory factory_;
    std::unique_ptr<MessagePublisher> publisher_;
    PublisherSettings settings_;
    QString settingsError_;
    ReadingDates dates_;
    qint64 sequence_ = 0;
    QTimer healthTimer_;
    QLabel* panel_ = nullptr;
};
