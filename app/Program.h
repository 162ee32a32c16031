#pragma once

#include "acquisition/Info.h"
#include "acquisition/Main.h"
#include "acquisition/Publish.h"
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

#include <QString>

#include <functional>
#include <memory>

struct FileLocations;
class PrintService;
class QPrinter;

// The program's twelve windows, created once in their order and tied together; each lives as
// long as the program. The services outside the process come in from the caller, so that a
// test runs the whole wiring over fakes.
class Program {
    Platform& platform_; // first: the windows below are made with it

public:
    // Makes the printing service over the printer Printer Setup chooses. The printer is made when
    // first asked for: making it asks the print system for its default printer.
    using PrinterSource = std::function<QPrinter&()>;
    using PrintServiceMaker = std::function<std::unique_ptr<PrintService>(PrinterSource printer)>;

    // `makePublisher` is empty in a build without publishing to a message broker.
    Program(Platform& platform, const FileLocations& files, const PrintServiceMaker& makePrinter,
            PublisherFactory makePublisher = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void show() { MainWindow.show(); }

    TMainWindow MainWindow;
    TDigitalWindow DigitalWindow;
    TAnalogWindow AnalogWindow;
    TSetupWindow SetupWindow;
    TSampleTimeWindow SampleTimeWindow;
    TInfoBox InfoBox;
    TTempWindow TempWindow;
    TListWindow ListWindow;
    TGraphWindow GraphWindow;
    TPrintWindow PrintWindow;
    TLoadWindow LoadWindow;
    TPublishWindow PublishWindow;

    PrintService& printService() { return *printService_; }
    FileLoad& fileLoad() { return fileLoad_; }

private:
    GraphSources graphSources();
    void connectViews();
    void connectPrinting();

    std::unique_ptr<PrintService> printService_;
    std::unique_ptr<ListPrinter> listPrinter_;
    std::unique_ptr<GraphPrinter> graphPrinter_;
    FileLoad fileLoad_;
};
