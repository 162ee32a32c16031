/*
 * Runs the simulator's wait loop on the pty master and turns the stop signals into a flag which
 * that loop checks. Each turn collects the reply bytes that are due, writes what the line accepts,
 * then sleeps in ppoll() until there is input, room to write, a due time or a signal; bytes read
 * are handed back to the simulator, which decides the next due time. StopSignals::install() has to
 * run before SimServer::run(), because the wait uses the mask saved there.
 */
#include "tools/SimServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <poll.h>
#include <unistd.h>

volatile std::sig_atomic_t StopSignals::s_signal = 0;
sigset_t StopSignals::s_waitMask;

void StopSignals::install() {
    struct sigaction action {};
    action.sa_handler = &StopSignals::handle;
    sigemptyset(&action.sa_mask);
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
        sigaddset(&stops, signal);
    }
    // The previous mask is saved and, less the three signals, becomes the one ppoll() applies
    // while it sleeps. A signal that arrives while a turn is working stays pending until then.
    sigprocmask(SIG_BLOCK, &stops, &s_waitMask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigdelset(&s_waitMask, signal);
    // A reader of our standard output that went away must not end us.
    ::signal(SIGPIPE, SIG_IGN);
}

void simNote(const QString& message) {
    std::fprintf(stderr, "torvik-meter-sim: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

int SimServer::run() {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const auto now = [start] { return duration_cast<Time>(steady_clock::now() - start); };

    // Bytes taken from the simulator that the pty has not accepted yet; after a partial write the
    // rest waits here for the next turn.
    QByteArray unsent;
    std::optional<Time> drainUntil;
    for (;;) {
        if (StopSignals::requested()) {
            simNote(QStringLiteral("stopped after %1 replies").arg(m_simulator.repliesSent()));
            return 0;
        }
        const Time moment = now();
        unsent += m_simulator.takeDue(moment);
        if (!unsent.isEmpty())
            writeOut(unsent);

        const bool hangup = m_simulator.hangupDue();
        if (unsent.isEmpty() && (hangup || m_simulator.countReached())) {
            // Set once, on the first turn with nothing left to write, so that later turns do not
            // push the end further away.
            if (!drainUntil)
                drainUntil = moment + drainLimit;
            if (!m_pty.hasUnreadInput() || moment >= *drainUntil) {
                simNote(
                    hangup
                        ? QStringLiteral("hanging up after %1 replies")
                              .arg(m_simulator.repliesSent())
                        : QStringLiteral("done after %1 replies").arg(m_simulator.repliesSent()));
                m_pty.close();
                return 0;
            }
        }

        std::optional<Time> wake = m_simulator.nextDue();
        const auto wakeBy = [&wake](Time at) { wake = wake ? std::min(*wake, at) : at; };
        // The poll below does not report that the slave side has read its input, so the loop wakes
        // every drainCheck to look again.
        if (drainUntil)
            wakeBy(moment + drainCheck);
        pollfd master{m_pty.masterFd(), POLLIN, 0};
        if (!unsent.isEmpty())
            master.events |= POLLOUT;
        nfds_t watched = 1;
        // With no descriptor watched, ppoll() is a plain sleep that a signal can still interrupt.
        if (moment < m_readPausedUntil) {
            watched = 0;
            wakeBy(m_readPausedUntil);
        }
        timespec timeout{};
        if (wake) {
            // A due time already past becomes zero, as ppoll() rejects a negative timeout. Time
            // has to count nanoseconds, because the remainder goes into tv_nsec unconverted: 1.25
            // s gives 1 and 250000000.
            const Time left = std::max(*wake - moment, Time::zero());
            timeout.tv_sec = static_cast<time_t>(duration_cast<seconds>(left).count());
            timeout.tv_nsec = static_cast<long>((left % seconds(1)).count());
        }
        const int ready =
            ::ppoll(&master, watched, wake ? &timeout : nullptr, StopSignals::waitMask());
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            simNote(QStringLiteral("waiting for the line failed: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
            return 1;
        }
        if (watched == 0 || ready == 0)
            continue;
        // Input comes before the hang-up, so requests sent just before the slave closed are still
        // read.
        if (master.revents & POLLIN)
            readRequests(now());
        else if (master.revents & (POLLHUP | POLLERR))
            pauseAfterHangup(now());
    }
}

void SimServer::readRequests(Time now) {
    char buffer[256];
    const ssize_t got = ::read(m_pty.masterFd(), buffer, sizeof buffer);
    if (got > 0) {
        const QByteArray bytes(buffer, static_cast<qsizetype>(got));
        const qsizetype requests = bytes.count(MeterSimulator::requestByte);
        if (m_verbose && requests > 0)
            simNote(requests == 1 ? QStringLiteral("request")
                                  : QStringLiteral("%1 requests at once").arg(requests));
        m_simulator.receive(bytes, now);
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        pauseAfterHangup(now);
    }
}

void SimServer::writeOut(QByteArray& unsent) {
    const ssize_t written =
        ::write(m_pty.masterFd(), unsent.constData(), static_cast<size_t>(unsent.size()));
    if (written > 0) {
        unsent.remove(0, static_cast<qsizetype>(written));
        m_writeFailed = false;
        return;
    }
    if (written < 0 && (errno == EAGAIN || errno == EINTR))
        return; // the slave's input queue is full; poll() says when it has room
    // Nobody can receive these bytes; a real line would lose them just the same.
    if (!m_writeFailed)
        simNote(QStringLiteral("reply bytes lost: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Limits the note to one for a run of failures; the next write that succeeds clears the flag.
    m_writeFailed = true;
    unsent.clear();
}

void SimServer::pauseAfterHangup(Time now) {
    m_readPausedUntil = now + hangupPause;
}
