#include "installer/Progress.h"

#include "installer/Fonts.h"
#include "installer/FramePlacer.h"
#include "installer/Gauge.h"
#include "installer/MessageBoxes.h"
#include "installer/OnScreen.h"
#include "installer/Placement.h"
#include "installer/Setmain.h"
#include "installer/SetupApplication.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

TForm4::TForm4(SetupApplication& app)
    : QDialog(&app.form1(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), app_(app) {
    setWindowTitle(QStringLiteral("Installation in progress"));
    setFixedSize(402, 140);
    setFont(arialFont(13, true));

    Image1 = new QLabel(this);
    Image1->setGeometry(17, 7, 41, 38);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(32, 32));

    (new QLabel(QStringLiteral("Copying File..."), this))->move(88, 9);
    FileLabel = new QLabel(this);
    FileLabel->setGeometry(89, 33, 297, 16);
    QPalette navy = FileLabel->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    FileLabel->setPalette(navy);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(16, 66, 370, 24);
    Gauge1 = new Gauge(panel);
    Gauge1->setGeometry(panel->contentsRect());

    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setGeometry(159, 101, 89, 26);
    connect(CancelBtn, &QPushButton::clicked, this, &TForm4::CancelBtnClick);

    placer_ = new FramePlacer(*this, [this](const QSize& outer) {
        return centredIn(screen() ? screen()->geometry() : app_.form1().area(), outer);
    });
}

void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    placer_->place();
}

void TForm4::showOnScreen() {
    show();
    // Long enough for any window manager that maps the window at all; one that never does must
    // not stop the installation.
    constexpr int BoundMs = 2000;
    // Placed too: were it moved during the copy, the background it uncovers would not be
    // painted again until the copy is over.
    waitForWindow(*windowHandle(), BoundMs,
                  [this] { return windowHandle()->isExposed() && placer_->inPlace(); });
    repaint();
}

void TForm4::showFileName(const QString& name) {
    FileLabel->setText(name);
    repaint();
}

void TForm4::CancelBtnClick() {
    hide();
    app_.services().messages.show(&app_.form1(), MessageKind::Warning, MessageButton::Ok,
                                  QStringLiteral("Installation is not complete"));
    app_.form1().close();
}

// Escape, or a close by the window manager, is the Cancel button.
void TForm4::reject() {
    CancelBtnClick();
}
