// torvik-record at sample time 0 against the meter simulator: processor time per reading beside a
// bare C loop on the same simulator that writes the request, reads the reply to its carriage
// return, writes a 44-byte record of it with pwrite, and its data file line to the file and to
// standard output. Then the
// peak memory of the recorder's run loop over 10^6 readings beside 10^5, on a fake clock and a
// fake device that answers at once.
//
//     build/bin/bench_record [readings]     (default 300 on the simulator)

#include "BenchSupport.h"

#include "fakes/FakeServices.h"
#include "recorder/DataFileOutlet.h"
#include "recorder/LineWriter.h"
#include "recorder/Recorder.h"
#include "recorder/StdoutOutlet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Measures the processor time and peak memory of the recorder by running child processes from one
// parent. Without a role argument, main starts the meter simulator, waits for its device link,
// then has childSeconds run torvik-record and this same program as --bare against that link, and
// reports the lowest figure per reading of each. The simulator is stopped before the memory part,
// which starts this program again as --memory. In that role memoryRun steps a Recorder by hand
// against an InstantMeter in the same process. The parent gets its figures either from a child's
// resource usage or from the number the child prints.
extern char** environ;

namespace {

double seconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs a program with standard output to /dev/null; its processor time, or -1.
double childSeconds(const QStringList& command) {
    // The pointers in argv lead into the buffers of these byte arrays, so the list is filled
    // completely before the first pointer is taken and must stay unchanged until the spawn.
    QList<QByteArray> words;
    for (const QString& word : command)
        words << word.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first word has to be the program's path.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return -1;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, so the simulator running at the same time stays out
    // of the figure. A child ended by a signal or with a nonzero status yields -1, which makes
    // main give up.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return seconds(usage);
}

// The reference: the plainest loop that does a reading's work. Exits 0 after `count` readings.
int bareLoop(const char* device, const char* dataPath, long count) {
    const int port = ::open(device, O_RDWR | O_NOCTTY);
    const int data = ::open(dataPath, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    const std::string storePath = std::string(dataPath) + ".store";
    const int store = ::open(storePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (port < 0 || data < 0 || store < 0)
        return 1;
    termios line{};
    tcgetattr(port, &line);
    // Raw mode passes the carriage return through untranslated and hands over bytes without
    // waiting for a line end; with input translation on, the read loop below would never see its
    // '\r'.
    cfmakeraw(&line);
    tcsetattr(port, TCSANOW, &line);
    char reply[64];
    char text[128];
    for (long n = 0; n < count; ++n) {
        if (::write(port, "M", 1) != 1)
            return 1;
        int got = 0;
        // A reply may arrive in pieces, so reading goes on until the last byte is the carriage
        // return. One byte of the buffer is kept back; a reply that fills the other 63 without
        // ending makes the next read ask for 0 bytes, and the run fails.
        while (got == 0 || reply[got - 1] != '\r') {
            const ssize_t r = ::read(port, reply + got, sizeof reply - 1 - size_t(got));
            if (r <= 0)
                return 1;
            got += int(r);
        }
        reply[got - 1] = 0;
        char* value = std::strchr(reply, ' ');
        char* unit = value ? std::strchr(value + 1, ' ') : nullptr;
        // A reply without two spaces is not written anywhere but still counts towards the total.
        // Otherwise the two spaces become terminators: "DC 1.234 V" is split in place into "DC",
        // "1.234" and "V".
        if (!unit)
            continue;
        *value++ = 0;
        *unit++ = 0;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const int size =
            std::snprintf(text, sizeof text, "%02d:%02d:%02d   %5s   %s %s\r\n", local.tm_hour,
                          local.tm_min, local.tm_sec, reply, value, unit);
        // The record: time, reading and function as length-prefixed texts, the value's bytes.
        unsigned char record[44] = {};
        // Stores a length byte and then the text, cut to the capacity, so a field takes capacity +
        // 1 bytes: 0 to 10 for the time, 11 to 31 for the reading, 32 to 37 for the function.
        const auto put = [&](int at, int capacity, const char* field, std::size_t length) {
            length = std::min<std::size_t>(length, std::size_t(capacity));
            record[at] = static_cast<unsigned char>(length);
            std::memcpy(record + at + 1, field, length);
        };
        put(0, 10, text, 8);
        put(11, 20, value, std::strlen(value));
        put(32, 5, reply, std::strlen(reply));
        const double number = std::atof(value);
        // Six bytes are what remains after offset 38 in a record of 44; copying the whole double
        // would write past its end.
        std::memcpy(record + 38, &number, 6);
        if (::pwrite(store, record, sizeof record, off_t(n) * off_t(sizeof record)) !=
            off_t(sizeof record))
            return 1;
        if (::write(data, text, size_t(size)) != size)
            return 1;
        // Standard output gets the line with '\n' alone. For "DC 1.234 V" the file line is 28
        // bytes: the '\r' at index 26 is overwritten and 27 bytes are written.
        text[size - 2] = '\n';
        if (::write(STDOUT_FILENO, text, size_t(size - 1)) != size - 1)
            return 1;
    }
    return 0;
}

// Answers each request at once, from a mix of replies.
class InstantMeter : public SerialDevice {
public:
    qint16 openComm(const QString&, quint16, quint16) override { return 1; }
    qint16 getCommState(qint16, DCB& dcb) override {
        dcb = DCB();
        return 0;
    }
    qint16 setCommState(const DCB&) override { return 0; }
    void setCommEventMask(qint16, quint16) override {}
    // Reports every event asked about as having happened.
    quint16 getCommEventMask(qint16, quint16 mask) override { return mask; }
    bool enableCommNotification(qint16, QObject* target, qint16, qint16) override {
        target_ = target;
        return true;
    }
    qint16 escapeCommFunction(qint16, Escape) override { return 0; }
    // Hands out at most what is left of the current reply and moves at_ on, so a reply can be
    // taken in several reads; 0 means nothing is left.
    qint16 readComm(qint16, char* buffer, quint16 count) override {
        const qsizetype n = std::min<qsizetype>(count, pending_.size() - at_);
        std::memcpy(buffer, pending_.constData() + at_, size_t(n));
        at_ += n;
        return qint16(n);
    }
    // Any write counts as a request, whatever its bytes. It replaces the current reply, unread
    // rest included, with the next of the eight, starting over after the last.
    qint16 writeComm(qint16, const char*, quint16 count) override {
        static const QByteArray replies[] = {"DC 1.234 V\r",     "DC 12.34 mV\r", "AC 230.5 V\r",
                                             "RES 1.234 kohm\r", "DC OL V\r",     "TEMP 25.0 ^C\r",
                                             "FR 9.999 kHz\r",   "CAP 47.0 nF\r"};
        pending_ = replies[next_++ % std::size(replies)];
        at_ = 0;
        return qint16(count);
    }
    qint16 getCommError(qint16, TComStat& stat) override {
        stat = TComStat();
        return 0;
    }
    qint16 closeComm(qint16) override { return 0; }
    QString lastOpenFailureDetail() const override { return {}; }
    QString devicePathFor(int) const override { return QStringLiteral("/dev/instant"); }
    QList<SerialPortEntry> presentPorts() const override { return {}; }
    void assignDevice(int, const QString&) override {}

    bool answerWaiting() const { return at_ < pending_.size(); }
    // sendEvent delivers before it returns, so the event can live on the stack and the reply is
    // handled within this call. The target comes from enableCommNotification, which must have been
    // called first.
    void notify() {
        CommNotifyEvent event(NotifyEvent);
        QCoreApplication::sendEvent(target_, &event);
    }

private:
    QObject* target_ = nullptr;
    QByteArray pending_;
    qsizetype at_ = 0;
    std::size_t next_ = 0;
};

class NoMessages : public Messages {
public:
    void say(const QString&) override {}
};

// Claims success without starting anything.
class NoLauncher : public CommandLauncher {
public:
    bool launch(const QString&, const QStringList&, const QStringList&, QString&) override {
        return true;
    }
};

// The run loop over `count` readings; prints the peak memory in KiB.
int memoryRun(long count) {
    InstantMeter meter;
    FakeClock clock;
    NoMessages messages;
    NoLauncher launcher;
    RecordOptions options;
    options.sampleTicks = 0;
    options.format = OutputFormat::JsonLines;
    Recorder recorder(options, {meter, clock, messages, launcher}, Recorder::Driving::ByHand);
    DataFileOutlet file(recorder.pipeline(), QStringLiteral("/dev/null"),
                        DataFile::Existing::Append, messages, clock);
    file.open();
    // The recorder's lines go to /dev/null because this process's own standard output carries the
    // single figure that the parent reads.
    const int null = ::open("/dev/null", O_WRONLY);
    LineWriter writer(null);
    StdoutOutlet standardOutput(options.format, writer, messages);
    recorder.addOutlet(file);
    recorder.addOutlet(standardOutput);
    if (recorder.openPort(1) != Recorder::PortState::Open)
        return 1;
    recorder.start();
    // Each pass moves the fake clock one tick, so no real time is waited for. A tick that sends a
    // request leaves a reply waiting, which is announced in the same pass; what a read leaves over
    // is announced again in the next. Only the count of recorded readings ends the loop.
    while (recorder.recorded() < count) {
        clock.advance(PollingCycle::TickMs);
        recorder.tick();
        if (meter.answerWaiting())
            meter.notify();
    }
    std::printf("%ld\n", bench::peakKiB());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The roles are checked before the plain argument is read as a number, since the children are
    // started from this same executable.
    if (args.value(1) == QLatin1String("--bare"))
        return bareLoop(argv[2], argv[3], std::atol(argv[4]));
    if (args.value(1) == QLatin1String("--memory"))
        return memoryRun(std::atol(argv[2]));
    const long readings = argc > 1 ? std::atol(argv[1]) : 300;
    // The default 300 gives a short run of 50; below 6 the short run still takes one reading.
    const long fewer = std::max(1L, readings / 6);

    QTemporaryDir dir;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString link = dir.filePath("meter.pty");
    QProcess simulator;
    simulator.setStandardOutputFile(QProcess::nullDevice());
    simulator.start(QDir(bin).filePath("torvik-meter-sim"), {"--link", link});
    // Waits up to 100 times 50 ms, about 5 s, for the link to appear, as nothing can open the
    // device before that.
    for (int n = 0; n < 100 && !QFileInfo::exists(link); ++n)
        QThread::msleep(50);
    if (!QFileInfo::exists(link)) {
        std::fprintf(stderr, "the meter simulator did not start\n");
        return 1;
    }

    // Start-up is no part of a reading: each figure is the difference of a long and a short run.
    const auto recorder = [&](long count) {
        const QString data = dir.filePath(QStringLiteral("record-%1.dat").arg(count));
        // Removed so that each pass starts without a data file; the bare loop truncates its own
        // instead.
        QFile::remove(data);
        return childSeconds({QDir(bin).filePath("torvik-record"), "--port", link, "--sample-time",
                             "0", "--samples", QString::number(count), "--output", data,
                             "--quiet"});
    };
    const auto bare = [&](long count) {
        return childSeconds({QCoreApplication::applicationFilePath(), "--bare", link,
                             dir.filePath("bare.dat"), QString::number(count)});
    };
    // The two alternate, so that both meet the machine in the same moods; the quietest pass of
    // each counts.
    double recorded = -1;
    // -1 stands for no figure yet, so the first pass is taken as it comes.
    double reference = -1;
    for (int pass = 0; pass < 3; ++pass) {
        const double recorderMany = recorder(readings);
        const double recorderFew = recorder(fewer);
        const double bareMany = bare(readings);
        const double bareFew = bare(fewer);
        if (recorderMany < 0 || recorderFew < 0 || bareMany < 0 || bareFew < 0) {
            std::fprintf(stderr, "a run against the simulator failed\n");
            return 1;
        }
        // With 300 and 50 readings, runs of 90 ms and 40 ms would give 50 ms / 250 = 0.2 ms a
        // reading, the start-up cost cancelling out.
        const double each = (recorderMany - recorderFew) / double(readings - fewer);
        const double eachBare = (bareMany - bareFew) / double(readings - fewer);
        if (recorded < 0 || each < recorded)
            recorded = each;
        if (reference < 0 || eachBare < reference)
            reference = eachBare;
    }
    simulator.terminate();
    simulator.waitForFinished();
    std::printf("torvik-record at sample time 0, %ld against %ld readings, best of 3\n", readings,
                fewer);
    bench::report("processor time per reading vs a bare C loop", recorded * 1e6, reference * 1e6,
                  "us", 2.0);

    // The children print KiB; the division makes it MiB.
    const double small = bench::runChildBest({"--memory", "100000"}, 1).value(0) / 1024;
    const double large = bench::runChildBest({"--memory", "1000000"}, 1).value(0) / 1024;
    bench::reportDifference("peak memory, 10^6 readings vs 10^5", large, small, 1);
    return 0;
}
