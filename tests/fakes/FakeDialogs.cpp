/*
 * Plays the user for code that opens boxes and dialogs. Each call records its request and takes
 * the oldest scripted answer from the queue for its kind; with an empty queue it falls back to a
 * fixed reply, so nothing waits for input.
 */
#include "fakes/FakeDialogs.h"

namespace {

MessageResult firstButtonOf(MessageButtons buttons) {
    return buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok;
}

} // namespace

QStringList FakeDialogs::askedTexts() const {
    QStringList texts;
    for (const Asked& a : asked_)
        texts << a.text;
    return texts;
}

// Forgets the records of boxes, files and counts only; queued answers, progress logs and the last
// offered printer stay.
void FakeDialogs::clear() {
    asked_.clear();
    fileRequests_.clear();
    dialogsShown_ = 0;
    printerSetups_ = 0;
}

MessageResult FakeDialogs::message(const QString& text, MessageIcon icon, MessageButtons buttons) {
    asked_.append({text, icon, buttons, !BoxesWithoutWaiting::appliesTo(buttons)});
    if (answers_.empty())
        return firstButtonOf(buttons);
    const MessageResult result = answers_.front();
    answers_.pop_front();
    return result;
}

QString FakeDialogs::saveFileName(const FileDialogOptions& options) {
    fileRequests_.append(options);
    if (files_.empty())
        return {};
    const QString path = files_.front();
    files_.pop_front();
    return path;
}

QString FakeDialogs::openFileName(const FileDialogOptions& options) {
    // Open and save requests share one queue and one record, so chooseFile() answers whichever
    // comes first.
    return saveFileName(options);
}

int FakeDialogs::exec(QDialog& dialog) {
    ++dialogsShown_;
    if (dialogScripts_.empty())
        return QDialog::Rejected;
    auto script = dialogScripts_.front();
    // The script leaves the queue before it runs, so a dialog opened inside it gets the next one.
    dialogScripts_.pop_front();
    return script(dialog);
}

bool FakeDialogs::printerSetup(QPrinter& printer) {
    ++printerSetups_;
    offeredPrinter_ = printerChoiceOf(printer);
    if (printerAnswers_.empty())
        return false;
    const PrinterAnswer answer = printerAnswers_.front();
    printerAnswers_.pop_front();
    if (answer.accepted && answer.choice)
        applyPrinterChoice(*answer.choice, printer);
    return answer.accepted;
}

std::unique_ptr<Progress> FakeDialogs::progress(const QString& title) {
    ProgressLog& log = progressLogs_.emplace_back();
    log.title = title;
    log.cancelAt = cancelAt_;
    // The cancel point applies to one bar only.
    cancelAt_ = 0;
    return std::make_unique<FakeProgress>(log);
}
