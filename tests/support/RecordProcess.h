#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <signal.h>

// The built torvik-record, run by a test: its output collected, its standard error searched
// while it runs, signals sent to it.
class RecordProcess {
public:
    explicit RecordProcess(QStringList arguments, QString program = programPath())
        : arguments_(std::move(arguments)), program_(std::move(program)) {}
    RecordProcess(const RecordProcess&) = delete;
    RecordProcess& operator=(const RecordProcess&) = delete;
    ~RecordProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // $TORVIK_BIN_DIR/torvik-record; without the variable, beside the tests' bin folder.
    static QString programPath() {
        QString folder = qEnvironmentVariable("TORVIK_BIN_DIR");
        if (folder.isEmpty())
            folder = QDir(QCoreApplication::applicationDirPath()).filePath("../../bin");
        return QDir(folder).filePath("torvik-record");
    }

    // Runs in the child before the program: signals ignored at its start, say.
    void setBeforeStart(std::function<void()> modifier) {
        process.setChildProcessModifier(std::move(modifier));
    }

    bool start() {
        process.start(program_, arguments_);
        return process.waitForStarted(10000);
    }
    // Waits for the end and collects the rest of the output; false when it did not end in time.
    bool finish(int ms = 20000) {
        const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(ms);
        collect();
        return ended;
    }
    bool run(int ms = 20000) { return start() && finish(ms); }
    void signal(int sig) { ::kill(pid_t(process.processId()), sig); }

    // Polls, at most `ms`, until `done` holds for what was collected so far.
    bool waitFor(const std::function<bool()>& done, int ms = 15000) {
        const QDeadlineTimer deadline(ms);
        for (;;) {
            collect();
            if (done())
                return true;
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return done();
            process.waitForReadyRead(50);
        }
    }
    bool waitForError(const QString& part, int ms = 15000) {
        return waitFor([&] { return QString::fromLocal8Bit(err).contains(part); }, ms);
    }
    bool waitForLines(int count, int ms = 15000) {
        return waitFor([&] { return out.count('\n') >= count; }, ms);
    }

    int exitCode() const {
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString errorText() const { return QString::fromLocal8Bit(err); }
    QList<QByteArray> outLines() const {
        QList<QByteArray> lines = out.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    QProcess process;
    QByteArray out;
    QByteArray err;

private:
    void collect() {
        if (process.isReadable())
            out += process.readAllStandardOutput();
        err += process.readAllStandardError();
    }

    QStringList arguments_;
    QString program_;
};

// A script of replies for the meter simulator, one a line.
inline QString writeScript(const QString& path, const QList<QByteArray>& replies) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(replies.join('\n') + '\n');
    return path;
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
