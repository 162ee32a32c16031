#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C, a closed terminal) into a Qt
// signal on the GUI thread, so the program can close as its Exit command does.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    struct Choice {
        // A signal ignored when the program started stays ignored: started under nohup, or by a
        // service manager that keeps the hang-up from it, a program keeps running.
        bool keepIgnored = false;
        // SIGUSR1 raises statusRequested.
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
    QList<int> taken_; // the signals whose handling this object set, to give back
};
