/*
 * Hands each reading to the publisher as JSON and publishes the link's health beside it. The
 * publisher's state changes drive what the user is told, with awaySaid_ keeping repeated attempts
 * from repeating the message. open() sets the topic that take() uses, so it has to succeed first.
 * finish() stops the timer, then may run an event loop of its own until the publisher has stopped.
 */
#include "recorder/MqttOutlet.h"

#include "recorder/ReadingFormats.h"

#include <QEventLoop>

MqttOutlet::MqttOutlet(MessagePublisher& publisher, PublisherSettings settings, Messages& messages,
                       std::function<RecorderStatus()> statusNow,
                       std::chrono::milliseconds healthEvery,
                       std::chrono::milliseconds patienceAtEnd)
    : publisher_(publisher), settings_(std::move(settings)), messages_(messages),
      statusNow_(std::move(statusNow)), patienceAtEnd_(patienceAtEnd) {
    healthTimer_.setInterval(healthEvery);
    connect(&healthTimer_, &QTimer::timeout, this, &MqttOutlet::publishHealth);
    // Connected here, before open() starts the publisher, so that a state change during start() is
    // not missed.
    connect(&publisher_, &MessagePublisher::stateChanged, this, &MqttOutlet::stateChanged);
    connect(&publisher_, &MessagePublisher::droppingStarted, this, [this] {
        messages_.say(QStringLiteral("%1: more than %2 readings wait for the broker: the oldest "
                                     "are dropped, and counted in %3")
                          .arg(settings_.brokerUrl)
                          .arg(settings_.queueBound)
                          .arg(publisher_.topic(QStringLiteral("health"))));
    });
}

bool MqttOutlet::open() {
    if (!publisher_.start(settings_)) {
        messages_.say(publisher_.errorText());
        return false;
    }
    // Kept, so that take() need not ask for the topic with each reading.
    readingTopic_ = publisher_.topic(QStringLiteral("reading"));
    healthTimer_.start();
    return true;
}

void MqttOutlet::stateChanged(MessagePublisher::State state) {
    using State = MessagePublisher::State;
    switch (state) {
    case State::Connected:
        // A first connection with no failure before it is not announced; only one that follows a
        // Waiting message is.
        if (awaySaid_)
            messages_.say(QStringLiteral("%1: connected").arg(settings_.brokerUrl));
        awaySaid_ = false;
        wasConnected_ = true;
        // Sent at once, so that the broker's health message is fresh without waiting for the next
        // timer tick.
        publishHealth();
        break;
    case State::Waiting:
        // Once while it has never been reached, and once for each loss after that.
        if (!awaySaid_)
            messages_.say(QStringLiteral("%1; readings wait for it (up to %2) and it is tried "
                                         "again")
                              .arg(publisher_.errorText())
                              .arg(settings_.queueBound));
        // Stays set until Connected, so going round through Connecting and Waiting again says
        // nothing more.
        awaySaid_ = true;
        break;
    case State::Refused:
        messages_.say(QStringLiteral("%1: %2").arg(settings_.brokerUrl, publisher_.errorText()));
        if (onRefused)
            onRefused();
        break;
    case State::Stopped:
    case State::Connecting:
    case State::Stopping:
        break;
    }
}

void MqttOutlet::take(const RecordedReading& reading) {
    QByteArray line = jsonLine(reading);
    // jsonLine() ends its text with a line feed for line streams; a broker message has its own
    // bounds and goes without it.
    if (line.endsWith('\n'))
        line.chop(1);
    publisher_.publish(readingTopic_, line, false);
}

void MqttOutlet::publishHealth() {
    // Without a source for the status there is no health message, neither from the timer nor on
    // connection nor at the end.
    if (!statusNow_)
        return;
    publisher_.publish(
        publisher_.topic(QStringLiteral("health")),
        healthPayload(statusNow_(), publisher_.queued(), publisher_.sent(), publisher_.dropped()),
        true);
}

bool MqttOutlet::finish() {
    healthTimer_.stop();
    using State = MessagePublisher::State;
    // The timer is off by now, so this is the last health message, and it has to be handed over
    // before stop().
    if (publisher_.state() == State::Connected)
        publishHealth();
    publisher_.stop(int(patienceAtEnd_.count()));
    // The publisher may already be stopped when stop() returns. Waiting then would miss the signal
    // and last until the timer below ends it.
    if (publisher_.state() != State::Stopped) {
        // The publisher runs on the event loop; it stops within its patience and a second.
        QEventLoop loop;
        connect(&publisher_, &MessagePublisher::stateChanged, &loop, [&loop](State state) {
            if (state == State::Stopped)
                loop.quit();
        });
        // Ends the wait even if Stopped never comes: after 4 s with the default patience of 2 s.
        // The loop is the context of both connections, so neither outlives it.
        QTimer::singleShot(patienceAtEnd_ + std::chrono::seconds(2), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QByteArray MqttOutlet::healthPayload(const RecorderStatus& status, quint64 queued, quint64 sent,
                                     quint64 dropped) {
    return healthJson(status.date, status.timeText, status.utcOffsetSeconds, status.readings,
                      status.health, queued, sent, dropped);
}
