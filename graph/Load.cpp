/*
 * Builds a small fixed note with one label in a raised panel and shows it through
 * ui::showPainted(), bounded by OnScreenBoundMs.
 */
#include "graph/Load.h"

#include "ui/OnScreen.h"
#include "ui/Placement.h"

#include <QFont>
#include <QFrame>
#include <QLabel>

TLoadWindow::TLoadWindow(QWidget* parent) : QDialog(parent) {
    placer_ = ui::setUpFixedDialog(*this, QStringLiteral("Info"), QSize(224, 81));
    // Set before the label exists, so adjustSize() measures the text in this font.
    QFont system;
    system.setPixelSize(13);
    system.setBold(true);
    setFont(system);
    Panel1 = new QFrame(this);
    Panel1->setGeometry(8, 11, 207, 59);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label1 = new QLabel(QStringLiteral("Load File ..."), Panel1);
    Label1->move(66, 22);
    Label1->adjustSize();
}

void TLoadWindow::showOnScreen() {
    ui::showPainted(*this, OnScreenBoundMs, placer_);
}
