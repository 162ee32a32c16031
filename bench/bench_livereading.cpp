// The processor time of a live reading: TORVIK's windows (offscreen) with the digital and analog
// displays open, polling the meter simulator on a pty at sample time 0, beside a minimal widgets
// program that does the same serial I/O on the same pty (writes the request, reads the reply to
// its carriage return) and sets one label's text a reading. Each figure is taken inside its own
// process between two counts of readings, so start-up is no part of it; the two alternate, best
// of three.
//
//     build/bin/bench_livereading [readings]     (default 200)

#include "BenchSupport.h"
#include "MeterPlatform.h"

#include "app/Program.h"
#include "platform/FileLocations.h"
#include "platform/qt/Application.h"
#include "support/FakePrintService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Readings before the measurement starts: the windows' first paints, the first request.
constexpr int SettleReadings = 10;

// Counts readings and takes the processor time at the start and at the end of the measured ones.
class ReadingMeter {
public:
    explicit ReadingMeter(int readings) : readings_(readings) {}

    void reading() {
        ++count_;
        if (count_ == SettleReadings)
            start_ = usage();
        if (count_ == SettleReadings + readings_) {
            const rusage end = usage();
            user_ = (seconds(end.ru_utime) - seconds(start_.ru_utime)) / readings_;
            system_ = (seconds(end.ru_stime) - seconds(start_.ru_stime)) / readings_;
            QCoreApplication::exit(0);
        }
    }
    // Ends a run that does not get its readings.
    void limitTo(int seconds) {
        QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(1); });
    }
    // The processor time a reading, then its parts in user and in system mode.
    int print() const {
        if (user_ < 0)
            return 1;
        std::printf("%.9f %.9f %.9f\n", user_ + system_, user_, system_);
        return 0;
    }

private:
    static rusage usage() {
        rusage now{};
        getrusage(RUSAGE_SELF, &now);
        return now;
    }
    static double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

    const int readings_;
    int count_ = 0;
    rusage start_{};
    double user_ = -1;
    double system_ = -1;
};

int timeLimit(int readings) {
    return 60 + readings; // a reading takes about a tenth of a second
}

int programChild(int argc, char** argv, const QString& link, int readings) {
    Application app(argc, argv); // as the program's own main() makes it
    QTemporaryDir dir;
    QFile ini(dir.filePath("TORVIK.INI"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("[Ports]\nCOM1=" + QFile::encodeName(link) + "\n[DEFAULT]\nComPort=1\n");
    ini.close();

    bench::MeterPlatform host(ini.fileName());
    app.setErrorBox(&host.dialogs);
    Program program(
        host.platform, FileLocations::inFolder(dir.path()),
        [](const Program::PrinterSource&) { return std::make_unique<FakePrintService>(); });
    TMainWindow& main = program.MainWindow;

    ReadingMeter meter(readings);
    // The views as the program ties them, the graph's refresh counting the readings: it runs for
    // every one.
    ReadingViews views;
    views.digital = {&program.DigitalWindow, [&] { program.DigitalWindow.UpdateDigital(); }};
    views.analog = {&program.AnalogWindow, [&] { program.AnalogWindow.UpdateAnalog(); }};
    views.list = {&program.ListWindow, [&] { program.ListWindow.UpdateList(); }};
    views.graph = {&program.GraphWindow, [&] {
                       program.GraphWindow.UpdateGraph();
                       meter.reading();
                   }};
    main.setViews(views);

    program.show();
    main.DigitalButtonClick();
    main.AnalogButtonClick();
    host.dialogs.onNextDialog([](QDialog& dialog) {
        static_cast<TSampleTimeWindow&>(dialog).TimeEdit->setText(QStringLiteral("0"));
        return int(QDialog::Accepted);
    });
    main.TimeButtonClick();
    if (main.sampleTicks() != 0 || !main.serComm().Opened())
        return 1;

    meter.limitTo(timeLimit(readings));
    if (app.exec() != 0 || !host.dialogs.asked().isEmpty())
        return 1;
    return meter.print();
}

// The reference: a label and the pty, nothing else.
int referenceChild(int argc, char** argv, const QString& link, int readings) {
    QApplication app(argc, argv);
    const int port = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (port < 0)
        return 1;
    termios line{};
    tcgetattr(port, &line);
    cfmakeraw(&line);
    tcsetattr(port, TCSANOW, &line);

    QLabel label;
    label.setGeometry(0, 0, 200, 80);
    label.show();
    ReadingMeter meter(readings);
    QByteArray reply;
    QSocketNotifier arrival(port, QSocketNotifier::Read);
    QObject::connect(&arrival, &QSocketNotifier::activated, [&] {
        char bytes[64];
        const ssize_t n = ::read(port, bytes, sizeof bytes);
        if (n <= 0)
            return;
        reply.append(bytes, n);
        const qsizetype cr = reply.indexOf('\r');
        if (cr < 0)
            return;
        label.setText(QString::fromLatin1(reply.constData(), cr));
        reply.clear();
        meter.reading();
        if (::write(port, "M", 1) != 1)
            QCoreApplication::exit(1);
    });
    if (::write(port, "M", 1) != 1)
        return 1;
    meter.limitTo(timeLimit(readings));
    const int result = app.exec();
    ::close(port);
    return result != 0 ? 1 : meter.print();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && QByteArray(argv[1]) == "--program")
        return programChild(1, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc == 4 && QByteArray(argv[1]) == "--reference")
        return referenceChild(1, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));

    QCoreApplication app(argc, argv);
    const int readings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    QTemporaryDir dir;
    const QString link = dir.filePath("meter.pty");
    QProcess simulator;
    simulator.setStandardOutputFile(QProcess::nullDevice());
    simulator.start(QDir(QCoreApplication::applicationDirPath()).filePath("torvik-meter-sim"),
                    {"--link", link});
    for (int n = 0; n < 100 && !QFileInfo::exists(link); ++n)
        QThread::msleep(50);
    if (!QFileInfo::exists(link)) {
        std::fprintf(stderr, "the meter simulator did not start\n");
        return 1;
    }

    const QString count = QString::number(readings);
    // In turn, so that a busy moment of the machine does not fall on one side only.
    QList<double> program;
    QList<double> reference;
    for (int pass = 0; pass < 3; ++pass) {
        const QList<double> nextReference = bench::runChild({"--reference", link, count});
        const QList<double> nextProgram = bench::runChild({"--program", link, count});
        if (reference.isEmpty() || nextReference[0] < reference[0])
            reference = nextReference;
        if (program.isEmpty() || nextProgram[0] < program[0])
            program = nextProgram;
    }
    simulator.terminate();
    simulator.waitForFinished();

    std::printf("Live readings at sample time 0 from the meter simulator, %d a run, best of 3\n",
                readings);
    bench::report("processor time per reading vs a label", program[0] * 1e6, reference[0] * 1e6,
                  "us", 2.0);
    std::printf("of which in the system: %.0f us vs %.0f us\n", program[2] * 1e6,
                reference[2] * 1e6);
    return 0;
}
