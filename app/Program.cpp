/*
 * Creates the windows and joins them with callbacks, so that the views, file loading and printing
 * reach each other through Program. The constructor first builds the members, then hands the main
 * window its dialogs and connects views and printing. Many callbacks capture this and look up
 * their target when called, which lets them refer to members built later.
 */
#include "app/Program.h"

#include "platform/Dialogs.h"
#include "print/PrintService.h"

// Members are built in the order of their declaration, not of this list. MainWindow must come
// before the dialogs that take it as parent; on destruction they then go first and leave its child
// list, so Qt does not try to delete them.
Program::Program(Platform& platform, const FileLocations& files,
                 const PrintServiceMaker& makePrinter, PublisherFactory makePublisher)
    : platform_(platform), MainWindow(platform, files), DigitalWindow(MainWindow.measurement()),
      AnalogWindow(MainWindow.measurement()), SetupWindow(&MainWindow),
      SampleTimeWindow(&MainWindow), InfoBox(&MainWindow), TempWindow(&MainWindow),
      ListWindow(MainWindow.sampleTables(), MainWindow.sampleStore(), platform.dialogs),
      GraphWindow(graphSources()), PrintWindow(&MainWindow), LoadWindow(&MainWindow),
      PublishWindow(&MainWindow),
      printService_(makePrinter([this]() -> QPrinter& { return MainWindow.printer(); })),
      fileLoad_(MainWindow, GraphWindow, LoadWindow, platform.dialogs) {
    MainWindow.setDialogs(&SetupWindow, &SampleTimeWindow, &InfoBox, &TempWindow);
    MainWindow.setPublishing(&PublishWindow, std::move(makePublisher));
    fileLoad_.listToFirstManual = [this] { ListWindow.switchToManualAtFirst(); };
    fileLoad_.listRestart = [this] { ListWindow.restartAtFirst(); };
    connectViews();
    connectPrinting();
}

// Defined here because the header only declares PrintService, and destroying its unique_ptr needs
// the complete type.
Program::~Program() = default;

// Runs while GraphWindow is being built, before fileLoad_ and the printers exist. The callbacks
// may therefore only be stored at that point, not called.
GraphSources Program::graphSources() {
    GraphSources sources{MainWindow.measurement(), MainWindow.sampleTables(),
                         MainWindow.sampleStore(), platform_.dialogs};
    sources.sampleTicks = [this] { return MainWindow.sampleTicks(); };
    sources.loadingFile = [this] { return MainWindow.loadingFile(); };
    sources.onResetCount = [this] { ListWindow.restartAtFirst(); };
    sources.onLoad = [this] { fileLoad_.run(); };
    sources.onPrint = [this] {
        // graphPrinter_ is null until connectPrinting() has run.
        if (graphPrinter_)
            graphPrinter_->print();
    };
    return sources;
}

void Program::connectViews() {
    ReadingViews views;
    views.digital = {&DigitalWindow, [this] { DigitalWindow.UpdateDigital(); }};
    views.analog = {&AnalogWindow, [this] { AnalogWindow.UpdateAnalog(); }};
    views.list = {&ListWindow, [this] { ListWindow.UpdateList(); }};
    views.graph = {&GraphWindow, [this] { GraphWindow.UpdateGraph(); }};
    MainWindow.setViews(views);
}

void Program::connectPrinting() {
    // The printers keep to the one print service, which is declared before them and so outlives
    // them.
    listPrinter_ = std::make_unique<ListPrinter>(*printService_, MainWindow.sampleTables(),
                                                 MainWindow.sampleStore(), PrintWindow);
    graphPrinter_ = std::make_unique<GraphPrinter>(*printService_, GraphWindow, PrintWindow);
    MainWindow.setPrintJobRunning([this] { return printService_->printing(); });
    ListWindow.onPrintRequested = [this](qint32 first, qint32 last) {
        listPrinter_->print(first, last);
    };
}
