// Drives the real reply processing headless: main window offscreen, display windows hidden, a
// real DATA.TMP and recording on to a real data file. Prints replies per second and the peak
// memory of the process at checkpoints, which must stay flat as the run grows.
//
//     build/bin/bench_processreply [replies]     (default 1000000)

#include "acquisition/Main.h"
#include "platform/fakes/FakeDialogs.h"
#include "platform/fakes/FakeSerialDevice.h"
#include "platform/fakes/FakeServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

long peakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A mix of what a meter sends: every function, ranges, overloads, temperatures.
QByteArray replyLine(int n) {
    static const char* const units[] = {"V", "mV", "mA", "kohm", "kHz", "nF", "^C"};
    switch (n % 10) {
    case 0:
        return QByteArray("DC OL V");
    case 1:
        return "TEMP " + QByteArray::number(20 + n % 50) + ".5 ^C";
    case 2:
        return "RES " + QByteArray::number(1 + n % 3) + "." + QByteArray::number(100 + n % 900) +
               " kohm";
    case 3:
        return "AC " + QByteArray::number(200 + n % 50) + ".1 V";
    default:
        return "DC " + QByteArray::number((n % 4000) / 1000.0, 'f', 3) + " " + units[n % 3];
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long replies = argc > 1 ? std::atol(argv[1]) : 1000000;

    QTemporaryDir dir;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeBeeper beeper;
    FakeHelp help;
    FakeSerialDevice serial;
    Platform platform{dialogs, clock, beeper, help, serial};
    TMainWindow window(platform, dir.path());
    window.TimerSample->stop();
    dialogs.chooseFile(dir.filePath("bench.dat"));
    window.Name_MClick();
    window.Start_MClick();

    std::printf("%10s %14s %14s\n", "replies", "replies/s", "peak KiB");
    QElapsedTimer timer;
    timer.start();
    long done = 0;
    for (long checkpoint = replies / 10; done < replies; checkpoint += replies / 10) {
        QElapsedTimer slice;
        slice.start();
        const long start = done;
        for (; done < std::min(checkpoint, replies); ++done) {
            clock.advance(1000);
            window.handOverReply(replyLine(int(done)));
            if (done % 1000 == 0)
                QCoreApplication::processEvents(); // lets the data file's grouped syncs run
        }
        const double seconds = slice.nsecsElapsed() / 1e9;
        std::printf("%10ld %14.0f %14ld\n", done, (done - start) / seconds, peakMemoryKiB());
        std::fflush(stdout);
    }
    std::printf("total %.1f s, %.0f replies/s; DATA.TMP %lld bytes, data file %lld bytes\n",
                timer.nsecsElapsed() / 1e9, replies / (timer.nsecsElapsed() / 1e9),
                QFileInfo(window.sampleStorePath()).size(),
                QFileInfo(dir.filePath("bench.dat")).size());
    return dialogs.asked().isEmpty() ? 0 : 1;
}
