#pragma once

#include "platform/MessagePublisher.h"

#include <QList>

// A publisher the test drives: keeps what is published, answers start() as scripted, and moves
// between states, counts and drops only when the test says so.
class FakeMessagePublisher : public MessagePublisher {
public:
    struct Message {
        QString topic;
        QByteArray payload;
        bool retained = false;
    };

    // The next start() fails with this text; empty: it succeeds and the state is Connecting.
    void failNextStart(const QString& text) { startFailure_ = text; }
    // A state change as the broker would cause it, with its line for the user.
    void enter(State state, const QString& text = {}) {
        errorText_ = text;
        if (state == state_)
            return;
        state_ = state;
        emit stateChanged(state_);
    }
    void setCounts(quint64 queued, quint64 sent, quint64 dropped) {
        const bool firstDrop = dropped_ == 0 && dropped > 0;
        queued_ = queued;
        sent_ = sent;
        dropped_ = dropped;
        if (firstDrop)
            emit droppingStarted();
    }

    const QList<Message>& messages() const { return messages_; }
    void clearMessages() { messages_.clear(); }
    const PublisherSettings& settings() const { return settings_; }
    int starts() const { return starts_; }
    int stops() const { return stops_; }

    bool start(const PublisherSettings& settings) override {
        ++starts_;
        settings_ = settings;
        topicPrefix_ = settings.topicPrefix;
        if (!startFailure_.isEmpty()) {
            errorText_ = startFailure_;
            startFailure_.clear();
            return false;
        }
        errorText_.clear();
        queued_ = sent_ = dropped_ = 0;
        enter(State::Connecting);
        return true;
    }
    void stop(int patienceMs = 2000) override {
        Q_UNUSED(patienceMs);
        ++stops_;
        enter(State::Stopped);
    }
    void publish(const QString& topic, const QByteArray& payload, bool retained) override {
        messages_.append({topic, payload, retained});
    }

    State state() const override { return state_; }
    QString errorText() const override { return errorText_; }
    quint64 queued() const override { return queued_; }
    quint64 dropped() const override { return dropped_; }
    quint64 sent() const override { return sent_; }

private:
    QString startFailure_;
    State state_ = State::Stopped;
    QString errorText_;
    quint64 queued_ = 0;
    quint64 sent_ = 0;
    quint64 dropped_ = 0;
    PublisherSettings settings_;
    QList<Message> messages_;
    int starts_ = 0;
    int stops_ = 0;
};
