#pragma once

#include <functional>

class Dialogs;
class TGraphWindow;
class TLoadWindow;
class ReplayTarget;

// The graph's File Load: a recorded data file is read back and every line runs through the
// processing of a reading, so the sample store, the tables, the statistics, the list and the
// graph are rebuilt from it. Transmission stays off and a recording stays paused afterwards.
class FileLoad {
public:
    FileLoad(ReplayTarget& acquisition, TGraphWindow& graph, TLoadWindow& note, Dialogs& dialogs);

    // The list window: manual mode from its first row before the load, and its first row again,
    // redrawn, after it.
    std::function<void()> listToFirstManual;
    std::function<void()> listRestart;

    void run();

    // How often the window system is heard while a file loads.
    static constexpr int EventsEveryMs = 50;

private:
    void endAfterError();

    ReplayTarget& acquisition_;
    TGraphWindow& graph_;
    TLoadWindow& note_;
    Dialogs& dialogs_;
};
