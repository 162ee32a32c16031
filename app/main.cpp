/*
 * Starts the program: answers information options, sets up Qt, creates the platform services and
 * runs the windows until the main window closes. The services are local objects declared before
 * Program, which uses them by reference, so they outlive it. Command line options can end the run
 * early with their own exit code.
 */
#include "app/Program.h"
#include "platform/Clock.h"
#include "platform/FileLocations.h"
#include "platform/ProgramOptions.h"
#include "platform/TerminationSignals.h"
#include "platform/qt/Application.h"
#include "platform/qt/BrowserHelpEngine.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/SystemBeeper.h"
#include "platform/serialport/QtSerialDevice.h"
#include "print/PrintSpool.h"
#include "ui/CursorBlink.h"
#include "ui/Pictures.h"
#include "ui/Placement.h"

#ifdef TORVIK_MQTT
#include "platform/mqtt/MosquittoPublisher.h"
#endif

int main(int argc, char** argv) {
    QStringList leftOut;
#ifndef TORVIK_MQTT
    // Built where no broker library was found, as for Windows.
    leftOut << QStringLiteral("MQTT publishing: not in this build");
#endif
    const ProgramOptions options(
        QStringLiteral("TORVIK"),
        QStringLiteral("Polls the handheld multimeter over a serial line and shows its readings."),
        leftOut);
    // Comes before the Application is made, so a question about the program is answered without
    // starting the user interface.
    if (const auto answered = options.answerInfo(ProgramOptions::arguments(argc, argv)))
        return *answered;
    Q_INIT_RESOURCE(resources); // the built-in help lives in the acquisition library
    Application app(argc, argv);
    // The arguments are read again because Qt's application object takes the options it handles
    // itself out of argc and argv; what is left can then be judged.
    if (const auto refused = options.refuseOthers(ProgramOptions::arguments(argc, argv)))
        return *refused;
    Application::setApplicationVersion(QStringLiteral(TORVIK_VERSION));
    Application::setApplicationName(QStringLiteral("TORVIK"));
    Application::setWindowIcon(Pictures::programIcon());

    const FileLocations files = FileLocations::forProgram(QCoreApplication::applicationDirPath());
    QtDialogs dialogs;
    SystemClock clock;
    SystemBeeper beeper;
    BrowserHelpEngine help;
    QtSerialDevice serial(files.iniPath, files.defaultsIniPath);
    Platform platform{dialogs, clock, beeper, help, serial};
    app.setErrorBox(&dialogs);
    CursorBlinkTimeout cursorBlink;

    // Stays empty without TORVIK_MQTT; Publishing::apply() then treats publishing as off, whatever
    // broker is set.
    PublisherFactory makePublisher;
#ifdef TORVIK_MQTT
    makePublisher = [] { return std::make_unique<MosquittoPublisher>(); };
#endif
    Program program(
        platform, files,
        [&dialogs](Program::PrinterSource printer) {
            return std::make_unique<QtPrintService>(std::move(printer), &dialogs);
        },
        makePublisher);
    // Only possible now, since the main window is created inside Program, which itself needs the
    // dialogs.
    dialogs.setParent(&program.MainWindow);
    dialogs.setFileDialogPlacement([](QWidget& dialog) { ui::centreOnScreenWhenShown(dialog); });

    TerminationSignals termination;
    // A termination request goes through the main window's own closing, and its closed signal
    // below ends the event loop, so the locals are destroyed in order.
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &program.MainWindow,
                     &TMainWindow::closeForSessionEnd);
    QObject::connect(&program.MainWindow, &TMainWindow::closed, &app, &QCoreApplication::quit);

    program.show();
    return app.exec();
}
