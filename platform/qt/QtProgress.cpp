#include "platform/qt/QtProgress.h"

#include <QProgressDialog>

namespace {

// The bar counts in thousandths, whatever the job's size: the dialog's range is an int.
constexpr int Steps = 1000;

} // namespace

QtProgress::QtProgress(QWidget* parent, QString title)
    : parent_(parent), title_(std::move(title)) {}

QtProgress::~QtProgress() = default;

void QtProgress::start(const QString& text, qint64 total) {
    total_ = qMax<qint64>(total, 1);
    dialog_ = std::make_unique<QProgressDialog>(text, QStringLiteral("Cancel"), 0, Steps, parent_);
    dialog_->setWindowTitle(title_);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(500);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setValue(0);
}

bool QtProgress::advance(qint64 done) {
    if (!dialog_)
        return true;
    // A modal dialog handles the pending events inside setValue, Cancel among them.
    dialog_->setValue(
        static_cast<int>(qBound<qint64>(qint64(0), done * Steps / total_, qint64(Steps))));
    return !dialog_->wasCanceled();
}

void QtProgress::finish() {
    dialog_.reset();
}
