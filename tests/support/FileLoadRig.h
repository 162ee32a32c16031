#pragma once

#include "graph/FileLoad.h"
#include "graph/Graph.h"
#include "graph/Load.h"
#include "support/MainWindowRig.h"

#include <QFile>

#include <functional>
#include <memory>

// A main window with the graph window and File Load over it, as the program ties them, in a
// program folder polling COM1.
struct FileLoadRig : MainWindowRig {
    std::unique_ptr<TGraphWindow> graph;
    TLoadWindow note;
    std::unique_ptr<FileLoad> load;

    FileLoadRig() : MainWindowRig("[DEFAULT]\nComPort=1\n") {
        TMainWindow& w = start();
        GraphSources sources{w.measurement(), w.sampleTables(), w.sampleStore(), dialogs};
        sources.loadingFile = [&w] { return w.loadingFile(); };
        graph = std::make_unique<TGraphWindow>(sources);
        load = std::make_unique<FileLoad>(w, *graph, note, dialogs);
    }

    // The graph runs after every reading, as in the program.
    void wireGraph(std::function<void()> update = {}) {
        ReadingViews views;
        views.graph = {graph.get(), update ? update : [this] { graph->UpdateGraph(); }};
        window->setViews(views);
    }

    void loadFile(const QString& path) {
        dialogs.chooseFile(path);
        load->run();
    }
    QString writeFile(const QByteArray& text) {
        QFile f(dir.filePath("in.dat"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
};
