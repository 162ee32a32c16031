/*
 * Lets the user choose a destination folder and hands it to form2. The drive box is tied to
 * DirList, whose directoryChanged signal writes the path into CurPath; OK reads CurPath alone, so
 * typed text counts as much as a choice in the list. Each way out brings form2 back, but just OK
 * changes its path.
 */
#include "installer/Changdir.h"

#include "installer/DirectoryList.h"
#include "installer/DriveBox.h"
#include "installer/Fonts.h"
#include "installer/FramePlacer.h"
#include "installer/InstallPaths.h"
#include "installer/Placement.h"
#include "installer/Setmain.h"
#include "installer/SetupApplication.h"
#include "installer/Startcop.h"

#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm3::TForm3(SetupApplication& app)
    : QDialog(&app.form1(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      app_(app) {
    setWindowTitle(QStringLiteral("Change Directory"));
    setFixedSize(257, 317);
    setFont(arialFont(13));

    (new QLabel(QStringLiteral("Current Path"), this))->move(16, 9);
    // Letters stay as typed: file names differ by case here.
    CurPath = new QLineEdit(this);
    CurPath->setGeometry(16, 32, 225, 25);
    (new QLabel(QStringLiteral("Directory"), this))->move(16, 64);
    DirList = new DirectoryList(this);
    DirList->setGeometry(16, 89, 225, 112);
    DriveComboBox1 = new DriveBox(this);
    DriveComboBox1->setGeometry(16, 224, 225, 22);
    DriveComboBox1->setDirList(DirList);

    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setGeometry(0, 257, 257, 2);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setGeometry(18, 274, 89, 26);
    OKBtn->setDefault(true);
    CancelB = new QPushButton(QStringLiteral("Cancel"), this);
    CancelB->setGeometry(152, 274, 89, 26);

    connect(DirList, &DirectoryList::directoryChanged, this, &TForm3::DirListChange);
    connect(OKBtn, &QPushButton::clicked, this, &TForm3::OKBtnClick);
    connect(CancelB, &QPushButton::clicked, this, &TForm3::CancelBClick);

    // form1's area is read when the placer calls this, not when the dialog is built.
    placer_ = new FramePlacer(*this, [this](const QSize& outer) {
        return insideBottomRight(app_.form1().area(), outer, 5);
    });
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm3::FormShow() {
    placer_->place();
}

void TForm3::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // ActivationChange comes on losing activation as well as on gaining it; the second test lets
    // just the gain through. The list therefore returns to listStartDirectory each time the window
    // becomes active, not just when it opens.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TForm3::FormActivate() {
    DirList->setDirectory(app_.services().listStartDirectory);
    emit activated();
}

// The full path, never a shortened one: that would name no real directory.
void TForm3::DirListChange(const QString& directory) {
    CurPath->setText(QDir::toNativeSeparators(directory));
}

// fromNativeSeparators() reverses the conversion made in DirListChange(), so form2 gets the path
// with '/' separators, after expandHome() has been given the home directory.
void TForm3::OKBtnClick() {
    hide();
    app_.form2().show();
    app_.form2().setDestinationPath(
        InstallPaths::expandHome(QDir::fromNativeSeparators(CurPath->text()), QDir::homePath()));
}

void TForm3::CancelBClick() {
    hide();
    app_.form2().show();
}

// QDialog calls this for the Escape key. The base version would close the dialog without showing
// form2 again.
void TForm3::reject() {
    CancelBClick();
}

// Leaves out QDialog::closeEvent(), which would call reject() and so run the Cancel path as well.
void TForm3::closeEvent(QCloseEvent* event) {
    event->accept();
    FormClose();
}

void TForm3::FormClose() {
    app_.form2().show();
}
