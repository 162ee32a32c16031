// Start-up to the main window on screen: TORVIK as it ships (offscreen, in a program folder of
// its own with no TORVIK.INI, so no port) beside a minimal Qt Widgets program that shows a window
// (startup_minimal.cpp). Both are ended by the generic plugin torvikquit (quitwhenshown.cpp) once
// their first window is painted, so each figure is the whole run of the process: start-up, first
// paint and the end. The best of the runs counts, the two taking turns.
//
//     build/bin/bench_startup [runs [program]]     (default 10 runs of the TORVIK beside it)
//
// Each run's processor time is shown too: on a loaded machine it varies less than the wall time.

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

namespace {

struct Run {
    double wall = -1; // seconds from the start to the end, -1 when it failed or never ended
    double cpu = 0;   // seconds of processor time
};

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Run run(const QString& program, const QString& folder) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(TORVIK_BENCH_PLUGINS));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("torvikquit"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return {seconds, childrenCpuSeconds() - cpuBefore};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QDir bin(QCoreApplication::applicationDirPath());

    QTemporaryDir folder;
    const QString torvik = folder.filePath(QStringLiteral("TORVIK"));
    const QString built =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : bin.filePath(QStringLiteral("TORVIK"));
    if (!QFile::copy(built, torvik)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(built));
        return 1;
    }
    const QString minimal = bin.filePath(QStringLiteral("bench-minimal-window"));

    Run best{1e9, 1e9};
    Run reference{1e9, 1e9};
    for (int n = 0; n < runs + 1; ++n) {
        const Run program = run(torvik, folder.path());
        const Run window = run(minimal, folder.path());
        if (program.wall < 0 || window.wall < 0) {
            std::fprintf(stderr, "%s did not show its window and end\n",
                         program.wall < 0 ? "TORVIK" : "the minimal program");
            return 1;
        }
        if (n == 0)
            continue; // the page cache warmed for both
        best = {std::min(best.wall, program.wall), std::min(best.cpu, program.cpu)};
        reference = {std::min(reference.wall, window.wall), std::min(reference.cpu, window.cpu)};
    }
    std::printf("Start-up to the first window painted, best of %d runs each\n", runs);
    std::printf("processor time: TORVIK %.1f ms, the minimal window %.1f ms (%.2f times)\n",
                best.cpu * 1000, reference.cpu * 1000, best.cpu / reference.cpu);
    bench::report("TORVIK vs a minimal Qt Widgets window", best.wall * 1000, reference.wall * 1000,
                  "ms", 2.0);
    return 0;
}
