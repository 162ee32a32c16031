/*
 * Shows the source and destination paths and carries out the installation when OK is pressed.
 * OKBtnClick does the whole job in one call on the user interface thread: it shows form4, makes
 * the destination folders, copies each listed file, then asks for the menu group and item.
 * Progress reaches the screen through explicit repaints, as the event loop does not turn during
 * the copy. Cancel, a failed copy and success all finish by closing form1; only a destination that
 * cannot be made leaves form4 open instead.
 */
#include "installer/Startcop.h"

#include "installer/Changdir.h"
#include "installer/DesktopMenu.h"
#include "installer/FileCopy.h"
#include "installer/Fonts.h"
#include "installer/FramePlacer.h"
#include "installer/Gauge.h"
#include "installer/InstallPaths.h"
#include "installer/MessageBoxes.h"
#include "installer/Placement.h"
#include "installer/Progress.h"
#include "installer/Setmain.h"
#include "installer/SetupApplication.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

const QString NotComplete = QStringLiteral("Installation is not complete");

// Returns the label inside the frame, not the frame, so callers can set the text directly. The
// frame belongs to parent and the label to the frame.
QLabel* sunkenPanel(QWidget* parent, QRect geometry, int textWidth) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setGeometry(geometry);
    auto* text = new QLabel(frame);
    // Leaves 2 pixels above and below: a panel 25 high gets a label 21 high.
    text->setGeometry(7, 2, textWidth, geometry.height() - 4);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A path is shown as it stands, even when it looks like markup.
    text->setTextFormat(Qt::PlainText);
    return text;
}

QPushButton* button(QWidget* parent, const QString& text, QPoint at, const QString& hint) {
    auto* result = new QPushButton(text, parent);
    result->setGeometry(at.x(), at.y(), 89, 26);
    result->setToolTip(hint);
    return result;
}

// The gauge is repainted at once after each block: nothing else is painted while copying.
class GaugeProgress : public CopyProgress {
public:
    explicit GaugeProgress(Gauge& gauge) : gauge_(gauge) {}
    void setMaximum(qint64 size) override {
        gauge_.setMaxValue(size);
        gauge_.repaint();
    }
    void setPosition(qint64 copied) override {
        gauge_.setProgress(copied);
        gauge_.repaint();
    }

private:
    Gauge& gauge_;
};

} // namespace

// The window flags ask for a title but no close button, so the dialog's own buttons are the
// ordinary way out.
TForm2::TForm2(SetupApplication& app)
    : QDialog(&app.form1(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowStaysOnTopHint),
      app_(app) {
    setWindowTitle(QStringLiteral("TORVIK Installation"));
    setFixedSize(361, 251);
    setFont(arialFont(13));

    auto* sourceLabel = new QLabel(QStringLiteral("Source Path"), this);
    sourceLabel->move(18, 25);
    SourcePanel = sunkenPanel(this, QRect(16, 50, 329, 25), 315);
    auto* destLabel = new QLabel(QStringLiteral("Destination Path"), this);
    destLabel->move(17, 95);
    DestPanel = sunkenPanel(this, QRect(17, 120, 329, 25), 315);

    // A line along the bottom edge of its area.
    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setGeometry(10, 186 + 19 - 2, 343, 2);

    ChanceBtn = button(this, QStringLiteral("Chance..."), {256, 168},
                       QStringLiteral("to chance destination path"));
    ChanceBtn->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    OKBtn = button(this, QStringLiteral("OK"), {16, 215}, QStringLiteral("to begin installation"));
    OKBtn->setDefault(true);
    CancelBtn =
        button(this, QStringLiteral("Cancel"), {130, 215}, QStringLiteral("to abort installation"));

    connect(ChanceBtn, &QPushButton::clicked, this, &TForm2::ChanceBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TForm2::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TForm2::CancelBtnClick);

    placer_ = new FramePlacer(*this, [this](const QSize& outer) {
        // Keeps the frame 20 pixels off the right and bottom edges: on a 1920 by 1080 screen a
        // frame of 370 by 290 goes to (1530, 770).
        return insideBottomRight(app_.form1().area(), outer, 20);
    });
    // Must stay last, as it fills both panels and uses placer_.
    FormCreate();
}

void TForm2::FormCreate() {
    sourcePath_ = app_.services().sourcePath;
    // Shown as the system writes paths (C:\TORVIK on Windows).
    SourcePanel->setText(QDir::toNativeSeparators(sourcePath_));
    setDestinationPath(app_.services().destinationPath);
    placer_->place();
}

// Sets the path and its panel together, so what is shown is what OK installs to. The member keeps
// the separators it was given; only the display is converted.
void TForm2::setDestinationPath(const QString& path) {
    destinationPath_ = path;
    DestPanel->setText(QDir::toNativeSeparators(path));
}

QString TForm2::CheckBackSlash(const QString& path) {
    return InstallPaths::checkBackSlash(path);
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm2::FormShow() {
    // Later shows keep the place the user may have moved it to.
    if (!shownBefore_)
        placer_->place();
    shownBefore_ = true;
    // Done on each show, so OK has the focus again when the dialog comes back after ChanceBtnClick
    // hid it.
    OKBtn->setFocus();
}

// Escape or a close by the window manager must not leave the user with the background alone.
void TForm2::reject() {
    CancelBtnClick();
}

void TForm2::ChanceBtnClick() {
    hide();
    app_.form3().show();
}

void TForm2::CancelBtnClick() {
    hide();
    // The box belongs to form1, since this dialog is already hidden.
    app_.services().messages.show(&app_.form1(), MessageKind::Warning, MessageButton::Ok,
                                  NotComplete);
    app_.form1().close();
}

// Does not return until the installation has succeeded or failed. The order matters: the progress
// dialog must be on screen before the copy starts, because nothing but direct repaints reaches it
// afterwards.
void TForm2::OKBtnClick() {
    MessageBoxes& messages = app_.services().messages;
    TForm4& progress = app_.form4();
    hide();
    progress.showOnScreen();

    // A working copy, so destinationPath_ stays as the user chose it.
    QString destination = destinationPath_;
    QString error;
    if (!createDestination(destination, &error)) {
        // The progress dialog stays; its Cancel ends the installer.
        messages.show(&progress, MessageKind::Error, MessageButton::Ok, error);
        return;
    }
    // File names are appended below by plain concatenation, so both paths go through
    // CheckBackSlash first.
    destination = CheckBackSlash(destination);
    const QString source = CheckBackSlash(sourcePath_);

    for (const char* name : InstallPaths::FileList) {
        const QString file = QString::fromLatin1(name);
        progress.showFileName(file);
        // A file of a subfolder (the Qt plugins) gets its folder made first.
        const QString subfolder = InstallPaths::subfolderOf(file);
        // The reason a subfolder could not be made is dropped; the user gets the same message as
        // for a failed copy.
        QString ignored;
        // The folder is made before the copy is tried, and a file without a subfolder goes
        // straight to Copy. The first failure ends the installation; files copied before it are
        // left in place.
        if ((!subfolder.isEmpty() && !createDestination(destination + subfolder, &ignored)) ||
            !Copy(source + file, destination + file)) {
            messages.show(&progress, MessageKind::Error, MessageButton::Cancel,
                          QStringLiteral("Can\u00B4t copy file"));
            messages.show(&progress, MessageKind::Warning, MessageButton::Ok, NotComplete);
            progress.hide();
            app_.form1().close();
            return;
        }
    }

    // A missing group or item is reported but does not undo the installation, as the files are
    // already in place. AddItem is tried even after CreateGroup has failed, so both messages can
    // appear.
    if (!CreateGroup())
        messages.show(&progress, MessageKind::Information, MessageButton::Ok,
                      QStringLiteral("Unable to create group."));
    if (!AddItem(destination + InstallPaths::programFile(), destination + InstallPaths::iconFile()))
        messages.show(&progress, MessageKind::Information, MessageButton::Ok,
                      QStringLiteral("Unable to add item."));

    app_.form1().raise();
    progress.hide();
    // Owned by form1, because the progress dialog has just been hidden.
    messages.show(&app_.form1(), MessageKind::Information, MessageButton::Ok,
                  QStringLiteral("Installation is complete"));
    app_.form1().close();
}

// Makes the directories of the path that do not exist yet, in the order the list gives them, and
// stops at the first failure. Those made before it remain. An empty list counts as success, so an
// existing destination is accepted.
bool TForm2::createDestination(const QString& destination, QString* error) {
    SetupFileSystem& files = app_.services().files;
    // The check goes through the services' file system, the same one that creates the directories,
    // so both see the same state.
    const QStringList missing = InstallPaths::directoriesToCreate(
        destination, [&files](const QString& dir) { return files.directoryExists(dir); });
    for (const QString& dir : missing) {
        if (!files.createDirectory(dir, error))
            return false;
    }
    return true;
}

bool TForm2::Copy(const QString& source, const QString& destination) {
    // Drives the gauge of form4, which OKBtnClick has already shown.
    GaugeProgress progress(*app_.form4().Gauge1);
    // Any result other than Failed lets the installation go on.
    return copyFile(app_.services().files, source, destination, progress) != CopyResult::Failed;
}

bool TForm2::CreateGroup() {
    return app_.services().menu.createGroup(QStringLiteral("TORVIK"));
}

bool TForm2::AddItem(const QString& program, const QString& icon) {
    return app_.services().menu.addItem(program, QStringLiteral("TORVIK V2.02"), icon);
}
