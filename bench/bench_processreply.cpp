// Drives the real reply processing headless (main window offscreen, display windows hidden, a
// real DATA.TMP, recording on to a real data file) beside a bare loop that does the same I/O per
// reading: parse the reply, one 44-byte pwrite, one line write. Also sets the peak memory after
// many replies beside that after a few: nothing in memory may grow with the number of samples.
//
//     build/bin/bench_processreply [replies]     (default 1000000)

#include "BenchSupport.h"

#include "acquisition/Main.h"
#include "support/MainWindowRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A mix of what a meter sends: every function, ranges, overloads, temperatures.
QByteArray replyLine(long n) {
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

// The replies both loops take in turn, made before the clock starts.
std::vector<QByteArray> replyLines() {
    std::vector<QByteArray> lines;
    lines.reserve(4000);
    for (long n = 0; n < 4000; ++n)
        lines.push_back(replyLine(n));
    return lines;
}

// The program's path: prints the seconds per reply and the peak memory.
int programChild(int argc, char** argv, long replies) {
    QApplication app(argc, argv);
    FakePlatformRig fakes; // the services outside the process and a program folder
    QTemporaryDir& dir = fakes.dir;
    FakeDialogs& dialogs = fakes.dialogs;
    FakeClock& clock = fakes.clock;
    TMainWindow window(fakes.platform, dir.path());
    window.TimerSample->stop();
    dialogs.chooseFile(dir.filePath("bench.dat"));
    window.Name_MClick();
    window.Start_MClick();
    const std::vector<QByteArray> lines = replyLines();

    QElapsedTimer timer;
    timer.start();
    for (long done = 0; done < replies; ++done) {
        clock.advance(1000);
        window.handOverReply(lines[std::size_t(done % 4000)]);
        if (done % 1000 == 0)
            QCoreApplication::processEvents(); // lets the data file's grouped syncs run
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!dialogs.asked().isEmpty() ||
        QFileInfo(window.sampleStorePath()).size() != replies * SampleRecord::Size)
        return 1;
    std::printf("%.9f %ld\n", seconds / replies, bench::peakKiB());
    return 0;
}

// The same I/O with nothing else: the number read, a record and a line written.
int bareChild(long replies) {
    QTemporaryDir dir;
    const int store = ::open(QFile::encodeName(dir.filePath("DATA.TMP")).constData(),
                             O_RDWR | O_CREAT | O_TRUNC, 0666);
    const int data = ::open(QFile::encodeName(dir.filePath("bench.dat")).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (store < 0 || data < 0)
        return 1;
    const std::vector<QByteArray> lines = replyLines();
    double sum = 0;
    QElapsedTimer timer;
    timer.start();
    for (long n = 0; n < replies; ++n) {
        const QByteArray& reply = lines[std::size_t(n % 4000)];
        const char* text = reply.constData();
        const char* first = std::strchr(text, ' ');
        const char* second = first ? std::strchr(first + 1, ' ') : nullptr;
        double value = 0;
        if (second)
            std::from_chars(first + 1, second, value);
        sum += value;
        unsigned char record[44] = {};
        std::memcpy(record, &value, sizeof value);
        std::memcpy(record + 8, text, std::min<std::size_t>(reply.size(), 36));
        if (::pwrite(store, record, sizeof record, off_t(n) * 44) != 44)
            return 1;
        char line[80];
        const int length =
            std::snprintf(line, sizeof line, "12:00:00   %5.*s   %s\r\n",
                          int(first ? first - text : 0), text, second ? first + 1 : "");
        if (::write(data, line, std::size_t(length)) != length)
            return 1;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(store);
    ::close(data);
    std::printf("%.9f %d\n", seconds / replies, sum > 0 ? 0 : 1);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--program")
        return programChild(1, argv, std::atol(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--bare")
        return bareChild(std::atol(argv[2]));

    QCoreApplication app(argc, argv);
    const long replies = argc > 1 ? std::atol(argv[1]) : 1000000;
    const QString count = QString::number(replies);
    std::printf("Reply processing, %ld replies\n", replies);
    // In turn, so that a busy moment of the machine does not fall on one side only.
    QList<double> bare = bench::runChild({"--bare", count});
    QList<double> program = bench::runChild({"--program", count});
    for (int n = 1; n < 3; ++n) {
        const QList<double> nextBare = bench::runChild({"--bare", count});
        const QList<double> nextProgram = bench::runChild({"--program", count});
        if (nextBare[0] < bare[0])
            bare = nextBare;
        if (nextProgram[0] < program[0])
            program = nextProgram;
    }
    const QList<double> few = bench::runChild({"--program", "1000"});

    bench::report("time per reply vs bare I/O loop", program[0] * 1e6, bare[0] * 1e6, "us", 2.0);
    bench::reportDifference("peak memory, many replies vs 1,000", program[1] / 1024, few[1] / 1024,
                            2);
    return 0;
}
