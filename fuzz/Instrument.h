#pragma once

#include "displays/Analog.h"
#include "displays/Digital.h"
#include "graph/Graph.h"
#include "list/List.h"
#include "support/MainWindowRig.h"

#include <QApplication>
#include <QLocale>

#include <cstdlib>
#include <memory>

// The offscreen application every target runs in; argc and argv must outlive it.
inline void startOffscreenApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// The main window over fakes with the four reading views shown, as the program wires them. It
// lives for the whole run: building the windows anew for every input would cost more than the
// input itself.
struct Instrument {
    MainWindowRig rig{"[DEFAULT]\nComPort=1\n"};
    TMainWindow& window = rig.start();
    TDigitalWindow digital{window.measurement()};
    TAnalogWindow analog{window.measurement()};
    TListWindow list{window.sampleTables(), window.sampleStore(), rig.dialogs};
    GraphSources sources{window.measurement(), window.sampleTables(), window.sampleStore(),
                         rig.dialogs};
    std::unique_ptr<TGraphWindow> graph;

    Instrument() {
        sources.sampleTicks = [this] { return window.sampleTicks(); };
        sources.loadingFile = [this] { return window.loadingFile(); };
        sources.onResetCount = [this] { list.restartAtFirst(); };
        graph = std::make_unique<TGraphWindow>(sources);
        ReadingViews views;
        views.digital = {&digital, [this] { digital.UpdateDigital(); }};
        views.analog = {&analog, [this] { analog.UpdateAnalog(); }};
        views.list = {&list, [this] { list.UpdateList(); }};
        views.graph = {graph.get(), [this] { graph->UpdateGraph(); }};
        window.setViews(views);
        window.show();
        digital.show();
        analog.show();
        list.show();
        graph->show();
        QCoreApplication::processEvents();
    }

    // Each input starts from sample 0, so DATA.TMP stays the size of the longest input, and with
    // the fakes' records emptied, so that they do not grow with the run.
    void restart() {
        window.ResetForReplay();
        rig.serial.clearCalls();
        rig.dialogs.clear();
    }

    // The paint events of what the input changed.
    void paint() { QCoreApplication::processEvents(); }
};
