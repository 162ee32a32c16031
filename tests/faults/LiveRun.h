#pragma once

#include "tools/SimulatorProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

// A program folder for whole programs over the meter simulator: TORVIK.INI points COM1 at the
// simulator's link, the simulator plays replies that name their place in the run ("DC 1.000 V",
// "DC 1.001 V", ...), and TORVIK is copied in, since it keeps its files beside itself.
struct LiveRun {
    QTemporaryDir dir;
    std::unique_ptr<QProcess> simulator;
    QByteArray simulatorLog;

    QString file(const QString& name) const { return dir.filePath(name); }

    bool prepare() {
        QFile script(file("replies.txt"));
        if (!dir.isValid() || !script.open(QIODevice::WriteOnly))
            return false;
        for (int i = 0; i < 1000; ++i)
            script.write(QStringLiteral("DC %1 V\n").arg(1 + i / 1000.0, 0, 'f', 3).toLatin1());
        script.close();
        QFile ini(file("TORVIK.INI"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(
            QStringLiteral("[Ports]\nCOM1=%1\n[DEFAULT]\nComPort=1\n").arg(file("meter")).toUtf8());
        ini.close();
        return QFile::copy(qEnvironmentVariable("TORVIK_BIN_DIR") + "/TORVIK", file("TORVIK"));
    }

    bool startSimulator() {
        simulator = std::make_unique<QProcess>();
        simulator->start(SimulatorProcess::programPath(),
                         {"--script", file("replies.txt"), "--link", file("meter"), "--verbose"});
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(file("meter")) && !deadline.hasExpired())
            simulator->waitForReadyRead(100);
        return QFileInfo::exists(file("meter"));
    }

    // The replies of the simulator's log so far, without their carriage return. A reply is logged
    // as it starts on the line.
    QStringList answered() {
        simulatorLog += simulator->readAllStandardError();
        QStringList replies;
        for (const QByteArray& line : simulatorLog.split('\n')) {
            const int at = line.indexOf("reply ");
            if (at >= 0)
                replies << QString::fromLatin1(line.mid(at + 6))
                               .remove("\\x0d")
                               .remove(0, 3)
                               .chopped(2);
        }
        return replies;
    }

    // Ends the simulator and returns every reply it sent.
    QStringList stopSimulator() {
        simulator->terminate();
        simulator->waitForFinished(5000);
        return answered();
    }
};

inline QByteArray fileContents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The value texts of a data file's lines, in order; a line that is not whole shows as broken.
inline QStringList recordedValues(const QByteArray& contents) {
    static const QRegularExpression line("^\\d\\d:\\d\\d:\\d\\d      DC   (\\d\\.\\d\\d\\d) V\\r$");
    QStringList values;
    if (contents.isEmpty())
        return values;
    if (!contents.endsWith("\r\n"))
        return {QStringLiteral("(no line end at the end of the file)")};
    const QList<QByteArray> lines = contents.chopped(1).split('\n');
    for (const QByteArray& text : lines) {
        const QRegularExpressionMatch match = line.match(QString::fromLatin1(text));
        values << (match.hasMatch() ? match.captured(1) : "(broken) " + QString::fromLatin1(text));
    }
    return values;
}

// What /proc says a process does with a signal: the set named by `field` ("SigCgt:" caught,
// "SigIgn:" ignored) holds it.
inline bool signalIn(qint64 pid, const char* field, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return (line.mid(int(qstrlen(field))).trimmed().toULongLong(nullptr, 16) >>
                    (signal - 1)) &
                   1;
    }
    return false;
}
