#pragma once

#include "core/PollingCycle.h"
#include "core/ReadingDates.h"
#include "core/ReadingPipeline.h"
#include "core/SerCommLink.h"
#include "core/TickPlan.h"
#include "recorder/HealthWatch.h"
#include "recorder/Messages.h"
#include "recorder/Outlet.h"
#include "recorder/RecordOptions.h"
#include "recorder/ThresholdCommand.h"
#include "recorder/Triggers.h"
#include "serial/Comm.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <vector>

class Clock;
class SerialDevice;

// The program's exit codes.
enum RecorderExit { ExitOk = 0, ExitBadOption = 2, ExitPort = 3, ExitFile = 4, ExitBroker = 5 };

// The run loop: polls the meter as TORVIK does, runs each reply through the reading pipeline,
// decides by the triggers whether it is recorded, and hands the recorded readings to the
// outlets; watches the link's health and ends the run when it is told or has recorded enough.
//
// Driven by its own timers, which sleep through the ticks with nothing to do (TickPlan), or by
// the caller's calls of tick() every 50 ms (tests, benchmarks) with a clock of the caller's.
class Recorder : public QObject, private PollingIndicators {
    Q_OBJECT

public:
    struct Services {
        SerialDevice& serial;
        const Clock& clock;
        Messages& messages;
        CommandLauncher& launcher;
    };
    enum class Driving { Timers, ByHand };
    enum class PortState { Open, Waiting, Failed };
    static constexpr int PortRetryMs = 1000;

    Recorder(const RecordOptions& options, Services services, Driving driving = Driving::Timers);
    ~Recorder() override;

    ReadingPipeline& pipeline() { return pipeline_; }
    // Not owned; each gets every recorded reading, in the order they were added.
    void addOutlet(Outlet& outlet);

    // Opens COMn. Failed: the reason has been said (exit code ExitPort). Waiting (with
    // --wait-for-port): tried again every PortRetryMs, or at each retryPort().
    PortState openPort(int comNumber);
    void retryPort();
    // Begins polling, and recording unless a trigger is to be waited for.
    void start();
    void tick();

    // The health on standard error (SIGUSR1).
    void reportHealth();
    // A status line to the outlets (--status-every).
    void sendStatus();
    // The figures of such a line, now.
    RecorderStatus statusNow();
    // Ends the run after the reading under way: the outlets are finished, the summary said,
    // and finished() emitted from the event loop.
    void end();
    // Ends the run so, with this exit code unless one is set already.
    void endWith(int exitCode);

    bool recording() const { return state_ == State::Recording; }
    bool hasEnded() const { return state_ == State::Ended; }
    int exitCode() const { return exitCode_; }
    qint64 recorded() const { return recorded_; }
    LinkHealth health() const { return cycle_.health(); }
    TSerComm& serComm() { return comm_; }

signals:
    void finished(int exitCode);

private:
    enum class State { Waiting, Recording, Ending, Ended };

    void handOver(const QByteArray& line);
    void arrival();
    void timerTick();
    void startTicking();
    void beginRecording();
    void finish();
    void watchHealth();
    QString portName(int comNumber) const;
    QString nowText() const;

    void setTransmitLamp(bool) override {}
    void setReceiveLamp(bool) override {}
    void setNotAcknowledged(bool) override {}
    void beep() override {}
    bool showsArrivals() const override { return false; }

    RecordOptions options_;
    Services services_;
    Driving driving_;
    TSerComm comm_;
    SerCommLink link_;
    PollingCycle cycle_;
    ReadingPipeline pipeline_;
    Triggers triggers_;
    ThresholdCommand command_;
    HealthWatch healthWatch_;
    TickPlan plan_;
    std::vector<Outlet*> outlets_;

    State state_ = State::Waiting;
    int exitCode_ = ExitOk;
    int comNumber_ = 0;
    bool portWaitSaid_ = false;
    QDateTime startMoment_; // of --start-at
    qint64 startedMs_ = 0;  // monotonic, when polling began
    qint64 recordingSinceMs_ = -1;
    qint64 recorded_ = 0;
    ReadingDates dates_;

    QTimer tickTimer_;
    QTimer portTimer_;
    QTimer statusTimer_;
    QTimer durationTimer_;
};
