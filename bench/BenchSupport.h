#pragma once

// What the benchmarks share: the peak memory of the process, runs of the benchmark itself in a
// fresh process (peak memory only ever grows, so every size needs a process of its own), and the
// line that sets a figure beside its reference.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace bench {

inline long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs this program again with `arguments` and returns the numbers it printed on its last line.
inline QList<double> runChild(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed\n", qPrintable(arguments.join(' ')));
        std::exit(1);
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    QList<double> numbers;
    for (const QByteArray& field : lines.last().simplified().split(' '))
        numbers << field.toDouble();
    return numbers;
}

// The run of `runs` whose first number is the smallest: the machine is shared, and the quietest
// run is the one that shows what the code costs.
inline QList<double> runChildBest(const QStringList& arguments, int runs = 3) {
    QList<double> best = runChild(arguments);
    for (int n = 1; n < runs; ++n) {
        const QList<double> next = runChild(arguments);
        if (next.value(0) < best.value(0))
            best = next;
    }
    return best;
}

// "what  figure unit  reference unit  ratio  (limit)": the ratio is figure / reference.
inline void report(const char* what, double figure, double reference, const char* unit,
                   double limit) {
    const double ratio = figure / reference;
    std::printf("%-44s %12.3f %-4s vs %12.3f %-4s ratio %6.3f (limit %.2f) %s\n", what, figure,
                unit, reference, unit, ratio, limit, ratio <= limit ? "ok" : "OVER");
    std::fflush(stdout);
}

// "what  figure  reference  difference  (limit)": for memory, where the bound is a difference.
inline void reportDifference(const char* what, double figureMiB, double referenceMiB,
                             double limitMiB) {
    const double difference = figureMiB - referenceMiB;
    std::printf("%-44s %12.1f MiB  vs %12.1f MiB  diff %+6.1f MiB (limit %g) %s\n", what, figureMiB,
                referenceMiB, difference, limitMiB, difference <= limitMiB ? "ok" : "OVER");
    std::fflush(stdout);
}

// Where the meter simulator's pseudo-terminal is in `folder`.
inline QString simulatedMeterLink(const QString& folder) {
    return QDir(folder).filePath("meter.pty");
}

// The meter simulator on a pseudo-terminal in `folder`, and a TORVIK.INI there whose COM1 is
// that terminal; the settings file's path. Ends the benchmark when the simulator does not start.
inline QString startSimulatedMeter(QProcess& simulator, const QString& folder) {
    const QString link = simulatedMeterLink(folder);
    simulator.setStandardOutputFile(QProcess::nullDevice());
    simulator.start(QDir(QCoreApplication::applicationDirPath()).filePath("torvik-meter-sim"),
                    {"--link", link});
    for (int n = 0; n < 100 && !QFileInfo::exists(link); ++n)
        QThread::msleep(50);
    const QString ini = QDir(folder).filePath("TORVIK.INI");
    QFile iniFile(ini);
    if (!QFileInfo::exists(link) || !iniFile.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "the meter simulator did not start\n");
        std::exit(1);
    }
    iniFile.write("[Ports]\nCOM1=" + QFile::encodeName(link) + "\n[DEFAULT]\nComPort=1\n");
    return ini;
}

} // namespace bench
