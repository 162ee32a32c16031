// The processor time TORVIK takes while it polls the meter simulator at the default sample time
// (a reading a second), main window on screen, beside the wall time of the same run: the share
// of one core the program costs while it sits open.
//
//     build/bin/bench_polling [seconds]     (default 30)

#include "BenchSupport.h"
#include "MeterPlatform.h"

#include "acquisition/Main.h"
#include "platform/qt/Application.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv); // as the program's own main() makes it
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;

    QTemporaryDir dir;
    QProcess simulator;
    const QString ini = bench::startSimulatedMeter(simulator, dir.path());

    bench::MeterPlatform host(ini);
    TMainWindow window(host.platform, dir.path());
    window.show();

    // Settled first: the window's first paint and the first readings are no part of sitting open.
    QTimer::singleShot(3000, [] { QCoreApplication::exit(0); });
    app.exec();
    const QString before = window.AktWertLabel->text();
    const double cpuBefore = bench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(0); });
    app.exec();
    const double cpu = bench::cpuSeconds() - cpuBefore;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    simulator.terminate();
    simulator.waitForFinished();
    if (window.sampleTables().lastIndex() < seconds / 2) {
        std::fprintf(stderr, "only %d readings arrived\n", window.sampleTables().lastIndex() + 1);
        return 1;
    }

    std::printf("Polling the meter simulator for %.0f s, %d readings\n", elapsed,
                window.sampleTables().lastIndex() + 1);
    // The reference is the budget: 0.2 % of the wall time.
    bench::report("processor time vs 0.2 % of the wall time", cpu * 1000, elapsed * 2, "ms", 1.0);
    std::printf("share of one core: %.3f %%\n", cpu / elapsed * 100);
    return before.isNull() ? 1 : 0;
}
