/*
 * Carries one recording from the opening of the port to the exit code. Serial notifications enter
 * through arrival() and go to the polling cycle, which passes reply lines to handOver(); there the
 * pipeline makes a measurement of the line, the triggers judge it, and the outlets receive it if
 * the run is recording. Ticks come from tickTimer_ or from the caller, depending on Driving.
 * Outlets have to be added before start(), which begins them. end() only stops the timers and
 * marks the run as ending; finish() closes up later from the event loop.
 */
#include "recorder/Recorder.h"

#include "core/CsvExport.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "recorder/OptionValues.h"
#include "recorder/ReadingFormats.h"

#include <QScopeGuard>

namespace {

QList<Triggers::Threshold> thresholdsOf(const RecordOptions& o) {
    QList<Triggers::Threshold> thresholds;
    // The test asks whether a limit was given, not what it is, so a threshold of 0 is added like
    // any other.
    const auto add = [&](Triggers::Kind kind, const std::optional<double>& limit) {
        if (limit)
            thresholds << Triggers::Threshold{kind, *limit};
    };
    add(Triggers::Kind::StartAbove, o.startAbove);
    add(Triggers::Kind::StartBelow, o.startBelow);
    add(Triggers::Kind::StopAbove, o.stopAbove);
    add(Triggers::Kind::StopBelow, o.stopBelow);
    return thresholds;
}

// Twelve significant digits hide the rounding of binary fractions, and the g format drops trailing
// zeros: 0.25 is shown as 0.25 and 1500 as 1500.
QString limitText(double value) {
    return QString::number(value, 'g', 12);
}

} // namespace

// Services holds references, so the device, clock, messages and launcher must outlive the
// recorder. The cycle is built on link_ and that on comm_, which fixes the order in which the
// class declares them.
Recorder::Recorder(const RecordOptions& options, Services services, Driving driving)
    : options_(options), services_(services), driving_(driving), comm_(services.serial),
      link_(comm_),
      cycle_(link_, *this, services.clock, [this](const QByteArray& line) { handOver(line); }),
      pipeline_(services.clock), triggers_(thresholdsOf(options), options.startAt.has_value()),
      command_(options.thresholdCommand, services.launcher), healthWatch_(services.clock),
      plan_(cycle_, services.clock), dates_(services.clock) {
    configureAsMeterPort(comm_);
    comm_.setOnNotify([this](TSerComm&, quint16) { arrival(); });
    cycle_.setSampleTicks(options_.sampleTicks);
    pipeline_.setCelsius(!options_.fahrenheit);

    // Qt's default coarse timers may stray by five percent of the interval, which would disturb
    // the pace of the ticks.
    tickTimer_.setTimerType(Qt::PreciseTimer);
    tickTimer_.setInterval(PollingCycle::TickMs);
    tickTimer_.callOnTimeout(this, &Recorder::timerTick);
    durationTimer_.setSingleShot(true);
    durationTimer_.setTimerType(Qt::PreciseTimer);
    durationTimer_.callOnTimeout(this, &Recorder::end);
    portTimer_.setInterval(PortRetryMs);
    portTimer_.callOnTimeout(this, &Recorder::retryPort);
    // This is 0 without --status-every, and a running timer of 0 would fire on each pass of the
    // event loop; start() therefore leaves it stopped in that case.
    statusTimer_.setInterval(options_.statusEverySeconds * 1000);
    statusTimer_.callOnTimeout(this, &Recorder::sendStatus);
}

Recorder::~Recorder() {
    comm_.Close();
}

// Only the pointer is kept, and the callback refers back to this recorder, so the outlet must stay
// alive until the run is over and must not call onGone after the recorder is gone.
void Recorder::addOutlet(Outlet& outlet) {
    outlets_.push_back(&outlet);
    outlet.onGone = [this] { end(); };
}

QString Recorder::portName(int comNumber) const {
    const QString device = services_.serial.devicePathFor(comNumber);
    const QString com = QStringLiteral("COM%1").arg(comNumber);
    return device.isEmpty() ? com : QStringLiteral("%1 (%2)").arg(com, device);
}

QString Recorder::nowText() const {
    return services_.clock.timeOfDay().toString(QStringLiteral("HH:mm:ss"));
}

Recorder::PortState Recorder::openPort(int comNumber) {
    comNumber_ = comNumber;
    // TComPort counts from 0, so COM1 is 0 and COM12 is 11.
    comm_.setComPort(static_cast<TSerComm::TComPort>(comNumber - 1));
    try {
        comm_.Open();
    } catch (const Exception& e) {
        comm_.Close();
        // The Interface dialog's reason, on one line.
        const QString reason = e.message().split(QLatin1Char('\n')).join(QStringLiteral(" "));
        if (!options_.waitForPort) {
            services_.messages.say(
                QStringLiteral("cannot open %1: %2").arg(portName(comNumber), reason));
            exitCode_ = ExitPort;
            return PortState::Failed;
        }
        // Retries come every second while the port is missing; the flag keeps them from repeating
        // the message.
        if (!portWaitSaid_)
            services_.messages.say(
                QStringLiteral("waiting for %1: %2").arg(portName(comNumber), reason));
        portWaitSaid_ = true;
        if (driving_ == Driving::Timers && !portTimer_.isActive())
            portTimer_.start();
        return PortState::Waiting;
    }
    portTimer_.stop();
    if (portWaitSaid_)
        services_.messages.say(QStringLiteral("%1 %2 is open").arg(nowText(), portName(comNumber)));
    return PortState::Open;
}

// start() may have run while the port was still closed, so polling and ticking are begun here once
// it opens.
void Recorder::retryPort() {
    if (comm_.Opened() || state_ == State::Ending || state_ == State::Ended)
        return;
    if (openPort(comNumber_) == PortState::Open) {
        cycle_.start();
        startTicking();
    }
}

// Does nothing while the port is closed, which lets start() call it during a wait and leave the
// rest to retryPort().
void Recorder::startTicking() {
    if (driving_ == Driving::Timers && comm_.Opened() && !tickTimer_.isActive())
        tickTimer_.start(plan_.afterTick());
}

void Recorder::start() {
    startedMs_ = services_.clock.monotonicMs();
    for (Outlet* outlet : outlets_)
        outlet->begin();
    if (options_.startAt) {
        startMoment_ = nextOccurrence(
            QDateTime(services_.clock.today(), services_.clock.timeOfDay()), *options_.startAt);
        if (!options_.quiet)
            services_.messages.say(
                QStringLiteral("recording from %1 on")
                    .arg(startMoment_.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    if (!triggers_.waitsToStart())
        beginRecording();
    cycle_.start();
    startTicking();
    if (driving_ == Driving::Timers && options_.statusEverySeconds > 0)
        statusTimer_.start();
}

void Recorder::beginRecording() {
    state_ = State::Recording;
    // The duration counts from here and not from start(), so time spent waiting for a trigger does
    // not use it up.
    recordingSinceMs_ = services_.clock.monotonicMs();
    if (driving_ == Driving::Timers && options_.durationMs > 0)
        durationTimer_.start(std::chrono::milliseconds(options_.durationMs));
    if (triggers_.waitsToStart() && !options_.quiet)
        services_.messages.say(QStringLiteral("%1 recording begins").arg(nowText()));
}

void Recorder::tick() {
    if (state_ == State::Ending || state_ == State::Ended)
        return;
    // Covers driving by hand, where durationTimer_ is not started. The start stays at -1 until
    // recording begins; with 90s and a start at 5000, the first tick at 95000 or later ends the
    // run.
    if (recordingSinceMs_ >= 0 && options_.durationMs > 0 &&
        services_.clock.monotonicMs() - recordingSinceMs_ >= options_.durationMs) {
        end();
        return;
    }
    cycle_.tick();
    watchHealth();
}

void Recorder::timerTick() {
    plan_.beforeTick();
    tick();
    if (!tickTimer_.isActive())
        return; // ended
    const qint64 interval = plan_.afterTick();
    // Setting the interval of an active QTimer restarts it, so an unchanged one is left alone to
    // keep its rhythm.
    if (tickTimer_.interval() != interval)
        tickTimer_.setInterval(int(interval));
}

void Recorder::arrival() {
    if (driving_ == Driving::ByHand) {
        cycle_.receive();
        return;
    }
    plan_.beforeArrival();
    cycle_.receive();
    const qint64 interval = plan_.afterArrival();
    // A negative interval means that the running timer stays as it is; otherwise the wait begins
    // anew from this arrival.
    if (interval >= 0 && tickTimer_.isActive())
        tickTimer_.start(int(interval));
}

void Recorder::watchHealth() {
    for (const QString& message :
         healthWatch_.update(cycle_.health(), pipeline_.measurement().TimeText))
        services_.messages.say(message);
}

void Recorder::handOver(const QByteArray& line) {
    if (state_ == State::Ending || state_ == State::Ended)
        return;
    // Runs on each way out below, including the return for a reading that is not recorded.
    const auto watch = qScopeGuard([this] { watchHealth(); });
    const bool wasRecording = state_ == State::Recording;
    // Set from the state before this reply, because the triggers need its value first. The reading
    // that starts the recording thus passes with the pipeline's recording off, and
    // pipelineWroteLine tells the outlets so.
    pipeline_.setRecording(wasRecording && pipeline_.dataFile().isOpen());
    const ReadingOutcome outcome =
        pipeline_.takeReply(QLatin1String(line.constData(), line.size()));
    const Measurement& m = pipeline_.measurement();

    const bool timeReached =
        !options_.startAt ||
        QDateTime(services_.clock.today(), services_.clock.timeOfDay()) >= startMoment_;
    const Triggers::Verdict verdict = triggers_.judge(numericValue(m), timeReached, wasRecording);
    for (const Triggers::Crossing& crossing : verdict.crossings) {
        QString error;
        if (!command_.run(crossing, m, error))
            services_.messages.say(QStringLiteral("%1 cannot run %2 for %3 %4: %5")
                                       .arg(nowText(), options_.thresholdCommand.first(),
                                            Triggers::name(crossing.kind),
                                            limitText(crossing.limit), error));
    }
    // Comes before the state is tested, so the reading that meets the start condition is itself
    // recorded.
    if (verdict.start)
        beginRecording();
    if (state_ != State::Recording)
        return;

    RecordedReading reading;
    reading.sequence = ++recorded_;
    reading.date = dates_.dateOf(m.TimeText);
    reading.utcOffsetSeconds = dates_.utcOffsetAt(reading.date, m.TimeText);
    // Refers to the measurement of this reply, so an outlet that needs it after take() must keep a
    // copy.
    reading.measurement = &m;
    reading.pipelineWroteLine = pipeline_.recording();
    reading.outcome = outcome;
    for (Outlet* outlet : outlets_)
        outlet->take(reading);

    // Checked after the outlets have the reading, so the one that ends the run is included: with
    // --samples 3 the third is handed out and then ends it.
    if (verdict.stop || (options_.samples > 0 && recorded_ >= options_.samples))
        end();
}

void Recorder::reportHealth() {
    services_.messages.say(QStringLiteral("%1 %2 readings recorded; %3")
                               .arg(nowText())
                               .arg(recorded_)
                               .arg(cycle_.health().summary()));
}

void Recorder::sendStatus() {
    const RecorderStatus status = statusNow();
    for (Outlet* outlet : outlets_)
        outlet->status(status);
}

RecorderStatus Recorder::statusNow() {
    RecorderStatus status;
    status.timeText = nowText();
    status.date =
        runStartDate(services_.clock.today(), services_.clock.timeOfDay(), status.timeText);
    status.utcOffsetSeconds = dates_.utcOffsetAt(status.date, status.timeText);
    status.readings = recorded_;
    status.health = cycle_.health();
    return status;
}

void Recorder::end() {
    if (state_ == State::Ending || state_ == State::Ended)
        return;
    // Set before anything else so that further calls return at once and finish() is queued a
    // single time; replies and ticks still arriving are ignored from here on.
    state_ = State::Ending;
    tickTimer_.stop();
    portTimer_.stop();
    statusTimer_.stop();
    durationTimer_.stop();
    // Not from inside the outlet or the notification that asked for it.
    QMetaObject::invokeMethod(this, &Recorder::finish, Qt::QueuedConnection);
}

void Recorder::endWith(int exitCode) {
    // The first failure decides: a run ending with ExitBroker keeps it even if an outlet fails to
    // finish afterwards.
    if (exitCode_ == ExitOk)
        exitCode_ = exitCode;
    end();
}

void Recorder::finish() {
    comm_.Close();
    bool written = true;
    for (Outlet* outlet : outlets_)
        written = outlet->finish() && written;
    if (!written && exitCode_ == ExitOk)
        exitCode_ = ExitFile;
    if (!options_.quiet) {
        // If recording never began, the span is measured from the start of polling.
        const qint64 since = recordingSinceMs_ >= 0 ? recordingSinceMs_ : startedMs_;
        services_.messages.say(QStringLiteral("%1 readings recorded in %2")
                                   .arg(recorded_)
                                   .arg(spanText(services_.clock.monotonicMs() - since)));
        services_.messages.say(QStringLiteral("link: ") + cycle_.health().summary());
        for (const Outlet* outlet : outlets_) {
            if (outlet->dropped() > 0)
                services_.messages.say(QStringLiteral("%1: %2 readings dropped")
                                           .arg(outlet->name())
                                           .arg(outlet->dropped()));
        }
    }
    // Set before the signal, so that a slot connected directly already sees hasEnded() as true.
    state_ = State::Ended;
    emit finished(exitCode_);
}
