// The processor time the whole program takes while it sits open with all five windows on screen
// (main, digital, analog, list, graph), polling the meter simulator at the default sample time (a
// reading a second), beside a budget of 0.1 % of the wall time of the same run; and the times a
// second it wakes up (the voluntary context switches of the process).
//
//     build/bin/bench_idle [seconds]     (default 30)

#include "BenchSupport.h"
#include "MeterPlatform.h"

#include "app/Program.h"
#include "platform/FileLocations.h"
#include "platform/qt/Application.h"
#include "support/FakePrintService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace {

struct Usage {
    double user = 0;
    double system = 0;
    long wakeUps = 0; // the times the process went to sleep and was woken
};

Usage usage() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return {double(r.ru_utime.tv_sec) + double(r.ru_utime.tv_usec) / 1e6,
            double(r.ru_stime.tv_sec) + double(r.ru_stime.tv_usec) / 1e6, r.ru_nvcsw};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv); // as the program's own main() makes it
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;

    QTemporaryDir dir;
    QProcess simulator;
    const QString ini = bench::startSimulatedMeter(simulator, dir.path());

    bench::MeterPlatform host(ini);
    Program program(
        host.platform, FileLocations::inFolder(dir.path()),
        [](const Program::PrinterSource&) { return std::make_unique<FakePrintService>(); });
    program.show();
    program.MainWindow.DigitalButtonClick();
    program.MainWindow.AnalogButtonClick();
    program.MainWindow.ListButtonClick();
    program.MainWindow.GraphButtonClick();

    // Settled first: the first paints and the first readings are no part of sitting open.
    QTimer::singleShot(3000, [] { QCoreApplication::exit(0); });
    app.exec();
    const qint32 firstIndex = program.MainWindow.sampleTables().lastIndex();
    const Usage before = usage();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(0); });
    app.exec();
    const Usage after = usage();
    const double user = after.user - before.user;
    const double system = after.system - before.system;
    const double cpu = user + system;
    const long woke = after.wakeUps - before.wakeUps;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const qint32 readings = program.MainWindow.sampleTables().lastIndex() - firstIndex;
    simulator.terminate();
    simulator.waitForFinished();
    if (readings < seconds / 2) {
        std::fprintf(stderr, "only %d readings arrived\n", readings);
        return 1;
    }

    std::printf("All five windows open, polling the meter simulator for %.0f s, %d readings\n",
                elapsed, readings);
    std::printf("wake-ups: %.1f a second, %.1f a reading\n", woke / elapsed,
                double(woke) / readings);
    std::printf("processor time: user %.1f ms, system %.1f ms\n", user * 1000, system * 1000);
    // The reference is the budget: 0.1 % of the wall time.
    bench::report("processor time vs 0.1 % of the wall time", cpu * 1000, elapsed, "ms", 1.0);
    std::printf("share of one core: %.3f %%\n", cpu / elapsed * 100);
    return 0;
}
