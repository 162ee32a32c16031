/*
 * Carries out the main window's data file commands: naming a file, starting, pausing and ending
 * its recording, and exporting the kept samples as CSV. The pipeline holds the real state, an open
 * file and a recording flag, and the handlers set the menu items and the file panel to match it.
 * Naming a file enables Start and End, but recording begins only with Start.
 */
#include "acquisition/Main.h"

#include "core/CsvExport.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/Progress.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

// An open file that is not being recorded has its name in gray; the empty style sheet brings the
// normal colour back. Callers change the pipeline first, because the panel is worked out from it.
void TMainWindow::showFilePanel() {
    if (!pipeline_.dataFile().isOpen()) {
        FilePanel->clear();
        return;
    }
    FilePanel->setText(QFileInfo(pipeline_.dataFile().path()).fileName());
    FilePanel->setStyleSheet(pipeline_.recording() ? QString() : QStringLiteral("color: gray"));
}

void TMainWindow::closeDataFile() {
    try {
        pipeline_.closeDataFile();
    } catch (const InOutError& e) {
        // The file is closed all the same; the user learns that its end may be missing.
        reportStorageError(e.message());
    }
}

// Only a file being recorded brings up the question; a paused one is replaced without it.
// Cancelling the file chooser returns before anything is touched, so the old file goes on as it
// was.
void TMainWindow::Name_MClick() {
    if (pipeline_.recording() &&
        platform_.dialogs.message(QStringLiteral("File is Open! - New File?"), MessageIcon::Warning,
                                  MessageButtons::YesNo) == MessageResult::No)
        return;
    FileDialogOptions options;
    options.title = QStringLiteral("Name File");
    options.filter = QStringLiteral("Data Files (*.dat)|*.dat|All Files (*.*)|*.*");
    options.defaultSuffix = QStringLiteral("dat");
    options.confirmOverwrite = true;
    const QString path = platform_.dialogs.saveFileName(options);
    if (path.isEmpty())
        return;

    // Recording goes off before the old file is closed, and stays off for the new one until Start.
    pipeline_.setRecording(false);
    if (pipeline_.dataFile().isOpen())
        closeDataFile();
    try {
        pipeline_.dataFile().create(path);
    } catch (const InOutError&) {
        // Nothing is open to start or end: the menu shows the state without a file.
        platform_.dialogs.message(QStringLiteral("File can not open!"), MessageIcon::Error,
                                  MessageButtons::Ok);
        End_MClick();
        return;
    }
    showFilePanel();
    Start_M->setEnabled(true);
    End_M->setEnabled(true);
    Start_M->setChecked(false);
}

void TMainWindow::Start_MClick() {
    Start_M->setChecked(true);
    Pause_M->setEnabled(true);
    Pause_M->setChecked(false);
    pipeline_.setRecording(pipeline_.dataFile().isOpen());
    showFilePanel();
}

void TMainWindow::Pause_MClick() {
    // The check mark has to be set before the flag flips. While recording, the item becomes
    // checked and the flag goes off; while paused, it becomes unchecked and recording resumes if a
    // file is open.
    Pause_M->setChecked(pipeline_.recording());
    pipeline_.setRecording(!pipeline_.recording() && pipeline_.dataFile().isOpen());
    showFilePanel();
}

// Pause_MClick toggles, so the test for recording keeps a second call from resuming.
void TMainWindow::pauseRecording() {
    if (pipeline_.recording() && Pause_M->isEnabled())
        Pause_MClick();
}

// Also runs after a failed create, so it has to cope with no file being open. closeDataFile
// handles a storage error itself, which lets the menu be reset even then.
void TMainWindow::End_MClick() {
    pipeline_.setRecording(false);
    if (pipeline_.dataFile().isOpen())
        closeDataFile();
    showFilePanel();
    Start_M->setChecked(false);
    Pause_M->setChecked(false);
    Start_M->setEnabled(false);
    Pause_M->setEnabled(false);
    End_M->setEnabled(false);
}

void TMainWindow::ExportCsv_MClick() {
    const auto fail = [this](const QString& message) {
        platform_.dialogs.message(message, MessageIcon::Error, MessageButtons::Ok);
    };
    if (!pipeline_.store().isOpen()) {
        fail(QStringLiteral("There is no %1 to export: the samples were not kept.")
                 .arg(SampleStore::FileName));
        return;
    }
    FileDialogOptions options;
    options.title = QStringLiteral("Export CSV");
    options.filter = QStringLiteral("CSV Files (*.csv)|*.csv");
    options.defaultSuffix = QStringLiteral("csv");
    options.confirmOverwrite = true;
    const QString path = platform_.dialogs.saveFileName(options);
    if (path.isEmpty())
        return;
    // The export replaces the file it writes; these two must go on being written where they are.
    const QFileInfo target(path);
    for (const QString& own :
         {pipeline_.store().path(),
          pipeline_.dataFile().isOpen() ? pipeline_.dataFile().path() : QString()}) {
        // QFileInfo compares the files and not the spelling of their paths, so a relative path to
        // the same file is caught too. A target that does not exist yet cannot be one of the two.
        if (!own.isEmpty() && target.exists() && QFileInfo(own) == target) {
            fail(
                QStringLiteral("Cannot export to %1: the program is writing that file.").arg(path));
            return;
        }
    }
    const std::unique_ptr<Progress> progress = platform_.dialogs.progress(options.title);
    try {
        // The export takes a count, not an index: a last index of 99 gives 100 samples. Widening
        // before adding keeps the sum from overflowing a narrower type.
        CsvExport(pipeline_.store(), qint64(pipeline_.tables().lastIndex()) + 1,
                  pipeline_.runDate())
            .write(path, *progress);
    } catch (const InOutError& e) {
        fail(e.message());
    }
}
