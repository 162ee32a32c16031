#pragma once

#include "platform/MessagePublisher.h"

#include <QTimer>

#include <deque>
#include <map>

class QSocketNotifier;
struct mosquitto;

// The publisher on libmosquitto, driven from the Qt event loop of the thread that made it: the
// broker's socket on socket notifiers, pings and keepalive on a timer, attempts after a delay of
// 1 s doubling to 30 s. Every library call and callback happens on that thread, so the queue
// needs no lock. A name is looked up (getaddrinfo) on that thread when an attempt starts.
class MosquittoPublisher : public MessagePublisher {
    Q_OBJECT

public:
    static constexpr int FirstDelayMs = 1000;
    static constexpr int LongestDelayMs = 30000;
    // Messages handed to the library and not yet acknowledged, at most.
    static constexpr int InFlightBound = 100;

    explicit MosquittoPublisher(QObject* parent = nullptr);
    ~MosquittoPublisher() override;

    bool start(const PublisherSettings& settings) override;
    void stop(int patienceMs = 2000) override;
    void publish(const QString& topic, const QByteArray& payload, bool retained) override;

    State state() const override { return state_; }
    QString errorText() const override { return errorText_; }
    quint64 queued() const override;
    quint64 dropped() const override { return dropped_; }
    quint64 sent() const override { return sent_; }

private:
    struct Message {
        QByteArray topic;
        QByteArray payload;
        bool retained = false;
        quint64 order = 0; // when it was handed to the library
    };

    static void connected(mosquitto*, void* self, int rc);
    static void disconnected(mosquitto*, void* self, int rc);
    static void acknowledged(mosquitto*, void* self, int mid);

    bool fail(const QString& text);
    void attempt();
    void afterCall(int rc);
    void watchSocket();
    void dropSocketWatch();
    void handleEvents();
    void lost(const QString& why);
    void pump();
    bool hand(Message message);
    void finishStop();
    void setState(State state);
    void destroy();

    PublisherSettings settings_;
    QByteArray host_;
    int port_ = 0;
    mosquitto* mosq_ = nullptr;
    State state_ = State::Stopped;
    QString errorText_;
    bool everConnected_ = false;
    bool session_ = false; // an attempt or a connection is under way on the library's socket
    bool linkUp_ = false;  // the broker accepted the connection
    bool disconnectAsked_ = false;
    bool dropSaid_ = false;

    std::deque<Message> waiting_;            // in order, not yet handed to the library
    std::map<QByteArray, Message> retained_; // the latest retained message of each topic waiting
    std::map<int, Message> inFlight_;        // by message id, until acknowledged
    QString lastTopic_;
    QByteArray lastTopicBytes_;
    int queueBound_ = 0;
    int inFlightBound_ = InFlightBound;
    quint64 dropped_ = 0;
    quint64 sent_ = 0;

    // What the callbacks saw, handled once the library call returns.
    int connackCode_ = -1;
    bool disconnectSeen_ = false;
    int disconnectCode_ = 0;

    int socket_ = -1;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QTimer miscTimer_;
    QTimer retryTimer_;
    QTimer connectTimer_; // an attempt that takes too long is given up
    QTimer stopTimer_;    // a stop's patience
    int delayMs_ = FirstDelayMs;
    // The message mosquitto_publish is sending, whose QoS 0 callback may come before it returns.
    bool handing_ = false;
    int handingMid_ = 0;
    bool handedAcknowledged_ = false;
    quint64 handedCount_ = 0;
};
