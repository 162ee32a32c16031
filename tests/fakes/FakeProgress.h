#pragma once

#include "platform/Progress.h"

#include <QList>
#include <QString>

// What a job reported to its progress bar, and the Cancel the test presses for the user.
struct ProgressLog {
    QString title;
    QString text;
    qint64 total = -1;
    QList<qint64> advances;
    bool finished = false;
    // Cancel is pressed at this advance (1 = the first); 0 never.
    int cancelAt = 0;
};

class FakeProgress : public Progress {
public:
    explicit FakeProgress(ProgressLog& log) : log_(log) {}

    void start(const QString& text, qint64 total) override {
        log_.text = text;
        log_.total = total;
    }
    bool advance(qint64 done) override {
        log_.advances << done;
        return log_.cancelAt == 0 || log_.advances.size() < log_.cancelAt;
    }
    void finish() override { log_.finished = true; }

private:
    ProgressLog& log_;
};
