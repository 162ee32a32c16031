#pragma once

#include "tools/MeterPty.h"
#include "tools/MeterSimulator.h"

#include <chrono>
#include <csignal>

// SIGINT, SIGTERM and SIGHUP end the simulator in order (its link removed). They are blocked
// except while the server waits, so that one arriving between two waits is not missed.
class StopSignals {
public:
    static void install();
    static bool requested() { return s_signal != 0; }
    static const sigset_t* waitMask() { return &s_waitMask; }

private:
    static void handle(int signal) { s_signal = signal; }

    static volatile std::sig_atomic_t s_signal;
    static sigset_t s_waitMask;
};

// Serves the simulator on the pty until a signal, the hang-up or the reply count ends it. It
// sleeps in ppoll() until a request arrives or the next reply byte is due.
class SimServer {
public:
    // How long the end waits for the program to read the last reply: closing the master throws
    // away what the slave side has not read yet.
    static constexpr std::chrono::milliseconds drainLimit{2000};
    static constexpr std::chrono::milliseconds drainCheck{10};
    // Pause after the master reported a hang-up, so that a hang-up that persists is not polled
    // in a tight loop.
    static constexpr std::chrono::milliseconds hangupPause{100};

    SimServer(MeterSimulator& simulator, MeterPty& pty, bool verbose)
        : m_simulator(simulator), m_pty(pty), m_verbose(verbose) {}

    // The process's exit code.
    int run();

private:
    using Time = MeterSimulator::Time;

    void readRequests(Time now);
    void writeOut(QByteArray& unsent);
    void pauseAfterHangup(Time now);

    MeterSimulator& m_simulator;
    MeterPty& m_pty;
    bool m_verbose;
    Time m_readPausedUntil{-1};
    bool m_writeFailed = false;
};

// Messages on standard error, prefixed with the program's name.
void simNote(const QString& message);
