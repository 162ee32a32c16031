#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C, a closed terminal) into a Qt
// signal on the GUI thread, so the program can close as its Exit command does. SIGHUP and SIGINT
// stay ignored when they were ignored at start (`nohup TORVIK &`); the destructor puts back what
// was there before. On Windows: Ctrl+C, Ctrl+Break, the console window closing and the session
// ending.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    struct Choice {
        // Every signal ignored when the program started stays ignored, SIGTERM too: started by a
        // service manager that keeps them from it, a program keeps running.
        bool keepIgnored = false;
        // SIGUSR1 raises statusRequested; on Windows, where there is none, Ctrl+Break does.
        bool statusSignal = false;
    };

    explicit TerminationSignals(QObject* parent = nullptr);
    explicit TerminationSignals(Choice choice, QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();
    void statusRequested();

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
};
