#pragma once

#include "platform/Progress.h"

#include <memory>

class QProgressDialog;
class QWidget;

// A modal progress dialog. It appears only when the job takes longer than half a second, and
// handles the pending events at each report, so Cancel and the readings get through.
class QtProgress : public Progress {
public:
    QtProgress(QWidget* parent, QString title);
    ~QtProgress() override;

    void start(const QString& text, qint64 total) override;
    bool advance(qint64 done) override;
    void finish() override;

private:
    QWidget* parent_;
    QString title_;
    qint64 total_ = 0;
    std::unique_ptr<QProgressDialog> dialog_;
};
