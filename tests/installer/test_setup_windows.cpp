/*
 * Drives the installer's real windows inside the test process, from the opening dialogs to the
 * closing message. init() builds a source folder, a file system that can be told to fail, scripted
 * message boxes and a menu in folders of its own; start() hands these to a SetupApplication and
 * waits for the paths dialog. The tests then click, type or call the handlers, and look at the
 * windows, the messages shown, the files on disk and how often the main form reported closing. A
 * click on OK returns only when the installation has ended or stopped, so results can be read
 * right after it. Hooks called before a write are the way to look at the progress dialog in
 * mid-copy.
 */
#include "installer/Changdir.h"
#include "installer/DesktopMenu.h"
#include "installer/DirectoryList.h"
#include "installer/DriveBox.h"
#include "installer/Gauge.h"
#include "installer/InstallPaths.h"
#include "installer/MessageBoxes.h"
#include "installer/Progress.h"
#include "installer/Setmain.h"
#include "installer/SetupApplication.h"
#include "installer/StartMenu.h"
#include "installer/Startcop.h"

#include "support/TestMain.h"
#include "tests/installer/DesktopEntryReader.h"
#include "tests/installer/FaultyFileSystem.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

namespace {

// The installer's own list: on Windows the program's libraries and plugins in their folders too.
const QStringList Files = [] {
    QStringList names;
    for (const char* name : InstallPaths::FileList)
        names << name;
    return names;
}();
const QString NotComplete = "Installation is not complete";

QByteArray contents(const QString& name) {
    // The icon is the 10000-byte file of three blocks.
    if (name == "TORVIK.png")
        return QByteArray(10000, 'p');
    if (name == "TORVIK")
        return "#!/bin/sh\necho TORVIK\n";
    // Each name gives different bytes, so a file copied under another's name is noticed.
    return name.toUtf8().repeated(100);
}

// The desktop's menu in folders of the test's own: the freedesktop menu's files, or on Windows
// a Start menu's Programs folder.
struct MenuRig {
#ifdef Q_OS_WIN
    explicit MenuRig(const QString& root) : root(root), menu(root + "/programs") {}
    QString root;
    StartMenu menu;

    // The program the item starts; empty without an item.
    QString itemProgram() const {
        // The shortcut lies inside the group's folder, so it cannot exist without the group.
        return StartMenu::read(root + "/programs/TORVIK/TORVIK V2.02.lnk").program;
    }
    bool groupMade() const {
        return QFileInfo(root + "/programs/TORVIK").isDir();
    }
    bool anyMade() const {
        return QFileInfo::exists(root + "/programs");
    }
    // A file where the group's folder, or where every folder of the menu, would be.
    QString groupBlocker() const {
        return root + "/programs/TORVIK";
    }
    QString menuBlocker() const {
        return root + "/programs";
    }
#else
    explicit MenuRig(const QString& root) : root(root), menu(root + "/data", root + "/config") {}
    QString root;
    XdgMenu menu;

    // Takes the first argument of the entry's Exec after unquoting; no entry gives an empty string
    // instead of a failing first().
    QString itemProgram() const {
        const QStringList exec = execArguments(
            readEntry(root + "/data/applications/torvik-TORVIK_V2.02.desktop").value("Exec"));
        return exec.isEmpty() ? QString() : exec.first();
    }
    bool groupMade() const {
        return QFile::exists(root + "/config/menus/applications-merged/torvik-TORVIK.menu");
    }
    bool anyMade() const {
        return QFileInfo::exists(root + "/data") || QFileInfo::exists(root + "/config");
    }
    // The group's menu file is under config and the item's entry under data, so a file in place of
    // config stops the group alone.
    QString groupBlocker() const {
        return root + "/config";
    }
    // Blocking data stops the item and the group too, since the group also keeps a file there.
    QString menuBlocker() const {
        return root + "/data";
    }
#endif
};

// Paths as the dialogs show them: with the system's separators.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A file that can't be opened gives a marker instead of empty bytes, so it is not taken for an
// empty file.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The gauge's text each time it is painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(Gauge* gauge) : gauge_(gauge) { gauge->installEventFilter(this); }
    QString painted;

protected:
    // The filter sees the event before the gauge does, and returning false lets the gauge paint as
    // usual. The text kept is that of the latest paint, which may lag behind the gauge's current
    // text.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = gauge_->text();
        return false;
    }

private:
    Gauge* gauge_;
};

// Whether the window was painted while on screen; a paint before that is lost.
class OnScreenPaintWatch : public QObject {
public:
    explicit OnScreenPaintWatch(QWidget* window) : window_(window) {
        window->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // windowHandle() is null until the native window exists, so it is tested before it is
        // asked about exposure.
        if (event->type() == QEvent::Paint && window_->windowHandle() &&
            window_->windowHandle()->isExposed())
            painted = true;
        return false;
    }

private:
    QWidget* window_;
};

// Activation reaches the dialog from the window system some time after it is shown.
bool activated(TForm3& dialog) {
    // A dialog that is active already sends no new signal, so its state is looked at first and the
    // spy waits only otherwise, for at most five seconds.
    QSignalSpy spy(&dialog, &TForm3::activated);
    return dialog.isActiveWindow() || spy.wait(5000);
}

} // namespace

class TestSetupWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithBackgroundAndPathsDialog();
    void changeDirectory_data();
    void changeDirectory();
    void activationResetsTheList();
    void listGivesFullPathsAndDriveBoxFollows();
    void frameThatComesLateIsCounted_data();
    void frameThatComesLateIsCounted();
    void dialogMovedByTheUserStays();
    void enterInTheListOpensTheFolderOnly_data();
    void enterInTheListOpensTheFolderOnly();
    void tildeStandsForHome();
    void directoryRows();
    void mountPointOf_data();
    void mountPointOf();

    void installs();
    void progressIsOnScreenBeforeTheFirstBlock();
    void cancelInPathsDialog();
    void directoryCannotBeCreated();
    void copyFailureEndsTheInstaller_data();
    void copyFailureEndsTheInstaller();
    void menuFailuresStillComplete_data();
    void menuFailuresStillComplete();
    void destinationEqualToSourceKeepsTheSource();

private:
    void start(const QString& destination);
    QString tmp(const QString& name) const { return dir_->filePath(name); }
    QList<ShownMessage> shown() const { return messages_->shown(); }

    // Members are destroyed from the last to the first, so the spy and the application go before
    // the menu, messages, file system and folder they work with.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FaultyFileSystem> files_;
    std::unique_ptr<ScriptedMessageBoxes> messages_;
    std::unique_ptr<MenuRig> menu_;
    std::unique_ptr<SetupApplication> app_;
    std::unique_ptr<QSignalSpy> closed_;
    QString source_;
    QString home_;
};

void TestSetupWindows::initTestCase() {
    // The installer hides and closes its windows while the tests go on; with Qt's default, closing
    // the last one would ask the test's own application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestSetupWindows::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    source_ = tmp("dist");
    home_ = tmp("home");
    QVERIFY(QDir().mkpath(source_));
    // The projects folder gives the directory list a subfolder to open.
    QVERIFY(QDir().mkpath(home_ + "/projects"));
    for (const QString& name : Files) {
        QFile file(source_ + "/" + name);
        // A name in the list may contain a folder, as platforms/qwindows.dll does on Windows, and
        // QFile does not create it.
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents(name));
    }
#ifndef Q_OS_WIN
    // installs() expects the installed program to be executable, so its source has to be.
    QVERIFY(QFile::setPermissions(source_ + "/TORVIK",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
#endif
    files_ = std::make_unique<FaultyFileSystem>();
    messages_ = std::make_unique<ScriptedMessageBoxes>();
    menu_ = std::make_unique<MenuRig>(dir_->path());
}

void TestSetupWindows::cleanup() {
    // The application goes here, ahead of the next init(), which replaces the services it was
    // built with.
    closed_.reset();
    app_.reset();
}

void TestSetupWindows::start(const QString& destination) {
    // The services are given by position, so the order must follow the members of SetupServices:
    // source, destination and home are all strings and would swap without a compile error.
    app_ = std::make_unique<SetupApplication>(
        SetupServices{*files_, *messages_, menu_->menu, source_, destination, home_});
    // Connected before start(), so that a close during start-up would be counted too.
    closed_ = std::make_unique<QSignalSpy>(&app_->form1(), &TForm1::closed);
    app_->start();
    QVERIFY(QTest::qWaitForWindowExposed(&app_->form2()));
}

void TestSetupWindows::startsWithBackgroundAndPathsDialog() {
    start(tmp("dest"));
    TForm1& form1 = app_->form1();
    TForm2& form2 = app_->form2();
    QVERIFY(form1.isVisible());
    QVERIFY(form1.isFullScreen());
    QVERIFY(form2.isVisible());
    QVERIFY(!app_->form3().isVisible());
    QVERIFY(!app_->form4().isVisible());

    // grab() renders the form itself, so the colour does not depend on what covers it on screen.
    QCOMPARE(form1.grab().toImage().pixelColor(form1.width() - 5, form1.height() - 5),
             QColor(7, 7, 208));
    QCOMPARE(form2.windowTitle(), QString("TORVIK Installation"));
    QCOMPARE(form2.size(), QSize(361, 251));
    QCOMPARE(form2.SourcePanel->text(), native(source_));
    QCOMPARE(form2.DestPanel->text(), native(tmp("dest")));
    QCOMPARE(form2.ChanceBtn->toolTip(), QString("to chance destination path"));
    QCOMPARE(form2.OKBtn->toolTip(), QString("to begin installation"));
    QCOMPARE(form2.CancelBtn->toolTip(), QString("to abort installation"));
    // Asks the form for its own focus widget, which is known even while another window is active.
    QCOMPARE(form2.focusWidget(), form2.OKBtn);

    // Right and bottom edges, frame included, 20 pixels inside the background's.
    const QRect area = form1.area();
    QCOMPARE(form2.frameGeometry().bottomRight(), area.bottomRight() - QPoint(20, 20));

    // A path that looks like markup is still shown as it stands.
    const QString odd = "/tmp/<b>x</b>";
    form2.setDestinationPath(odd);
    // Read as rich text, the tags would vanish and leave only the x between the slashes, with a
    // narrower label. The width of the plain text shows that each character is drawn.
    QCOMPARE(form2.DestPanel->sizeHint().width(),
             form2.DestPanel->fontMetrics().horizontalAdvance(native(odd)));
}

void TestSetupWindows::changeDirectory_data() {
    QTest::addColumn<QString>("leaveBy");
    QTest::addColumn<bool>("taken");
    QTest::newRow("OK takes CurPath as typed") << "ok" << true;
    QTest::newRow("Cancel keeps the destination") << "cancel" << false;
    QTest::newRow("Escape is Cancel") << "escape" << false;
    QTest::newRow("closing by the frame keeps it") << "close" << false;
}

void TestSetupWindows::changeDirectory() {
    QFETCH(QString, leaveBy);
    QFETCH(bool, taken);
    start(tmp("dest"));
    TForm2& form2 = app_->form2();
    TForm3& form3 = app_->form3();

    QTest::mouseClick(form2.ChanceBtn, Qt::LeftButton);
    QVERIFY(!form2.isVisible());
    QVERIFY(form3.isVisible());
    QVERIFY(activated(form3));
    QCOMPARE(form3.windowTitle(), QString("Change Directory"));
    const QRect area = app_->form1().area();
    QCOMPARE(form3.frameGeometry().bottomRight(), area.bottomRight() - QPoint(5, 5));
    // The dialog opens at the home folder, not at the destination chosen so far.
    QCOMPARE(form3.DirList->directory(), home_);
    QCOMPARE(form3.CurPath->text(), native(home_));

    // Typed letters keep their case: these are two different folders here.
    const QString typed = tmp("Mixed Case/sub");
    // Cleared first, because keyClicks() types into the text that is there.
    form3.CurPath->clear();
    QTest::keyClicks(form3.CurPath, typed);
    QCOMPARE(form3.CurPath->text(), typed);

    if (leaveBy == "ok")
        QTest::mouseClick(form3.OKBtn, Qt::LeftButton);
    else if (leaveBy == "cancel")
        QTest::mouseClick(form3.CancelB, Qt::LeftButton);
    else if (leaveBy == "escape")
        QTest::keyClick(&form3, Qt::Key_Escape);
    else
        form3.close();

    QVERIFY(!form3.isVisible());
    QVERIFY(form2.isVisible());
    // The typed folder does not exist, yet OK takes it without a message: directories are made
    // only when the installation begins.
    QCOMPARE(form2.destinationPath(), taken ? typed : tmp("dest"));
    QCOMPARE(form2.DestPanel->text(), native(form2.destinationPath()));
    QVERIFY(shown().isEmpty());
    // Whichever way the dialog is left, the installer goes on.
    QCOMPARE(closed_->count(), 0);
}

void TestSetupWindows::activationResetsTheList() {
    start(tmp("dest"));
    TForm3& form3 = app_->form3();
    app_->form2().ChanceBtnClick();
    QVERIFY(activated(form3));
    // This text is expected to be lost: each activation sets the list, and with it Current Path,
    // back to home.
    form3.CurPath->setText("/typed/before/switching");

    // Another window in front, then back to the dialog.
    QWidget other;
    other.show();
    other.activateWindow();
    // The dialog must first be seen to lose activation; activated() would otherwise return at once
    // on the old state, before any reset.
    QTRY_VERIFY(!form3.isActiveWindow());
    form3.activateWindow();
    QVERIFY(activated(form3));
    QCOMPARE(form3.CurPath->text(), native(home_));
}

void TestSetupWindows::listGivesFullPathsAndDriveBoxFollows() {
    start(tmp("dest"));
    TForm3& form3 = app_->form3();
    // The name comes to 4*26+3 = 107 characters, so a path shortened for display would differ from
    // the full one.
    const QString deep = home_ + "/" + QString("a rather long folder name ").repeated(4) + "end";
    QVERIFY(QDir().mkpath(deep));
    // The mounts are set by hand to make the result the same on each machine. home_ lies within
    // both, and the deeper one must be selected.
    form3.DriveComboBox1->setMountPoints({QDir::rootPath(), home_});
    form3.DirList->setDirectory(home_);
    QCOMPARE(form3.DriveComboBox1->currentText(), home_);

    // Activating a subdirectory's line makes it current; CurPath gets its whole path.
    QList<QTreeWidgetItem*> found =
        form3.DirList->findItems(QFileInfo(deep).fileName(), Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    emit form3.DirList->itemActivated(found.first(), 0);
    QCOMPARE(form3.DirList->directory(), deep);
    QCOMPARE(form3.CurPath->text(), native(deep));

    // Choosing the root mount (the system drive) moves the list there.
    form3.DriveComboBox1->setCurrentIndex(0);
    // QComboBox sends activated only for a user's choice, not for setCurrentIndex(), so the signal
    // is sent by hand.
    emit form3.DriveComboBox1->activated(0);
    QCOMPARE(form3.DirList->directory(), QDir::rootPath());
    QCOMPARE(form3.CurPath->text(), native(QDir::rootPath()));

    // A directory that has gone gives its nearest existing parent.
    form3.DirList->setDirectory(home_ + "/gone/away");
    QCOMPARE(form3.CurPath->text(), native(home_));
}

// A window manager frames a dialog only after it is shown: the outer size grows some events
// later, as it does here, and the dialog must still end up where it belongs.
void TestSetupWindows::frameThatComesLateIsCounted_data() {
    QTest::addColumn<QString>("dialog");
    QTest::newRow("paths dialog, 20 pixels inside") << "paths";
    QTest::newRow("change-directory dialog, 5 pixels inside") << "change";
    QTest::newRow("progress dialog, centred") << "progress";
}

void TestSetupWindows::frameThatComesLateIsCounted() {
    QFETCH(QString, dialog);
    start(tmp("dest"));
    QDialog* shown = &app_->form2();
    if (dialog == "change") {
        app_->form2().ChanceBtnClick();
        shown = &app_->form3();
    } else if (dialog == "progress") {
        // The progress dialog is shown directly, without an installation, as only its place
        // matters here.
        app_->form2().hide();
        app_->form4().show();
        shown = &app_->form4();
    }
    // The dialog has to be on screen before its frame is read.
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QRect area = app_->form1().area();
    const auto placed = [&] {
        const QRect frame = shown->frameGeometry();
        if (dialog == "paths")
            return frame.bottomRight() == area.bottomRight() - QPoint(20, 20);
        if (dialog == "change")
            return frame.bottomRight() == area.bottomRight() - QPoint(5, 5);
        return (frame.center() - area.center()).manhattanLength() <= 1;
    };
    // The place is right before the size changes, so the later check can only be met by placing
    // the dialog again.
    QVERIFY(placed());

    // Two pixels wider and 21 higher, as a border of 1 and a title of 20 would make it. Left where
    // it was, a corner dialog would stick out by 2 and 21, and the centre of the progress dialog
    // would be off by about 1 and 10, beyond the slack of 1.
    shown->setFixedSize(shown->size() + QSize(2, 21));
    QTRY_VERIFY2(placed(), qPrintable(QString("frame at %1,%2")
                                          .arg(shown->frameGeometry().right())
                                          .arg(shown->frameGeometry().bottom())));
}

void TestSetupWindows::dialogMovedByTheUserStays() {
    start(tmp("dest"));
    TForm2& form2 = app_->form2();
    form2.move(100, 120);
    QTRY_COMPARE(form2.frameGeometry().topLeft(), QPoint(100, 120));
    // Gives a pending placement the chance to run; one that ignored the user's move would pull the
    // dialog back to the corner here.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(form2.frameGeometry().topLeft(), QPoint(100, 120));
    // Back from the change-directory dialog it is where the user left it.
    form2.ChanceBtnClick();
    QVERIFY(activated(app_->form3()));
    QTest::mouseClick(app_->form3().CancelB, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(&form2));
    QCOMPARE(form2.frameGeometry().topLeft(), QPoint(100, 120));
}

void TestSetupWindows::enterInTheListOpensTheFolderOnly_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // Qt reports the keypad's Enter as a key of its own with a modifier, so handling Return alone
    // would miss it.
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestSetupWindows::enterInTheListOpensTheFolderOnly() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const QString deeper = home_ + "/projects/deeper";
    QVERIFY(QDir().mkpath(deeper));
    start(tmp("dest"));
    TForm3& form3 = app_->form3();
    app_->form2().ChanceBtnClick();
    QVERIFY(activated(form3));
    form3.DirList->setFocus();

    // Two levels down by the keyboard alone.
    for (const QString& folder : {home_ + "/projects", deeper}) {
        const QList<QTreeWidgetItem*> found = form3.DirList->findItems(
            QFileInfo(folder).fileName(), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        // Setting the current item only selects the row; the folder is opened by the key that
        // follows.
        form3.DirList->setCurrentItem(found.first());
        QTest::keyClick(form3.DirList, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form3.DirList->directory(), folder);
        QCOMPARE(form3.CurPath->text(), native(folder));
        // The same key must not go on from the list to the dialog, where it would press OK and
        // take the folder as destination.
        QVERIFY(form3.isVisible());
        QVERIFY(!app_->form2().isVisible());
        QCOMPARE(app_->form2().destinationPath(), tmp("dest"));
    }

    // In Current Path, Enter still is OK.
    QTest::keyClick(form3.CurPath, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!form3.isVisible());
    QCOMPARE(app_->form2().destinationPath(), deeper);
}

void TestSetupWindows::tildeStandsForHome() {
    start(tmp("dest"));
    TForm3& form3 = app_->form3();
    app_->form2().ChanceBtnClick();
    QVERIFY(activated(form3));
    form3.CurPath->clear();
    QTest::keyClicks(form3.CurPath, "~/TORVIK here");
    QTest::mouseClick(form3.OKBtn, Qt::LeftButton);
    // A typed ~ stands for the home of the process, not for the home_ folder handed to the
    // application, which only sets where the list begins.
    const QString expected = QDir::homePath() + "/TORVIK here";
    QCOMPARE(app_->form2().destinationPath(), expected);
    QCOMPARE(app_->form2().DestPanel->text(), native(expected));
}

void TestSetupWindows::directoryRows() {
    // Each folder on the way is an open row one level deeper than its parent, and the subfolders
    // follow as closed rows below the last: home is level 1, anna 2, and a and b c are both 3.
    const QList<DirectoryRow> rows = ::directoryRows("/home/anna", {"a", "b c"});
    const QList<DirectoryRow> expected{{"/", "/", 0, true},
                                       {"home", "/home", 1, true},
                                       {"anna", "/home/anna", 2, true},
                                       {"a", "/home/anna/a", 3, false},
                                       {"b c", "/home/anna/b c", 3, false}};
    QCOMPARE(rows, expected);
    // The root already ends in a separator, so its child is "/etc" and not "//etc".
    const QList<DirectoryRow> root = ::directoryRows("/", {"etc"});
    QCOMPARE(root, (QList<DirectoryRow>{{"/", "/", 0, true}, {"etc", "/etc", 1, false}}));
    // A drive's root heads its paths.
    QCOMPARE(::directoryRows("C:/Users", {"anna"}),
             (QList<DirectoryRow>{{"C:/", "C:/", 0, true},
                                  {"Users", "C:/Users", 1, true},
                                  {"anna", "C:/Users/anna", 2, false}}));
    QCOMPARE(::directoryRows("D:/", {"x"}),
             (QList<DirectoryRow>{{"D:/", "D:/", 0, true}, {"x", "D:/x", 1, false}}));
}

void TestSetupWindows::mountPointOf_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("inside a mount") << "/home/anna/x"
                                    << "/home";
    QTest::newRow("the mount itself") << "/home"
                                      << "/home";
    // "/home" is a prefix of "/homes/x" as text, but a mount matches only up to a separator or the
    // path's end, which leaves the root.
    QTest::newRow("a name that only starts alike") << "/homes/x"
                                                   << "/";
    QTest::newRow("deepest of nested mounts") << "/media/usb/disk/x"
                                              << "/media/usb/disk";
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("a drive") << "D:/work/x"
                             << "D:/";
    QTest::newRow("a drive's root") << "C:/"
                                    << "C:/";
}

void TestSetupWindows::mountPointOf() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // /media/usb comes before /media/usb/disk here, so stopping at the first match would give the
    // wrong mount for the nested row; the longest match has to win.
    QCOMPARE(::mountPointOf(path, {"/", "/home", "/media/usb", "/media/usb/disk", "C:/", "D:/"}),
             expected);
}

void TestSetupWindows::installs() {
    // Three levels are missing, one with a blank in its name, so the installer has to make each
    // parent first.
    const QString destination = tmp("dest dir/a/b");
    start(destination);
    TForm4& progress = app_->form4();
    PaintWatch watch(progress.Gauge1);
    QStringList written;
    QStringList paintedAtWrite;
    files_->beforeWrite = [&](const QString& path, qint64) {
        const QString name = QDir(destination).relativeFilePath(path);
        // A file written in several blocks is listed once, but one taken up again after another
        // file would appear twice and fail the comparison with Files.
        if (written.isEmpty() || written.last() != name)
            written.append(name);
        // The label must already name the file when its first block is written, not only after the
        // copy.
        QCOMPARE(progress.FileLabel->text(), name);
        QVERIFY(progress.isVisible());
        if (name == "TORVIK.png")
            paintedAtWrite.append(watch.painted);
    };

    QTest::mouseClick(app_->form2().OKBtn, Qt::LeftButton);

    QCOMPARE(written, Files);
    // Each block is shown before it is written.
    QCOMPARE(paintedAtWrite, (QStringList{"40%", "81%", "100%"}));
    for (const QString& name : Files)
        QCOMPARE(readBytes(destination + "/" + name), contents(name));
    const QString program = destination + "/" + InstallPaths::programFile();
    QVERIFY(QFileInfo(program).isExecutable());
    QVERIFY(menu_->groupMade());
    QCOMPARE(menu_->itemProgram(), program);

    QCOMPARE(shown(), (QList<ShownMessage>{{MessageKind::Information, MessageButton::Ok,
                                            "Installation is complete"}}));
    QVERIFY(!progress.isVisible());
    QVERIFY(!app_->form1().isVisible());
    // Exactly one close: a second would mean that the ending ran twice.
    QCOMPARE(closed_->count(), 1);
}

void TestSetupWindows::progressIsOnScreenBeforeTheFirstBlock() {
    start(tmp("dest"));
    TForm4& progress = app_->form4();
    OnScreenPaintWatch watch(&progress);
    bool onScreenAtFirstWrite = false;
    bool paintedAtFirstWrite = false;
    bool first = true;
    files_->beforeWrite = [&](const QString&, qint64) {
        // std::exchange returns the old value and clears the flag, so only the first block gets
        // past this line.
        if (!std::exchange(first, false))
            return;
        // Sampled inside the hook, since the dialog is hidden again by the time the click returns.
        onScreenAtFirstWrite = progress.windowHandle()->isExposed();
        paintedAtFirstWrite = watch.painted;
    };
    QTest::mouseClick(app_->form2().OKBtn, Qt::LeftButton);
    // Tells a run without any write apart from one whose dialog came too late.
    QVERIFY(!first);
    QVERIFY(onScreenAtFirstWrite);
    QVERIFY(paintedAtFirstWrite);
}

void TestSetupWindows::cancelInPathsDialog() {
    start(tmp("dest"));
    QTest::mouseClick(app_->form2().CancelBtn, Qt::LeftButton);
    QCOMPARE(shown(),
             (QList<ShownMessage>{{MessageKind::Warning, MessageButton::Ok, NotComplete}}));
    QCOMPARE(closed_->count(), 1);
    // Directories are not made until OK, so cancelling leaves no empty destination behind.
    QVERIFY(!QFileInfo::exists(tmp("dest")));
}

void TestSetupWindows::directoryCannotBeCreated() {
    // A plain file where a parent directory should be makes creation fail whatever rights the user
    // has.
    QFile blocker(tmp("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    start(tmp("blocker/dest"));
    TForm4& progress = app_->form4();
    app_->form2().OKBtnClick();

    QCOMPARE(shown().size(), 1);
    QCOMPARE(shown()[0].kind, MessageKind::Error);
    // The first directory of the walk already fails: a file holds its name.
    QVERIFY2(shown()[0].text.contains(tmp("blocker")), qPrintable(shown()[0].text));
    // Nothing copied; the progress dialog waits for its Cancel.
    QCOMPARE(closed_->count(), 0);
    QVERIFY(progress.isVisible());
    QCOMPARE(progress.windowTitle(), QString("Installation in progress"));
    QCOMPARE(progress.size(), QSize(402, 140));
    const QRect screen = progress.screen()->geometry();
    const QRect frame = progress.frameGeometry();
    // Centred by the outer size: an unframed 402x140 dialog on a 1024x768 screen would start at
    // 311, 314.
    QCOMPARE(frame.topLeft(),
             QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2));
    QTest::mouseClick(progress.CancelBtn, Qt::LeftButton);
    QCOMPARE(shown().last(), (ShownMessage{MessageKind::Warning, MessageButton::Ok, NotComplete}));
    QVERIFY(!progress.isVisible());
    QCOMPARE(closed_->count(), 1);
}

void TestSetupWindows::copyFailureEndsTheInstaller_data() {
    QTest::addColumn<QString>("fault");
    // The index into Files of the one file that fails. Files before it must be copied whole, and
    // files after it must not be started.
    QTest::addColumn<int>("failing");
    QTest::newRow("destination cannot be written") << "folder in the way" << 1;
    QTest::newRow("source cannot be read") << "source missing" << 2;
    QTest::newRow("short write") << "short write" << 3;
}

void TestSetupWindows::copyFailureEndsTheInstaller() {
    QFETCH(QString, fault);
    QFETCH(int, failing);
    const QString destination = tmp("dest");
    const QString name = Files[failing];
    if (fault == "folder in the way")
        QVERIFY(QDir().mkpath(destination + "/" + name));
    else if (fault == "source missing")
        QVERIFY(QFile::remove(source_ + "/" + name));
    else
        files_->shortWriteAt.insert(destination + "/" + name, 50);
    start(destination);
    QTest::mouseClick(app_->form2().OKBtn, Qt::LeftButton);

    // The error offers Cancel and is followed by the usual warning, so a failed copy ends the same
    // way as a cancelled installation.
    QCOMPARE(shown(), (QList<ShownMessage>{
                          {MessageKind::Error, MessageButton::Cancel, "Can\u00B4t copy file"},
                          {MessageKind::Warning, MessageButton::Ok, NotComplete}}));
    QCOMPARE(closed_->count(), 1);
    for (int i = 0; i < failing; ++i)
        QCOMPARE(readBytes(destination + "/" + Files[i]), contents(Files[i]));
    // With failing at 3 and a list of four files there is nothing after it and the loop does not
    // run; the longer Windows list still has names to check.
    for (int i = failing + 1; i < Files.size(); ++i)
        QVERIFY(!QFileInfo::exists(destination + "/" + Files[i]));
    // No half file is installed, nor anything left beside the files copied before.
    if (fault != "folder in the way") {
        // Hidden files are included so that a leftover whose name begins with a dot is found too.
        // Subfolders need no look: failing is at most 3, and the first four names have no folder
        // on either system.
        QStringList left = QDir(destination).entryList(QDir::Files | QDir::Hidden);
        QStringList copied = Files.mid(0, failing);
        left.sort();
        copied.sort();
        QCOMPARE(left, copied);
    }
    // The menu comes after the copying, so a failed copy must not leave a shortcut to an
    // incomplete program.
    QVERIFY(!menu_->anyMade());
}

void TestSetupWindows::menuFailuresStillComplete_data() {
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QStringList>("texts");
    // Both failures are reported, in the order of the steps, and the closing message still
    // follows.
    QTest::newRow("neither group nor item")
        << "menu"
        << QStringList{"Unable to create group.", "Unable to add item.",
                       "Installation is complete"};
#ifdef Q_OS_WIN
    // The item is a file of the group's folder.
    QTest::newRow("no group") << "group"
                              << QStringList{"Unable to create group.", "Unable to add item.",
                                             "Installation is complete"};
#else
    // Here the item's entry lies outside the blocked folder, so it is still added and only the
    // group is reported.
    QTest::newRow("no group") << "group"
                              << QStringList{"Unable to create group.", "Installation is complete"};
#endif
}

void TestSetupWindows::menuFailuresStillComplete() {
    QFETCH(QString, blocked);
    QFETCH(QStringList, texts);
    QFile blocker(blocked == "group" ? menu_->groupBlocker() : menu_->menuBlocker());
    // The blocker may itself lie in a folder that does not exist yet, as the group's folder does
    // below programs on Windows.
    QVERIFY(QDir().mkpath(QFileInfo(blocker).absolutePath()));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    start(tmp("dest"));
    app_->form2().OKBtnClick();

    // The whole list is compared, so a missing, repeated or misplaced message fails as well.
    QCOMPARE(messages_->texts(), texts);
    for (const ShownMessage& message : shown()) {
        // A menu that can't be made is told as information, not as an error: the program is
        // installed and usable without it.
        QCOMPARE(message.kind, MessageKind::Information);
        QCOMPARE(message.button, MessageButton::Ok);
    }
    for (const QString& name : Files)
        QVERIFY(QFileInfo::exists(tmp("dest/" + name)));
    QCOMPARE(closed_->count(), 1);
}

void TestSetupWindows::destinationEqualToSourceKeepsTheSource() {
    // The added separator makes the two paths differ as text while naming the same folder, so
    // comparing the strings as given would not notice that they are one.
    start(source_ + "/");
    app_->form2().OKBtnClick();
    for (const QString& name : Files)
        QCOMPARE(readBytes(source_ + "/" + name), contents(name));
    QCOMPARE(messages_->texts(), QStringList{"Installation is complete"});
    // The menu item is still made, and its path has a single separator although the destination
    // was given with one at the end.
    QCOMPARE(menu_->itemProgram(), source_ + "/" + InstallPaths::programFile());
}

TORVIK_TEST_MAIN(TestSetupWindows)
#include "test_setup_windows.moc"
