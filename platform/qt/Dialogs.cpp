/*
 * Puts message boxes, file dialogs, printer setup and progress on screen with Qt widgets opened on
 * parent_. A message box normally blocks until it is answered and its button is translated to a
 * MessageResult, but where BoxesWithoutWaiting applies it is shown and the call returns at once.
 * Both file dialogs translate their filter with qtFileFilter() and run through execFileDialog().
 * Printer setup works on a copy of the printer's choice and writes it back only on OK.
 */
#include "platform/qt/QtDialogs.h"

#include "platform/qt/PrinterSetup.h"
#include "platform/qt/QtProgress.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

// Turns "description|patterns" pairs into Qt's form, where the patterns stand in parentheses.
// "Logs|*.txt;*.log" becomes "Logs (*.txt *.log)". A description that already has a parenthesis,
// such as "PDF Files (*.pdf)", is kept as it is and the second part of its pair is not used.
QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Steps by pairs and leaves out a last part without a partner, so an empty filter gives an
    // empty string.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (%1)").arg(patterns);
        entries << description;
    }
    return entries.join(QStringLiteral(";;"));
}

namespace {

QString captionOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return QStringLiteral("Error");
    case MessageIcon::Warning:
        return QStringLiteral("Warning");
    case MessageIcon::Information:
        return QStringLiteral("Information");
    case MessageIcon::Confirmation:
        return QStringLiteral("Confirm");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new icon is not handled.
    return {};
}

QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageResult QtDialogs::message(const QString& text, MessageIcon icon, MessageButtons buttons) {
    if (BoxesWithoutWaiting::appliesTo(buttons)) {
        // Not modal either: the print-cancel dialog stays within reach.
        auto* box = new QMessageBox(qtIcon(icon), captionOf(icon), text, QMessageBox::Ok, parent_);
        // Nobody waits for this box or keeps a pointer to it, so it deletes itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        // Returned before the user has seen the text, so it does not mean that the message was
        // read.
        return MessageResult::Ok;
    }
    // Starts without buttons; the switch adds the set that was asked for.
    QMessageBox box(qtIcon(icon), captionOf(icon), text, QMessageBox::NoButton, parent_);
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkNo:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::No);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    }
    // Escape and the window's close button count as the box's escape button: Ok where it is the
    // only one, No in a Yes/No box.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageResult::Ok;
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    default:
        return MessageResult::Cancel;
    }
}

QString QtDialogs::saveFileName(const FileDialogOptions& options) {
    QFileDialog dialog(parent_, options.title, options.directory, qtFileFilter(options.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Completes a name typed without a suffix: "list" with the suffix "pdf" becomes "list.pdf".
    dialog.setDefaultSuffix(options.defaultSuffix);
    // Qt's option is worded the other way round, hence the negation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    // Cancelling and accepting without a selection both give an empty string, which callers take
    // as no file.
    if (execFileDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString QtDialogs::openFileName(const FileDialogOptions& options) {
    QFileDialog dialog(parent_, options.title, options.directory, qtFileFilter(options.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Unlike saving, this mode accepts only a file that exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(options.defaultSuffix);
    if (execFileDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// The hook, if set, must run before exec(), which does not return until the dialog is closed.
int QtDialogs::execFileDialog(QDialog& dialog) {
    if (placeFileDialog_)
        placeFileDialog_(dialog);
    return dialog.exec();
}

int QtDialogs::exec(QDialog& dialog) {
    return dialog.exec();
}

bool QtDialogs::printerSetup(QPrinter& printer) {
    PrinterSetupDialog dialog(QPrinterInfo::availablePrinterNames(), printerChoiceOf(printer),
                              parent_);
    // Enables Browse, which the constructor leaves disabled, and gives the dialog a place to
    // report an unusable file.
    dialog.setDialogs(this);
    // On Cancel the caller's printer is left as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    applyPrinterChoice(dialog.choice(), printer);
    return true;
}

std::unique_ptr<Progress> QtDialogs::progress(const QString& title) {
    return std::make_unique<QtProgress>(parent_, title);
}
