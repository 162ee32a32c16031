/*
 * Sends readings and link health to a message broker and shows the connection's state in a label.
 * apply() drops the present publisher and makes a new one from the factory; take() numbers the
 * readings and passes them on, while the timer and the change to Connected call publishHealth(). A
 * null publisher_ means publishing is off, and take() and publishHealth() then do nothing. stop()
 * lets the old publisher wind down on the event loop, whereas finish() waits for it within a time
 * limit.
 */
#include "acquisition/Publishing.h"

#include "core/ReadingJson.h"
#include "platform/Clock.h"

#include <QEventLoop>
#include <QLabel>

namespace {

constexpr int HealthEveryMs = 60 * 1000;
constexpr int FinishPatienceMs = 1000;

} // namespace

Publishing::Publishing(const Clock& clock, std::function<LinkHealth()> health)
    : clock_(clock), health_(std::move(health)), dates_(clock) {
    healthTimer_.setInterval(HealthEveryMs);
    healthTimer_.callOnTimeout(this, &Publishing::publishHealth);
}

Publishing::~Publishing() {
    finish();
}

// The settings are kept even when publishing stays off, so details() can still name the broker.
// Without a factory this counts as off, not as a failure, and the result is true.
bool Publishing::apply(const PublisherSettings& settings) {
    stop();
    settings_ = settings;
    settingsError_.clear();
    if (settings.brokerUrl.isEmpty() || !factory_) {
        showState();
        return true;
    }
    publisher_ = factory_();
    // Connected before start(), so that state changes made during the start reach the panel too.
    connect(publisher_.get(), &MessagePublisher::stateChanged, this,
            [this](MessagePublisher::State state) {
                showState();
                // The broker knows how the link does from the moment it has us.
                if (state == MessagePublisher::State::Connected)
                    publishHealth();
            });
    if (!publisher_->start(settings)) {
        // The error text has to be copied before reset() destroys the publisher that holds it.
        settingsError_ = publisher_->errorText();
        publisher_.reset();
        showState();
        return false;
    }
    // Numbering begins afresh with each successful start: the next reading goes out as 1.
    sequence_ = 0;
    healthTimer_.start();
    showState();
    return true;
}

void Publishing::stop() {
    healthTimer_.stop();
    if (!publisher_)
        return;
    // Cuts the connections to this object, so the old publisher's last state changes can't alter
    // the panel or send health for its successor.
    publisher_->disconnect(this);
    publisher_->stop();
    // It goes once it has stopped, or with this object.
    MessagePublisher* leaving = publisher_.release();
    if (leaving->state() == MessagePublisher::State::Stopped) {
        delete leaving;
    } else {
        // publisher_ is already null here, so a new publisher can start while this one is still
        // stopping; the parent now owns it. It is deleted with deleteLater because the slot runs
        // inside its own signal.
        leaving->setParent(this);
        connect(leaving, &MessagePublisher::stateChanged, leaving,
                [leaving](MessagePublisher::State state) {
                    if (state == MessagePublisher::State::Stopped)
                        leaving->deleteLater();
                });
    }
    showState();
}

// Waits only for the publisher still held in publisher_; one that stop() let go earlier is not
// waited for.
void Publishing::finish() {
    healthTimer_.stop();
    if (!publisher_)
        return;
    publisher_->disconnect(this);
    publisher_->stop(FinishPatienceMs);
    // The publisher may have stopped within the call above. Its signal would then be past, and the
    // loop would run until the timer ended it.
    if (publisher_->state() != MessagePublisher::State::Stopped) {
        // The publisher works on the event loop.
        QEventLoop loop;
        connect(publisher_.get(), &MessagePublisher::stateChanged, &loop,
                [&loop](MessagePublisher::State state) {
                    if (state == MessagePublisher::State::Stopped)
                        loop.quit();
                });
        // Ends the wait at 1000 + 500 = 1500 ms if Stopped never comes, which leaves the
        // publisher's own limit time to act first.
        QTimer::singleShot(FinishPatienceMs + 500, &loop, &QEventLoop::quit);
        loop.exec();
    }
    publisher_.reset();
    showState();
}

void Publishing::take(const Measurement& m) {
    if (!publisher_)
        return;
    const QDate date = dates_.dateOf(m.TimeText);
    publisher_->publish(publisher_->topic(QStringLiteral("reading")),
                        readingJson(++sequence_, date, dates_.utcOffsetAt(date, m.TimeText), m),
                        false);
}

void Publishing::publishHealth() {
    if (!publisher_)
        return;
    const QString time = clock_.timeOfDay().toString(QStringLiteral("HH:mm:ss"));
    const QDate date = dates_.dateOf(time);
    // sequence_ is the number of the last reading taken, 0 before the first, so a subscriber can
    // compare it with the readings it received. Without a health source a default LinkHealth is
    // sent.
    const QByteArray json = healthJson(date, time, dates_.utcOffsetAt(date, time), sequence_,
                                       health_ ? health_() : LinkHealth(), publisher_->queued(),
                                       publisher_->sent(), publisher_->dropped());
    publisher_->publish(publisher_->topic(QStringLiteral("health")), json, true);
}

QString Publishing::stateName(MessagePublisher::State state) {
    switch (state) {
    case MessagePublisher::State::Stopped:
        return QStringLiteral("stopped");
    case MessagePublisher::State::Connecting:
        return QStringLiteral("connecting");
    case MessagePublisher::State::Connected:
        return QStringLiteral("connected");
    case MessagePublisher::State::Waiting:
        return QStringLiteral("away, trying again");
    case MessagePublisher::State::Refused:
        return QStringLiteral("refused");
    case MessagePublisher::State::Stopping:
        return QStringLiteral("stopping");
    }
    return {};
}

QLabel* Publishing::panel(QWidget* parent) {
    // The parent counts only on the first call; later calls return the same label. showState()
    // does nothing until the label exists, so it is called here to fill in the present state.
    if (!panel_) {
        panel_ = new QLabel(parent);
        showState();
    }
    return panel_;
}

void Publishing::showState() {
    if (!panel_)
        return;
    QString text;
    if (publisher_)
        text = stateName(publisher_->state());
    else if (!settingsError_.isEmpty())
        text = QStringLiteral("settings wrong");
    else
        text = QStringLiteral("off");
    panel_->setText(QStringLiteral("MQTT: ") + text);
}

QString Publishing::details() const {
    QStringList lines;
    lines << QStringLiteral("Broker: %1").arg(settings_.brokerUrl);
    if (!publisher_) {
        lines << (settingsError_.isEmpty() ? QStringLiteral("State: off")
                                           : QStringLiteral("State: %1").arg(settingsError_));
        return lines.join(QLatin1Char('\n'));
    }
    lines << QStringLiteral("Topics: %1/...").arg(settings_.topicPrefix);
    lines << QStringLiteral("State: %1").arg(stateName(publisher_->state()));
    if (!publisher_->errorText().isEmpty())
        lines << publisher_->errorText();
    lines << QStringLiteral("Queued: %1").arg(publisher_->queued());
    lines << QStringLiteral("Dropped: %1").arg(publisher_->dropped());
    return lines.join(QLatin1Char('\n'));
}
