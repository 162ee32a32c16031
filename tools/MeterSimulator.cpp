/*
 * Queues requests and plays the replies out byte by byte against the caller's clock. receive()
 * adds accepted requests to m_pending; startReply() takes one off, fetches its text and makes it
 * m_current. takeDue() releases the bytes whose time has come and, after the last one, starts the
 * next pending reply.
 */
#include "tools/MeterSimulator.h"

MeterSimulator::MeterSimulator(std::unique_ptr<ReplySource> source, const FaultOptions& faults,
                               std::uint32_t noiseSeed, LinePacer pacer)
    : m_source(std::move(source)), m_faults(faults), m_noise(faults.noisePercent, noiseSeed),
      m_pacer(pacer) {}

void MeterSimulator::receive(const QByteArray& bytes, Time now) {
    for (const char byte : bytes) {
        if (byte != requestByte)
            continue;
        ++m_requestsReceived;
        if (!mayAccept())
            continue;
        ++m_requestsAccepted;
        ++m_pending;
    }
    if (!m_current && m_pending > 0)
        startReply(now + m_faults.slow);
}

std::optional<MeterSimulator::Time> MeterSimulator::nextDue() const {
    if (!m_current)
        return std::nullopt;
    // Counted from the reply's start, so rounding does not add up: at 1200 baud the third byte is
    // due at exactly 25 ms.
    return m_current->start + m_pacer.transmitTime(m_current->sent + 1);
}

QByteArray MeterSimulator::takeDue(Time now) {
    QByteArray due;
    while (m_current) {
        // Also dates the start of the next reply, so a late call catches up instead of slowing the
        // line.
        const Time byteTime = *nextDue();
        if (byteTime > now)
            break;
        due.append(m_current->bytes[m_current->sent++]);
        if (m_current->sent < m_current->bytes.size())
            continue;
        ++m_repliesSent;
        m_current.reset();
        // A request that came while the line was busy is answered once it is free.
        if (m_pending > 0)
            startReply(byteTime + m_faults.slow);
    }
    return due;
}

bool MeterSimulator::hangupDue() const {
    return m_faults.hangupAfter >= 0 && m_repliesSent >= m_faults.hangupAfter;
}

bool MeterSimulator::countReached() const {
    return m_faults.count >= 0 && m_repliesSent >= m_faults.count;
}

bool MeterSimulator::mayAccept() const {
    if (m_faults.silent)
        return false;
    // Limits are held against accepted requests, not sent replies, so queued requests cannot
    // overshoot them. A negative limit is off; with 5 and 2 set, the third request is refused.
    for (const int limit : {m_faults.silentAfter, m_faults.hangupAfter, m_faults.count}) {
        if (limit >= 0 && m_requestsAccepted >= limit)
            return false;
    }
    return true;
}

void MeterSimulator::startReply(Time start) {
    --m_pending;
    const QByteArray reply = m_noise.apply(m_source->next());
    if (m_observer)
        m_observer(reply);
    m_current = Transmission{reply + replyEnd, 0, start};
}
