/*
 * Asks QtDialogs for a file to open and a file to save, and checks that the dialog's frame is
 * centred on the available area of the main window's screen. Each data row holds the question as a
 * callable, so one test body serves both. The question blocks while the dialog runs its own event
 * loop, so a timer started beforehand measures the frame and rejects the dialog from inside that
 * loop.
 */
#include "platform/qt/QtDialogs.h"
#include "ui/Placement.h"

#include "support/TestMain.h"

#include <QFileDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using FileQuestion = std::function<QString(QtDialogs&, const FileDialogOptions&)>;
Q_DECLARE_METATYPE(FileQuestion)

class TestFileDialogs : public QObject {
    Q_OBJECT

private slots:
    // The file dialogs are larger than the main window in the screen's top-left corner; centred
    // over it they would stand in that corner, unlike every other dialog of the program.
    void centredOnTheScreenLikeTheOtherDialogs_data() {
        QTest::addColumn<FileQuestion>("ask");
        QTest::newRow("Open") << FileQuestion(
            [](QtDialogs& d, const FileDialogOptions& o) { return d.openFileName(o); });
        QTest::newRow("Save") << FileQuestion(
            [](QtDialogs& d, const FileDialogOptions& o) { return d.saveFileName(o); });
    }

    void centredOnTheScreenLikeTheOtherDialogs() {
        QFETCH(FileQuestion, ask);
        QWidget main;
        main.setGeometry(10, 10, 420, 400);
        main.show();
        QtDialogs dialogs(&main);
        dialogs.setFileDialogPlacement(
            [](QWidget& dialog) { ui::centreOnScreenWhenShown(dialog); });
        QTemporaryDir dir;
        FileDialogOptions options;
        options.title = QStringLiteral("Name File");
        options.filter = QStringLiteral("Data Files (*.dat)|*.dat");
        options.directory = dir.path();

        // A default QRect is invalid, so the isValid check below fails if the callback never
        // stored a frame.
        QRect frame;
        // Runs once the dialog is up, inside its exec.
        QTimer::singleShot(0, this, [&frame] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            frame = dialog->frameGeometry();
            dialog->reject();
        });
        QVERIFY(ask(dialogs, options).isEmpty());

        const QPoint screenCentre = main.screen()->availableGeometry().center();
        QVERIFY(frame.isValid());
        // One pixel of slack for rounding: QRect::center works in integers, and an even width or
        // height has no exact middle pixel.
        QVERIFY2((frame.center() - screenCentre).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("frame at %1,%2 %3x%4")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())));
    }
};

TORVIK_TEST_MAIN(TestFileDialogs)
#include "test_filedialogs.moc"
