#pragma once

#include "tools/FaultOptions.h"
#include "tools/LineNoise.h"
#include "tools/LinePacer.h"
#include "tools/ReplySource.h"

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The meter's side of the polling protocol, without any device: every request byte "M" asks for
// exactly one reply line ending in a carriage return; other bytes are ignored. Replies go out one
// after another at the line's pace. Times are durations since any fixed start, given by the caller.
class MeterSimulator {
public:
    using Time = std::chrono::nanoseconds;
    static constexpr char requestByte = 'M';
    static constexpr char replyEnd = '\r';

    MeterSimulator(std::unique_ptr<ReplySource> source, const FaultOptions& faults,
                   std::uint32_t noiseSeed, LinePacer pacer = LinePacer());

    // Bytes that arrived from the program at `now`.
    void receive(const QByteArray& bytes, Time now);
    // When the next reply byte is due, if one is under way.
    std::optional<Time> nextDue() const;
    // The reply bytes whose time has come by `now`, in order.
    QByteArray takeDue(Time now);

    std::int64_t requestsReceived() const { return m_requestsReceived; }
    std::int64_t repliesSent() const { return m_repliesSent; }
    // The replies before the hang-up, or the number asked for, have all gone out.
    bool hangupDue() const;
    bool countReached() const;

    // Called with each reply (without its carriage return) as its first byte is scheduled.
    void setReplyObserver(std::function<void(const QByteArray&)> observer) {
        m_observer = std::move(observer);
    }

private:
    struct Transmission {
        QByteArray bytes; // the reply with its carriage return
        qsizetype sent = 0;
        Time start; // when its first bit goes onto the line
    };

    bool mayAccept() const;
    void startReply(Time start);

    std::unique_ptr<ReplySource> m_source;
    FaultOptions m_faults;
    LineNoise m_noise;
    LinePacer m_pacer;
    std::optional<Transmission> m_current;
    std::int64_t m_pending = 0; // requests accepted, waiting for the line
    std::int64_t m_requestsReceived = 0;
    std::int64_t m_requestsAccepted = 0;
    std::int64_t m_repliesSent = 0;
    std::function<void(const QByteArray&)> m_observer;
};
