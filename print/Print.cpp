#include "print/Print.h"

#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "print/PrintService.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <utility>

TPrintWindow::TPrintWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Print"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(219, 108);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(true);
    setFont(font);

    Bevel = new QFrame(this);
    Bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel->setGeometry(10, 8, 199, 51);
    PrintLabel = new QLabel(QStringLiteral("Zorvan Value Printing ..."), this);
    PrintLabel->setGeometry(16, 26, 189, 16);
    PrintLabel->setAlignment(Qt::AlignCenter);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setGeometry(71, 72, 77, 27);
    CancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    CancelBtn->setDefault(true);
    CancelBtn->setFocus();
    connect(CancelBtn, &QPushButton::clicked, this, &TPrintWindow::CancelBtnClick);
    FormCreate();
}

void TPrintWindow::FormCreate() {}

void TPrintWindow::showFor(int tag, std::function<void()> onCancel) {
    Tag = tag;
    onCancel_ = std::move(onCancel);
    show();
    // Centred with its frame, which is known once the window is shown.
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    CancelBtn->setFocus();
    repaint();
    // A window system shows a new window only once its events are handled; user input waits for
    // the printout's abort check.
    const BoxesWithoutWaiting boxes;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TPrintWindow::CancelBtnClick() {
    if (onCancel_)
        onCancel_();
}

void TPrintWindow::reject() {
    CancelBtn->click();
}

void TPrintWindow::closeEvent(QCloseEvent* event) {
    CancelBtn->click();
    event->accept();
}

// A Cancel after the job has ended must not reach a job that is gone or a later one.
void TPrintWindow::hideEvent(QHideEvent* event) {
    onCancel_ = nullptr;
    QDialog::hideEvent(event);
}

void TPrintWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange ||
        !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // After the change has been handled: the window system is still making it now.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible())
                setWindowState(windowState() &
                               ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        },
        Qt::QueuedConnection);
}

void runPrintJob(PrintService& printer, TPrintWindow& dialog, const PrintJob& job) {
    if (printer.printing())
        throw Exception(QStringLiteral("A print job is already running."));
    if (!printer.selectOutput(job.title))
        return;
    dialog.showFor(job.tag, job.cancel);
    try {
        job.run();
    } catch (...) {
        if (printer.printing()) {
            printer.abort();
            try {
                printer.endDoc();
            } catch (...) {
                // The first failure is the one to report.
            }
        }
        dialog.hide();
        throw;
    }
    dialog.hide();
}
