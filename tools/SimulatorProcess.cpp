/*
 * Drives the simulator as a child process through QProcess. start() launches it and blocks until
 * its first output line, which has to be an absolute path, and stop() or the destructor ends it
 * again. Failures of start() are left as text in m_error.
 */
#include "tools/SimulatorProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

SimulatorProcess::SimulatorProcess(QStringList arguments) : m_arguments(std::move(arguments)) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SimulatorProcess::~SimulatorProcess() {
    if (!isRunning())
        return;
    // SIGTERM comes first, so that the simulator can end in order and remove its link; it is
    // killed only if it is still there after two seconds.
    if (!stop(std::chrono::milliseconds(2000))) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString SimulatorProcess::programPath() {
    QString folder = qEnvironmentVariable("TORVIK_BIN_DIR");
    if (folder.isEmpty())
        folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../bin"));
    return QDir(folder).filePath(QStringLiteral("torvik-meter-sim"));
}

bool SimulatorProcess::start(std::chrono::milliseconds timeout) {
    m_devicePath.clear();
    m_error.clear();
    // One deadline covers both the launch and the wait for the line: if starting takes 3 s of 10,
    // 7 s remain for the path.
    const QDeadlineTimer deadline(timeout);
    const QString program = programPath();
    m_process.start(program, m_arguments);
    if (!m_process.waitForStarted(static_cast<int>(deadline.remainingTime()))) {
        m_error = QStringLiteral("cannot start %1: %2").arg(program, m_process.errorString());
        return false;
    }
    // Output can arrive in pieces, so the wait repeats until a whole line is there.
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() ||
            !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            // The wait also fails when the process ends, so its state tells an early exit from a
            // timeout.
            if (!isRunning()) {
                m_error =
                    QStringLiteral("the simulator ended with code %1 before naming its device")
                        .arg(m_process.exitCode());
            } else {
                m_error = QStringLiteral("the simulator named no device within %1 ms")
                              .arg(timeout.count());
            }
            return false;
        }
    }
    m_devicePath = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    if (!m_devicePath.startsWith(QLatin1Char('/'))) {
        m_error =
            QStringLiteral("the simulator's first line is no device path: %1").arg(m_devicePath);
        m_devicePath.clear();
        return false;
    }
    return true;
}

bool SimulatorProcess::stop(std::chrono::milliseconds timeout) {
    if (!isRunning())
        return true;
    m_process.terminate();
    return waitForExit(timeout);
}

bool SimulatorProcess::waitForExit(std::chrono::milliseconds timeout) {
    if (!isRunning())
        return true;
    return m_process.waitForFinished(static_cast<int>(timeout.count()));
}
