// torvik-recorder FOLDER: the main window with FOLDER as its program folder (TORVIK.INI,
// DATA.TMP), on the real serial device and clock, recording to FOLDER/run.dat from the start.
// It prints "recording" once the data file is open. SIGTERM ends it as a session end does.

#include "acquisition/Main.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FakeServices.h"
#include "platform/Clock.h"
#include "platform/TerminationSignals.h"
#include "platform/serialport/QtSerialDevice.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: torvik-recorder FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);

    FakeDialogs dialogs;
    SystemClock clock;
    FakeBeeper beeper;
    FakeHelp help;
    QtSerialDevice serial(QDir(folder).filePath(QStringLiteral("TORVIK.INI")));
    Platform platform{dialogs, clock, beeper, help, serial};
    TMainWindow window(platform, folder);

    dialogs.chooseFile(QDir(folder).filePath(QStringLiteral("run.dat")));
    window.Name_MClick();
    window.Start_MClick();
    if (!window.recording()) {
        std::fprintf(stderr, "torvik-recorder: cannot record: %s\n",
                     qPrintable(dialogs.askedTexts().join(QStringLiteral("; "))));
        return 1;
    }
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window,
                     &TMainWindow::closeForSessionEnd);
    QObject::connect(&window, &TMainWindow::closed, &app, &QCoreApplication::quit);
    std::printf("recording\n");
    std::fflush(stdout);
    return app.exec();
}
