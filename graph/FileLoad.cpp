#include "graph/FileLoad.h"

#include "core/Replay.h"
#include "graph/Graph.h"
#include "graph/Load.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

FileLoad::FileLoad(ReplayTarget& acquisition, TGraphWindow& graph, TLoadWindow& note,
                   Dialogs& dialogs)
    : acquisition_(acquisition), graph_(graph), note_(note), dialogs_(dialogs) {}

void FileLoad::run() {
    FileDialogOptions options;
    options.title = QStringLiteral("Open");
    options.filter = QStringLiteral("Data Files (*.dat)|*.dat|All Files (*.*)|*.*");
    options.defaultSuffix = QStringLiteral("dat");
    const QString path = dialogs_.openFileName(options);
    if (path.isEmpty())
        return;

    // The load hears the window system only between blocks of the file, and a read of a pipe
    // or a slow disk may block for long before the first one.
    note_.showOnScreen();
    acquisition_.stopTransmission();
    try {
        acquisition_.ResetForReplay();
    } catch (const InOutError&) {
        note_.hide(); // nothing was loaded; the error box says why
        throw;
    }
    if (listToFirstManual)
        listToFirstManual();
    graph_.prepareReplayView(QFileInfo(path).fileName());
    acquisition_.setLoadingFile(true);
    acquisition_.pauseRecording();

    // The load handles the window system's events between blocks of the file, so the note and
    // the windows stay painted; the user's input waits until the load has ended.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const auto betweenBlocks = [&] {
        if (sinceEvents.elapsed() < EventsEveryMs)
            return;
        acquisition_.showLoadedSamples();
        graph_.showLoadedSample();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sinceEvents.restart();
    };
    try {
        readDataFileLines(
            path, [this](QLatin1String line) { acquisition_.replayDataLine(line); }, betweenBlocks);
        acquisition_.showLoadedSamples();
        graph_.showLoadedSample();
        note_.hide();
        acquisition_.setLoadingFile(false);
    } catch (const InOutError&) {
        // What was replayed before the error stays stored; nothing is redrawn.
        endAfterError();
        dialogs_.message(QStringLiteral("File can not open!"), MessageIcon::Error,
                         MessageButtons::Ok);
        return;
    } catch (...) {
        // Not ours to report, but a load left running would keep the displays and the graph
        // quiet for the rest of the session.
        endAfterError();
        throw;
    }
    graph_.finishReplayView();
    if (listRestart)
        listRestart();
}

void FileLoad::endAfterError() {
    acquisition_.showLoadedSamples();
    graph_.showLoadedSample();
    note_.hide();
    try {
        acquisition_.setLoadingFile(false);
    } catch (const InOutError&) {
        // The load is being reported as failed already.
    }
}
