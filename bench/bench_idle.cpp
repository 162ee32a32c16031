// The processor time the whole program takes while it sits open with all five windows on screen
// (main, digital, analog, list, graph), polling the meter simulator at the default sample time (a
// reading a second), beside a budget of 0.1 % of the wall time of the same run; and the times a
// second it wakes up (the voluntary context switches of the process). Beside it, for the record,
// the least a widgets program does for the same polling: one label and the two lamps on the same
// simulator, with the same waits of the terminal, run before and after the program (the better
// of the two).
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
#include <QLabel>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "ui/Pictures.h"

#include <functional>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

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

// What sitting open for a while took.
struct Run {
    double user = 0;
    double system = 0;
    long wakeUps = 0;
    double elapsed = 0;
    int readings = 0;
};

// Runs the event loop for `seconds` after it settled: the first paints and the first readings
// are no part of sitting open.
Run sitOpen(int seconds, const std::function<int()>& readingsSoFar) {
    QTimer::singleShot(3000, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    const int firstReading = readingsSoFar();
    const Usage before = usage();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    const Usage after = usage();
    return {after.user - before.user, after.system - before.system, after.wakeUps - before.wakeUps,
            wall.nsecsElapsed() / 1e9, readingsSoFar() - firstReading};
}

// The reference: a window with the reading's label and the two lamps, a request a second, the
// lamps switched where the reply passes its first and third character, and the terminal asked to
// hold arrivals back until then and then until the carriage return, as the program's port does.
int referenceChild(int argc, char** argv, const QString& link, int seconds) {
    QApplication app(argc, argv);
    const int port = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios raw{};
    if (port < 0 || tcgetattr(port, &raw) != 0)
        return 1;
    cfmakeraw(&raw);
    raw.c_cc[VTIME] = 0;
    int waiting = -1;
    const auto waitFor = [&](int characters) { // 0: the carriage return
        if (characters == waiting)
            return;
        termios line = raw;
        if (characters == 0) {
            line.c_lflag |= ICANON;
            for (const int special : {VEOF, VERASE, VKILL})
                line.c_cc[special] = _POSIX_VDISABLE;
            line.c_cc[VEOL] = '\r';
        } else {
            line.c_cc[VMIN] = cc_t(characters);
        }
        tcsetattr(port, TCSANOW, &line);
        waiting = characters;
    };

    QWidget window;
    window.resize(420, 380);
    QLabel reading(&window);
    reading.setGeometry(10, 10, 200, 40);
    using Pictures::Picture;
    const auto lamp = [&](Picture which, int x) {
        auto* label = new QLabel(&window);
        label->setGeometry(x, 60, 15, 15);
        label->setPixmap(Pictures::picture(which, QSize(15, 15)));
        return label;
    };
    QLabel* txOff = lamp(Picture::TxDOff, 20);
    QLabel* txOn = lamp(Picture::TxDOn, 20);
    QLabel* rxOff = lamp(Picture::RxDOff, 58);
    QLabel* rxOn = lamp(Picture::RxDOn, 58);
    txOn->hide();
    rxOn->hide();
    window.show();

    QByteArray reply;
    int readings = 0;
    QTimer request;
    request.setInterval(1000);
    QObject::connect(&request, &QTimer::timeout, [&] {
        waitFor(1);
        char stale[64];
        while (::read(port, stale, sizeof stale) > 0) {
        }
        reply.clear();
        txOn->show();
        txOff->hide();
        if (::write(port, "M", 1) != 1)
            QCoreApplication::exit(1);
    });
    QSocketNotifier arrival(port, QSocketNotifier::Read);
    QObject::connect(&arrival, &QSocketNotifier::activated, [&] {
        char bytes[64];
        const ssize_t n = ::read(port, bytes, sizeof bytes);
        if (n <= 0)
            return;
        const qsizetype before = reply.size();
        reply.append(bytes, n);
        const qsizetype cr = reply.indexOf('\r');
        if (before == 0) {
            txOn->hide();
            txOff->show();
        }
        if (before < 3 && reply.size() >= 3 && cr < 0) {
            rxOn->show();
            rxOff->hide();
        }
        if (cr < 0) {
            waitFor(reply.size() < 3 ? int(3 - reply.size()) : 0);
            return;
        }
        rxOn->hide();
        rxOff->show();
        reading.setText(QString::fromLatin1(reply.constData(), cr));
        ++readings;
        waitFor(1);
    });
    request.start();

    const Run run = sitOpen(seconds, [&] { return readings; });
    ::close(port);
    std::printf("%.9f %.9f %ld %d\n", run.user + run.system, run.elapsed, run.wakeUps,
                run.readings);
    return 0;
}

Run runProgram(const QString& ini, const QString& folder, int seconds) {
    bench::MeterPlatform host(ini);
    Program program(
        host.platform, FileLocations::inFolder(folder),
        [](const Program::PrinterSource&) { return std::make_unique<FakePrintService>(); });
    program.show();
    program.MainWindow.DigitalButtonClick();
    program.MainWindow.AnalogButtonClick();
    program.MainWindow.ListButtonClick();
    program.MainWindow.GraphButtonClick();

    return sitOpen(seconds, [&] { return int(program.MainWindow.sampleTables().lastIndex()); });
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && QByteArray(argv[1]) == "--reference")
        return referenceChild(1, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    Application app(argc, argv); // as the program's own main() makes it
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;

    QTemporaryDir dir;
    QProcess simulator;
    const QString ini = bench::startSimulatedMeter(simulator, dir.path());
    const QStringList referenceRun = {"--reference", bench::simulatedMeterLink(dir.path()),
                                      QString::number(seconds)};
    QList<double> reference = bench::runChild(referenceRun);
    const Run run = runProgram(ini, dir.path(), seconds);
    const QList<double> again = bench::runChild(referenceRun);
    if (again.value(0) < reference.value(0))
        reference = again;
    simulator.terminate();
    simulator.waitForFinished();
    if (run.readings < seconds / 2 || reference.value(3) < seconds / 2) {
        std::fprintf(stderr, "only %d readings arrived (the reference: %.0f)\n", run.readings,
                     reference.value(3));
        return 1;
    }

    const double cpu = run.user + run.system;
    std::printf("All five windows open, polling the meter simulator for %.0f s, %d readings\n",
                run.elapsed, run.readings);
    std::printf("wake-ups: %.1f a second, %.1f a reading\n", run.wakeUps / run.elapsed,
                double(run.wakeUps) / run.readings);
    std::printf("processor time: user %.1f ms, system %.1f ms\n", run.user * 1000,
                run.system * 1000);
    // The reference is the budget: 0.1 % of the wall time.
    bench::report("processor time vs 0.1 % of the wall time", cpu * 1000, run.elapsed, "ms", 1.0);
    std::printf("share of one core: %.3f %%\n", cpu / run.elapsed * 100);
    // For the record: how much of that the polling and its lamps take in any widgets program.
    const double referenceShare = reference.value(0) / reference.value(1);
    std::printf("one label and the lamps on the same polling: %.3f %% of a core, %.1f wake-ups a "
                "second; the program %.2f times that\n",
                referenceShare * 100, reference.value(2) / reference.value(1),
                cpu / run.elapsed / referenceShare);
    return 0;
}
