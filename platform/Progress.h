#pragma once

#include <QString>
#include <QtGlobal>

// A long job's progress bar with a Cancel button. The job reports how far it is; the user's
// Cancel is seen at the next report.
class Progress {
public:
    virtual ~Progress() = default;

    // The job has `total` steps before it is done.
    virtual void start(const QString& text, qint64 total) = 0;
    // `done` steps are done; false once the user has cancelled. Events are handled meanwhile, so
    // the readings go on arriving behind the bar.
    virtual bool advance(qint64 done) = 0;
    // The job has ended, finished or not; the bar goes away.
    virtual void finish() = 0;
};
