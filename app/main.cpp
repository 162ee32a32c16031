#include "acquisition/Info.h"
#include "acquisition/Main.h"
#include "ui/Pictures.h"
#include "acquisition/SamTime.h"
#include "acquisition/Setup.h"
#include "acquisition/Temp.h"
#include "displays/Analog.h"
#include "displays/Digital.h"
#include "graph/FileLoad.h"
#include "graph/Graph.h"
#include "graph/GraphPrint.h"
#include "graph/Load.h"
#include "list/List.h"
#include "list/ListPrint.h"
#include "print/Print.h"
#include "print/PrintSpool.h"
#include "platform/Application.h"
#include "platform/Beeper.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/HelpEngine.h"
#include "platform/QtSerialDevice.h"
#include "platform/TerminationSignals.h"

#include <QDir>

#include <memory>

int main(int argc, char** argv) {
    Q_INIT_RESOURCE(resources); // the built-in help lives in the acquisition library
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("TORVIK"));
    Application::setWindowIcon(Pictures::programIcon());

    const QString programDir = QCoreApplication::applicationDirPath();
    QtDialogs dialogs;
    SystemClock clock;
    SystemBeeper beeper;
    BrowserHelpEngine help;
    QtSerialDevice serial(QDir(programDir).filePath(QStringLiteral("TORVIK.INI")));
    Platform platform{dialogs, clock, beeper, help, serial};
    app.setErrorBox(&dialogs);

    // The eleven windows, created once in this order; each lives until the program ends.
    TMainWindow MainWindow(platform, programDir);
    dialogs.setParent(&MainWindow);
    TDigitalWindow DigitalWindow(MainWindow.measurement());
    TAnalogWindow AnalogWindow(MainWindow.measurement());
    TSetupWindow SetupWindow(&MainWindow);
    TSampleTimeWindow SampleTimeWindow(&MainWindow);
    TInfoBox InfoBox(&MainWindow);
    TTempWindow TempWindow(&MainWindow);
    TListWindow ListWindow(MainWindow.sampleTables(), MainWindow.sampleStore(), dialogs);
    GraphSources graphSources{MainWindow.measurement(), MainWindow.sampleTables(),
                              MainWindow.sampleStore(), dialogs};
    graphSources.sampleTicks = [&] { return MainWindow.sampleTicks(); };
    graphSources.loadingFile = [&] { return MainWindow.loadingFile(); };
    graphSources.onResetCount = [&] { ListWindow.restartAtFirst(); };
    std::unique_ptr<FileLoad> fileLoad; // needs the load window, created last
    graphSources.onLoad = [&] { fileLoad->run(); };
    GraphPrinter* graphPrinter = nullptr; // made with the printing service below
    graphSources.onPrint = [&] {
        if (graphPrinter)
            graphPrinter->print();
    };
    TGraphWindow GraphWindow(graphSources);
    TPrintWindow PrintWindow(&MainWindow);
    TLoadWindow LoadWindow(&MainWindow);
    fileLoad = std::make_unique<FileLoad>(MainWindow, GraphWindow, LoadWindow, dialogs);
    fileLoad->listToFirstManual = [&] { ListWindow.switchToManualAtFirst(); };
    fileLoad->listRestart = [&] { ListWindow.restartAtFirst(); };

    MainWindow.setDialogs(&SetupWindow, &SampleTimeWindow, &InfoBox, &TempWindow);
    ReadingViews views;
    views.digital = {&DigitalWindow, [&] { DigitalWindow.UpdateDigital(); }};
    views.analog = {&AnalogWindow, [&] { AnalogWindow.UpdateAnalog(); }};
    views.list = {&ListWindow, [&] { ListWindow.UpdateList(); }};
    views.graph = {&GraphWindow, [&] { GraphWindow.UpdateGraph(); }};
    MainWindow.setViews(views);

    QtPrintService printService(MainWindow.printer(), &dialogs);
    ListPrinter listPrinter(printService, MainWindow.sampleTables(), MainWindow.sampleStore(),
                            PrintWindow);
    GraphPrinter graphPrinterInstance(printService, GraphWindow, PrintWindow);
    graphPrinter = &graphPrinterInstance;
    MainWindow.setPrintJobRunning([&] { return printService.printing(); });
    ListWindow.onPrintRequested = [&](qint32 first, qint32 last) {
        listPrinter.print(first, last);
    };

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &MainWindow,
                     &TMainWindow::closeForSessionEnd);
    QObject::connect(&MainWindow, &TMainWindow::closed, &app, &QCoreApplication::quit);

    MainWindow.show();
    return app.exec();
}
