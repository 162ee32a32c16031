// File Load of a recorded data file through the whole program (main window, list and graph on
// screen, the load note), beside `awk '{print $3}'` reading the same file in the same run, and
// the peak memory of a long load beside that of a short one.
//
//     build/bin/bench_fileload [lines]     (default 1000000)
//
// To profile a load: `bench_fileload --write FILE [lines]` writes the data file, and
// `bench_fileload --load FILE 1` loads it once and prints seconds, peak KiB, samples and passes.

#include "BenchSupport.h"

#include "acquisition/Main.h"
#include "core/DataFile.h"
#include "graph/FileLoad.h"
#include "graph/Graph.h"
#include "graph/Load.h"
#include "list/List.h"
#include "support/MainWindowRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// What a long recording holds: every function, ranges, overloads, temperatures among the others.
QByteArray dataLine(long n) {
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(n / 3600 % 24, 2, 10, QLatin1Char('0'))
                             .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(n % 60, 2, 10, QLatin1Char('0'));
    switch (n % 10) {
    case 0:
        return formatDataFileLine(time, "DC", "OL", "V");
    case 1:
    case 5:
        return formatDataFileLine(time, "TEMP", QString::number(20 + n % 50) + ".5", "`C");
    case 2:
        return formatDataFileLine(
            time, "RES", QStringLiteral("%1.%2").arg(1 + n % 3).arg(100 + n % 900), "kOhm");
    case 3:
        return formatDataFileLine(time, "AC", QString::number(200 + n % 50) + ".1", "V");
    case 4:
        return formatDataFileLine(time, "FR", QString::number(n % 1000 / 100.0, 'f', 2), "kHz");
    default:
        static const char* const units[] = {"V", "mV", "mA"};
        return formatDataFileLine(time, "DC", QString::number((n % 4000) / 1000.0, 'f', 3),
                                  units[n % 3]);
    }
}

QString writeDataFile(const QString& path, long lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::exit(1);
    QByteArray block;
    for (long n = 0; n < lines; ++n) {
        block += dataLine(n);
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    return path;
}

// Loads `path` `loads` times as the user would from the graph window; prints the seconds of the
// last load and the peak memory.
int loadChild(int argc, char** argv, const QString& path, int loads) {
    QApplication app(argc, argv);
    FakePlatformRig fakes; // the services outside the process and a program folder
    QTemporaryDir& dir = fakes.dir;
    FakeDialogs& dialogs = fakes.dialogs;
    TMainWindow main(fakes.platform, dir.path());
    main.TimerSample->stop();
    TListWindow list(main.sampleTables(), main.sampleStore(), dialogs);
    GraphSources sources{main.measurement(), main.sampleTables(), main.sampleStore(), dialogs};
    sources.loadingFile = [&] { return main.loadingFile(); };
    TGraphWindow graph(sources);
    TLoadWindow note(&main);
    FileLoad load(main, graph, note, dialogs);
    load.listToFirstManual = [&] { list.switchToManualAtFirst(); };
    load.listRestart = [&] { list.restartAtFirst(); };
    ReadingViews views;
    views.list = {&list, [&] { list.UpdateList(); }};
    views.graph = {&graph, [&] { graph.UpdateGraph(); }};
    main.setViews(views);
    main.show();
    list.show();
    graph.show();
    QCoreApplication::processEvents();

    // Counts the passes of the event loop during the load: the note stays painted only if the
    // window system is heard while the file is read.
    int passes = 0;
    QTimer heard;
    heard.setInterval(1);
    QObject::connect(&heard, &QTimer::timeout, [&] { ++passes; });

    double seconds = 0;
    for (int n = 0; n < loads; ++n) {
        dialogs.chooseFile(path);
        passes = 0;
        heard.start();
        QElapsedTimer timer;
        timer.start();
        load.run();
        seconds = timer.nsecsElapsed() / 1e9;
        heard.stop();
        QCoreApplication::processEvents();
    }
    if (!dialogs.asked().isEmpty())
        return 1;
    std::printf("%.6f %ld %d %d\n", seconds, bench::peakKiB(), main.sampleTables().lastIndex() + 1,
                passes);
    return 0;
}

double awkSeconds(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    QProcess awk;
    awk.setStandardOutputFile(QProcess::nullDevice());
    awk.start(QStringLiteral("awk"), {QStringLiteral("{print $3}"), path});
    awk.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && QByteArray(argv[1]) == "--load")
        return loadChild(1, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));

    if ((argc == 3 || argc == 4) && QByteArray(argv[1]) == "--write") {
        writeDataFile(QString::fromLocal8Bit(argv[2]), argc == 4 ? std::atol(argv[3]) : 1000000);
        return 0;
    }

    QCoreApplication app(argc, argv);
    const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString small = writeDataFile(dir.filePath("small.dat"), 1000);
    const QString large = writeDataFile(dir.filePath("large.dat"), lines);
    std::printf("File Load of %ld lines (%lld bytes)\n", lines, QFileInfo(large).size());

    awkSeconds(large); // the file is in the page cache for both readers
    QList<double> once = bench::runChild({"--load", large, "1"});
    double awk = awkSeconds(large);
    for (int n = 1; n < 3; ++n) {
        const QList<double> next = bench::runChild({"--load", large, "1"});
        if (next[0] < once[0])
            once = next;
        awk = std::min(awk, awkSeconds(large));
    }
    const QList<double> twice = bench::runChild({"--load", large, "2"});
    const QList<double> few = bench::runChild({"--load", small, "1"});
    if (once.value(2) != lines || few.value(2) != 1000)
        return 1;

    bench::report("load time vs awk '{print $3}'", once[0], awk, "s", 2.0);
    std::printf("event loop passes during the load: %.0f, one every %.0f ms\n", once[3],
                once[0] * 1000 / std::max(1.0, once[3]));
    bench::reportDifference("peak memory, long load vs 1,000 lines", once[1] / 1024, few[1] / 1024,
                            8);
    bench::reportDifference("  (replayed samples: memory flat)", once[1] / 1024, few[1] / 1024, 2);
    bench::reportDifference("peak memory, second long load vs 1,000", twice[1] / 1024,
                            few[1] / 1024, 8);
    return 0;
}
