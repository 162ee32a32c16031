#pragma once

#include "fakes/FakeProgress.h"
#include "platform/Dialogs.h"
#include "platform/qt/PrinterSetup.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

// Answers every box and dialog from a script and records what was asked. A box asked without a
// scripted answer gets the first button of its set (OK or Yes), so a test never blocks.
class FakeDialogs : public Dialogs {
public:
    struct Asked {
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
        // False for a box that was shown without holding its caller (BoxesWithoutWaiting).
        bool waited = true;
    };

    void answerNext(MessageResult result) { answers_.push_back(result); }
    void chooseFile(const QString& path) { files_.push_back(path); }
    // The script for the next modal dialog: it may change the dialog's controls, then returns
    // QDialog::Accepted or QDialog::Rejected.
    void onNextDialog(std::function<int(QDialog&)> script) { dialogScripts_.push_back(script); }
    // The next Printer Setup is cancelled, or confirmed without a change.
    void answerPrinterSetup(bool accepted) { printerAnswers_.push_back({accepted, {}}); }
    // The next Printer Setup is confirmed with this choice, which the printer then holds.
    void answerPrinterSetup(const PrinterChoice& choice) {
        printerAnswers_.push_back({true, choice});
    }
    // The next progress bar is cancelled at its n-th advance.
    void cancelProgressAt(int advance) { cancelAt_ = advance; }

    const QList<Asked>& asked() const { return asked_; }
    QStringList askedTexts() const;
    const QList<FileDialogOptions>& fileRequests() const { return fileRequests_; }
    int dialogsShown() const { return dialogsShown_; }
    int printerSetups() const { return printerSetups_; }
    // Every progress bar asked for, in order.
    const std::deque<ProgressLog>& progressLogs() const { return progressLogs_; }
    // What the last Printer Setup showed selected.
    const PrinterChoice& offeredPrinter() const { return offeredPrinter_; }
    void clear();

    MessageResult message(const QString& text, MessageIcon icon, MessageButtons buttons) override;
    QString saveFileName(const FileDialogOptions& options) override;
    QString openFileName(const FileDialogOptions& options) override;
    int exec(QDialog& dialog) override;
    bool printerSetup(QPrinter& printer) override;
    std::unique_ptr<Progress> progress(const QString& title) override;

private:
    std::deque<MessageResult> answers_;
    std::deque<QString> files_;
    std::deque<std::function<int(QDialog&)>> dialogScripts_;
    struct PrinterAnswer {
        bool accepted;
        std::optional<PrinterChoice> choice;
    };
    std::deque<PrinterAnswer> printerAnswers_;
    PrinterChoice offeredPrinter_;
    QList<Asked> asked_;
    QList<FileDialogOptions> fileRequests_;
    int dialogsShown_ = 0;
    int printerSetups_ = 0;
    int cancelAt_ = 0;
    std::deque<ProgressLog> progressLogs_; // a deque keeps each log where its bar writes it
};
