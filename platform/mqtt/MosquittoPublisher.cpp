/*
 * Sends messages to an MQTT broker through libmosquitto, driven by the Qt event loop: socket
 * notifiers and timers call the library, and afterCall() then acts on what the call brought. The
 * library's callbacks mostly note what happened; handleEvents() changes the state once the library
 * has returned. A message waits in waiting_, or in retained_ with one entry a topic, goes through
 * hand() into inFlight_, and leaves that when acknowledged. lost() ends a broken connection and
 * arms the retry, while stop() empties the queues before it disconnects.
 */
#include "platform/mqtt/MosquittoPublisher.h"

#include "platform/BrokerAddress.h"
#include "platform/BrokerCredentials.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// MOSQ_ERR_ERRNO puts the real reason in errno, which later calls may overwrite, so the caller
// saves it right after the failing call and passes it in.
QString libraryError(int rc, int savedErrno) {
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// The static local makes the library's global set-up run once, however many publishers are
// started.
void initialiseLibrary() {
    static const bool done = [] {
        mosquitto_lib_init();
        return true;
    }();
    Q_UNUSED(done);
}

// A retained message for the status topic.
const QByteArray Online = QByteArrayLiteral("online");
const QByteArray Offline = QByteArrayLiteral("offline");

} // namespace

MosquittoPublisher::MosquittoPublisher(QObject* parent) : MessagePublisher(parent) {
    miscTimer_.setInterval(1000);
    // Keep-alive pings are due even when the socket is silent and no notifier fires, so a timer
    // has to run this part of the library.
    connect(&miscTimer_, &QTimer::timeout, this, [this] {
        if (mosq_)
            afterCall(mosquitto_loop_misc(mosq_));
    });
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &MosquittoPublisher::attempt);
    connectTimer_.setSingleShot(true);
    // Covers a broker that takes the connection but never answers it; handleEvents() stops the
    // timer when the acceptance comes.
    connect(&connectTimer_, &QTimer::timeout, this, [this] {
        lost(QStringLiteral("no answer within %1 s").arg(connectTimer_.interval() / 1000));
    });
    stopTimer_.setSingleShot(true);
    // Runs out up to twice in a stop: the first time it asks for the disconnect and arms itself
    // for one more second, the second time it gives up waiting. The timer is armed before
    // afterCall(), which may finish the stop and must find it running to stop it.
    connect(&stopTimer_, &QTimer::timeout, this, [this] {
        if (!disconnectAsked_ && mosq_) {
            // What is still queued is dropped; "offline" was handed first and goes before the
            // disconnect. The broker gets a last second to take them.
            disconnectAsked_ = true;
            mosquitto_disconnect(mosq_);
            stopTimer_.start(1000);
            afterCall(MOSQ_ERR_SUCCESS);
        } else {
            finishStop();
        }
    });
}

// Does not wait for queued messages; stop() is the way to give them time.
MosquittoPublisher::~MosquittoPublisher() {
    destroy();
}

// Messages in flight count too, so a stop waits for their acknowledgement and not just for their
// handing over.
quint64 MosquittoPublisher::queued() const {
    return quint64(waiting_.size() + retained_.size() + inFlight_.size());
}

// Returns false so that start() can leave with the error text set and the half-made client
// destroyed in one statement.
bool MosquittoPublisher::fail(const QString& text) {
    errorText_ = text;
    destroy();
    setState(State::Stopped);
    return false;
}

// Drops any earlier client with its queues and counters, then checks the settings before making a
// new client. True says nothing about the broker having answered: that shows later through
// stateChanged.
bool MosquittoPublisher::start(const PublisherSettings& settings) {
    destroy();
    waiting_.clear();
    retained_.clear();
    inFlight_.clear();
    dropped_ = 0;
    sent_ = 0;
    everConnected_ = false;
    dropSaid_ = false;
    errorText_.clear();
    settings_ = settings;
    topicPrefix_ = settings.topicPrefix;

    QString error;
    const std::optional<BrokerAddress> address = BrokerAddress::parse(settings.brokerUrl, &error);
    if (!address)
        return fail(error);
    // hand() and lost() know only these two levels: with 0 this class puts unsent messages back
    // itself, with 1 the library keeps them.
    if (settings.qos != 0 && settings.qos != 1)
        return fail(QStringLiteral("QoS %1: give 0 or 1").arg(settings.qos));
    // + and # are wildcards for subscribers, and MQTT forbids them in the topic of a published
    // message.
    if (settings.topicPrefix.isEmpty() || settings.topicPrefix.contains(QLatin1Char('+')) ||
        settings.topicPrefix.contains(QLatin1Char('#')))
        return fail(QStringLiteral("\"%1\": a topic prefix is not empty and has no + or #")
                        .arg(settings.topicPrefix));
    std::optional<BrokerCredentials> credentials;
    if (!settings.credentialsFile.isEmpty()) {
        // A named file that cannot be read ends the start; the environment is used only when no
        // file is named.
        const CredentialsFromFile read = BrokerCredentials::readFile(settings.credentialsFile);
        if (!read.credentials)
            return fail(read.error);
        credentials = read.credentials;
    } else {
        credentials = BrokerCredentials::fromEnvironment();
    }
    if (!settings.caFile.isEmpty() && !QFileInfo(settings.caFile).isReadable())
        return fail(QStringLiteral("%1: cannot read the certificates").arg(settings.caFile));

    initialiseLibrary();
    const QByteArray clientId = settings.clientId.toUtf8();
    // A null id makes the library invent one, which it allows only with the clean session asked
    // for here. The last argument comes back to the callbacks as `self`.
    mosq_ = mosquitto_new(clientId.isEmpty() ? nullptr : clientId.constData(), true, this);
    if (!mosq_)
        return fail(QStringLiteral("cannot make a broker client: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
    mosquitto_connect_callback_set(mosq_, &MosquittoPublisher::connected);
    mosquitto_disconnect_callback_set(mosq_, &MosquittoPublisher::disconnected);
    mosquitto_publish_callback_set(mosq_, &MosquittoPublisher::acknowledged);
    // The publisher bounds what is in flight itself.
    mosquitto_max_inflight_messages_set(mosq_, 0);

    // Each step below runs only if those before it succeeded, so rc still holds the first failure
    // at the end.
    int rc = MOSQ_ERR_SUCCESS;
    // The will has to be set before connecting. The broker publishes it by itself when the
    // connection breaks without a disconnect, and so replaces the retained "online".
    if (settings.announceStatus) {
        const QByteArray statusTopic = topic(QStringLiteral("status")).toUtf8();
        rc = mosquitto_will_set(mosq_, statusTopic.constData(), int(Offline.size()),
                                Offline.constData(), settings.qos, true);
    }
    if (rc == MOSQ_ERR_SUCCESS && credentials) {
        const QByteArray user = credentials->user.toUtf8();
        const QByteArray password = credentials->password.toUtf8();
        rc = mosquitto_username_pw_set(mosq_, user.constData(),
                                       password.isEmpty() ? nullptr : password.constData());
    }
    if (rc == MOSQ_ERR_SUCCESS && address->tls) {
        if (settings.caFile.isEmpty()) {
            // With no file named, the system's own certificates decide which brokers are accepted.
            rc = mosquitto_int_option(mosq_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        } else {
            const QByteArray caFile = QFile::encodeName(settings.caFile);
            rc = mosquitto_tls_set(mosq_, caFile.constData(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    if (rc != MOSQ_ERR_SUCCESS)
        return fail(QStringLiteral("%1: %2").arg(settings.brokerUrl, libraryError(rc, errno)));

    host_ = address->host.toUtf8();
    port_ = address->port;
    queueBound_ = std::max(1, settings.queueBound);
    // Kept within the queue bound, since publish() counts messages in flight against that bound as
    // well.
    inFlightBound_ = std::min(InFlightBound, queueBound_);
    const int keepAlive = std::max(1, settings.keepAliveSeconds);
    // Twice per keep-alive period at least, once a second at most: a keep-alive of 1 s gives 500
    // ms, one of 2 s or more gives 1000 ms.
    miscTimer_.setInterval(std::min(1000, keepAlive * 500));
    // Twice the keep-alive, held between 5 and 20 s: 1 s gives 5, 8 s gives 16, 60 s gives 20.
    connectTimer_.setInterval(std::max(5, std::min(keepAlive * 2, 20)) * 1000);
    delayMs_ = FirstDelayMs;
    attempt();
    return true;
}

void MosquittoPublisher::attempt() {
    if (!mosq_ || state_ == State::Refused)
        return;
    setState(State::Connecting);
    // -1 stands for no answer yet. Marks left by the previous connection would otherwise be taken
    // by handleEvents() for events of this one.
    connackCode_ = -1;
    disconnectSeen_ = false;
    disconnectAsked_ = false;
    // Closes what is left of an earlier connection; the library sends the QoS 1 messages that
    // were not acknowledged on it again once connected.
    const int rc = mosquitto_connect_async(mosq_, host_.constData(), port_,
                                           std::max(1, settings_.keepAliveSeconds));
    const int savedErrno = errno;
    if (rc != MOSQ_ERR_SUCCESS) {
        lost(libraryError(rc, savedErrno));
        return;
    }
    // session_ holds from here on, while the broker has yet to answer; linkUp_ follows only when
    // it accepts, and only then are messages handed over.
    session_ = true;
    connectTimer_.start();
    miscTimer_.start();
    watchSocket();
}

// Called after each round of library work, because the library may have opened another socket or
// have new output. Notifiers for an old descriptor are dropped and a new pair is made.
void MosquittoPublisher::watchSocket() {
    const int fd = mosq_ && session_ ? mosquitto_socket(mosq_) : -1;
    if (fd != socket_)
        dropSocketWatch();
    if (fd < 0)
        return;
    if (!readNotifier_) {
        socket_ = fd;
        readNotifier_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        connect(readNotifier_, &QSocketNotifier::activated, this,
                [this] { afterCall(mosquitto_loop_read(mosq_, 1)); });
        writeNotifier_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Write, this);
        connect(writeNotifier_, &QSocketNotifier::activated, this,
                [this] { afterCall(mosquitto_loop_write(mosq_, 1)); });
    }
    // A socket is writable nearly all the time, so a write notifier left on with nothing to send
    // would fire without pause.
    writeNotifier_->setEnabled(mosquitto_want_write(mosq_));
}

void MosquittoPublisher::dropSocketWatch() {
    // Not deleted at once: this may run in their own activation.
    for (QSocketNotifier* notifier : {readNotifier_, writeNotifier_}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    // Cleared at once although the objects live until the event loop deletes them, so
    // watchSocket() can make a new pair straight away.
    readNotifier_ = nullptr;
    writeNotifier_ = nullptr;
    socket_ = -1;
}

// Only notes the answer. Acting on it can end in destroy(), which must not free the client while
// the library is still inside a call on it.
void MosquittoPublisher::connected(mosquitto*, void* self, int rc) {
    static_cast<MosquittoPublisher*>(self)->connackCode_ = rc;
}

void MosquittoPublisher::disconnected(mosquitto*, void* self, int rc) {
    auto* publisher = static_cast<MosquittoPublisher*>(self);
    publisher->disconnectSeen_ = true;
    publisher->disconnectCode_ = rc;
}

// Runs when a QoS 0 message has been written or a QoS 1 message confirmed by the broker. It can
// come while mosquitto_publish is still running, before hand() has entered the message in
// inFlight_; handing_ and handingMid_ recognise that case.
void MosquittoPublisher::acknowledged(mosquitto*, void* self, int mid) {
    auto* publisher = static_cast<MosquittoPublisher*>(self);
    if (publisher->handing_ && mid == publisher->handingMid_) {
        // QoS 0, written before mosquitto_publish returned.
        publisher->handedAcknowledged_ = true;
        return;
    }
    const auto found = publisher->inFlight_.find(mid);
    if (found == publisher->inFlight_.end())
        return;
    publisher->inFlight_.erase(found);
    ++publisher->sent_;
}

// Follows each call that may have moved data or raised events. Events are handled first, as a
// refusal tells more than the bare result code. handleEvents() can end the connection or even
// destroy the client, so the later steps test session_ or linkUp_ again.
void MosquittoPublisher::afterCall(int rc) {
    const int savedErrno = errno;
    handleEvents();
    if (session_ && rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN) {
        lost(libraryError(rc, savedErrno));
        return;
    }
    // The library can close its socket without returning an error; a negative descriptor shows it.
    if (session_ && mosq_ && mosquitto_socket(mosq_) < 0) {
        lost(QStringLiteral("the connection closed"));
        return;
    }
    if (linkUp_) {
        pump();
        handleEvents();
    }
    // The disconnect waits until nothing is queued or unacknowledged, and is asked for once; its
    // callback then leads to finishStop().
    if (state_ == State::Stopping && linkUp_ && !disconnectAsked_ && queued() == 0) {
        disconnectAsked_ = true;
        mosquitto_disconnect(mosq_);
        handleEvents();
    }
    if (session_)
        watchSocket();
}

void MosquittoPublisher::handleEvents() {
    if (connackCode_ >= 0) {
        const int code = connackCode_;
        // Reset before acting, so that a second handleEvents() in the same round does not handle
        // the answer again.
        connackCode_ = -1;
        if (code == 0) {
            connectTimer_.stop();
            linkUp_ = true;
            everConnected_ = true;
            // Back to the short delay only once the broker has accepted: one that is reachable but
            // turns the client away still faces growing pauses.
            delayMs_ = FirstDelayMs;
            errorText_.clear();
            // During a stop "online" would overwrite the "offline" in retained_, which keeps one
            // message a topic.
            if (state_ != State::Stopping) {
                if (settings_.announceStatus) {
                    const QByteArray statusTopic = topic(QStringLiteral("status")).toUtf8();
                    retained_[statusTopic] = {statusTopic, Online, true};
                }
                setState(State::Connected);
            }
        } else if (code == 4 || code == 5 || code == 2) {
            // The same name, password or client id would be refused again, so these codes end in
            // Refused with no retry armed.
            errorText_ =
                code == 4 ? QStringLiteral("the broker refused the user name or password")
                : code == 5
                    ? QStringLiteral(
                          "the broker refused: not authorised (check the user name and password)")
                    : QStringLiteral("the broker refused the client id");
            session_ = false;
            linkUp_ = false;
            connectTimer_.stop();
            miscTimer_.stop();
            retryTimer_.stop();
            dropSocketWatch();
            setState(State::Refused);
            return;
        } else {
            // Other codes, such as 3 for a server that is unavailable, may pass with time, so they
            // take the usual retry.
            lost(QStringLiteral("the broker refused the connection: %1")
                     .arg(QString::fromUtf8(mosquitto_connack_string(code))));
            return;
        }
    }
    if (disconnectSeen_) {
        disconnectSeen_ = false;
        if (state_ == State::Stopping && disconnectAsked_) {
            finishStop();
            return;
        }
        // session_ is already false if the loss was dealt with elsewhere; a second lost() would
        // double the delay once more.
        if (session_)
            lost(libraryError(disconnectCode_, 0));
    }
}

// The single way out of a broken or failed connection: it stops the watching, saves what can be
// saved, and then either completes a stop under way or arms the next attempt.
void MosquittoPublisher::lost(const QString& why) {
    const bool wasUp = linkUp_;
    session_ = false;
    linkUp_ = false;
    connectTimer_.stop();
    miscTimer_.stop();
    dropSocketWatch();
    // QoS 0 messages the library had not written yet go back to the front, in order; QoS 1 ones
    // it keeps and sends again itself.
    if (settings_.qos == 0) {
        std::vector<std::pair<quint64, Message>> back;
        for (auto& [mid, message] : inFlight_) {
            Q_UNUSED(mid);
            back.emplace_back(message.order, message);
        }
        inFlight_.clear();
        // Highest order first, because each push_front goes ahead of the one before: 5, 7, 6 is
        // sorted to 7, 6, 5 and ends up as 5, 6, 7 at the front of the queue.
        std::sort(back.begin(), back.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& [order, message] : back) {
            Q_UNUSED(order);
            // emplace leaves an existing entry alone, so a newer value for the same topic, queued
            // meanwhile or put back just before, is not replaced by an older one.
            if (message.retained)
                retained_.emplace(message.topic, message);
            else
                waiting_.push_front(message);
        }
    }
    if (state_ == State::Stopping) {
        finishStop();
        return;
    }
    if (!mosq_ || state_ == State::Refused || state_ == State::Stopped)
        return;
    errorText_ =
        wasUp ? QStringLiteral("lost the broker: %1").arg(why)
              : QStringLiteral("cannot reach the broker at %1: %2").arg(settings_.brokerUrl, why);
    setState(State::Waiting);
    // The delay is used first and doubled afterwards, up to LongestDelayMs, so the first retry
    // comes after FirstDelayMs.
    retryTimer_.start(delayMs_);
    delayMs_ = std::min(delayMs_ * 2, LongestDelayMs);
}

// Retained messages go first and are not held to the in-flight bound. Each message leaves its
// queue before hand() is called, since hand() may put it back; it then clears linkUp_, which ends
// the loops.
void MosquittoPublisher::pump() {
    while (!retained_.empty() && linkUp_) {
        const Message message = retained_.begin()->second;
        retained_.erase(retained_.begin());
        hand(message);
    }
    while (!waiting_.empty() && linkUp_ && int(inFlight_.size()) < inFlightBound_) {
        const Message message = std::move(waiting_.front());
        waiting_.pop_front();
        hand(message);
    }
}

bool MosquittoPublisher::hand(Message message) {
    // A running number of its own, by which lost() restores the sending order; inFlight_ is keyed
    // by the library's message ids, which wrap around.
    message.order = ++handedCount_;
    handing_ = true;
    handedAcknowledged_ = false;
    handingMid_ = 0;
    const int rc = mosquitto_publish(mosq_, &handingMid_, message.topic.constData(),
                                     int(message.payload.size()), message.payload.constData(),
                                     settings_.qos, message.retained);
    handing_ = false;
    // Already acknowledged inside the call, so it is counted here and never enters inFlight_,
    // where no later callback would remove it.
    if (handedAcknowledged_) {
        ++sent_;
        return true;
    }
    if (handingMid_ == 0) {
        // Refused before it got an id (a payload too large, a bad topic): it can never go.
        ++dropped_;
        errorText_ = QString::fromUtf8(mosquitto_strerror(rc));
        return false;
    }
    // With QoS 1 the library keeps a message that has an id even if sending failed, and sends it
    // after reconnecting; queueing it here too would send it twice.
    if (rc == MOSQ_ERR_SUCCESS || settings_.qos == 1) {
        inFlight_.emplace(handingMid_, std::move(message));
        return true;
    }
    // QoS 0 the library did not take: back to the front.
    if (message.retained)
        retained_.emplace(message.topic, std::move(message));
    else
        waiting_.push_front(std::move(message));
    linkUp_ = false; // the next afterCall finds out why
    return false;
}

// While connecting or waiting for a retry, messages are queued for later; once stopped, stopping
// or refused they are counted as dropped. A retained message replaces the unsent one for its topic
// and is outside the queue bound.
void MosquittoPublisher::publish(const QString& topic, const QByteArray& payload, bool retained) {
    if (state_ == State::Stopped || state_ == State::Refused || state_ == State::Stopping) {
        ++dropped_;
        return;
    }
    // Readings go to one topic: its bytes are shared, not made again for each.
    if (topic != lastTopic_) {
        lastTopic_ = topic;
        lastTopicBytes_ = topic.toUtf8();
    }
    Message message{lastTopicBytes_, payload, retained};
    if (retained) {
        retained_[message.topic] = std::move(message);
    } else {
        waiting_.push_back(std::move(message));
        // With a bound of 100, 40 in flight and 60 waiting, one more makes 101 and the oldest
        // waiting message goes. If the messages in flight alone fill the bound, the new one is
        // itself the oldest waiting and is dropped.
        if (waiting_.size() + inFlight_.size() > size_t(queueBound_)) {
            waiting_.pop_front();
            ++dropped_;
            if (!dropSaid_) {
                dropSaid_ = true;
                emit droppingStarted();
            }
        }
    }
    if (linkUp_)
        afterCall(MOSQ_ERR_SUCCESS);
}

// Returns at once when the link is up, and the stop goes on in the event loop for patienceMs and
// up to a second more. Without a link nothing could be delivered, so it finishes on the spot.
void MosquittoPublisher::stop(int patienceMs) {
    if (state_ == State::Stopped || state_ == State::Stopping)
        return;
    if (!linkUp_) {
        finishStop();
        return;
    }
    // An orderly disconnect makes the broker discard the will, so "offline" has to be sent as a
    // message of its own.
    if (settings_.announceStatus) {
        const QByteArray statusTopic = topic(QStringLiteral("status")).toUtf8();
        retained_[statusTopic] = {statusTopic, Offline, true};
    }
    // Set before afterCall(), which disconnects only in this state; from here publish() takes no
    // new messages either.
    setState(State::Stopping);
    stopTimer_.start(std::max(0, patienceMs));
    afterCall(MOSQ_ERR_SUCCESS);
}

void MosquittoPublisher::finishStop() {
    // What never reached the broker is lost now.
    dropped_ += quint64(waiting_.size() + inFlight_.size());
    waiting_.clear();
    inFlight_.clear();
    retained_.clear();
    destroy();
    // Announced last, so that whoever hears of it finds the client gone and the queues empty.
    setState(State::Stopped);
}

// May be called at any time and more than once. The notifiers go before the library closes the
// socket, so that none watches a closed descriptor. The message queues are left to the caller.
void MosquittoPublisher::destroy() {
    dropSocketWatch();
    miscTimer_.stop();
    retryTimer_.stop();
    connectTimer_.stop();
    stopTimer_.stop();
    session_ = false;
    linkUp_ = false;
    if (mosq_) {
        mosquitto_destroy(mosq_);
        mosq_ = nullptr;
    }
}

void MosquittoPublisher::setState(State state) {
    if (state == state_)
        return;
    // Stored before the signal, so a slot that calls back into the publisher meets the new state.
    state_ = state;
    emit stateChanged(state_);
}
