#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>

// Runs the built simulator for a test of the whole program: starts it with the given options,
// waits for the device path it prints, and ends it when the object goes. The simulator's
// messages go to the test's standard error.
class SimulatorProcess {
public:
    explicit SimulatorProcess(QStringList arguments = {});
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;
    ~SimulatorProcess();

    // $TORVIK_BIN_DIR/torvik-meter-sim; without the variable, the bin folder of the build that
    // holds the running test program.
    static QString programPath();

    // Starts the simulator and waits, at most `timeout`, for its device path. False with
    // errorString() set if it does not start, ends early or prints no path in time.
    bool start(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
    QString devicePath() const { return m_devicePath; }
    QString errorString() const { return m_error; }

    // Sends SIGTERM and waits for the end; true if it ended within the time.
    bool stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    bool waitForExit(std::chrono::milliseconds timeout);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    qint64 processId() const { return m_process.processId(); }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    QProcess& process() { return m_process; }

private:
    QStringList m_arguments;
    QProcess m_process;
    QString m_devicePath;
    QString m_error;
};
