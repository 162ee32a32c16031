/*
 * Carries the printer or PDF file and the paper between a QPrinter and the setup dialog.
 * printerChoiceOf() reads them, the dialog edits them and applyPrinterChoice() writes them back;
 * an empty printer name means a PDF file throughout. The paper list follows the selected printer
 * and is refilled when that changes. OK tests a PDF file's path with pdfFileProblem() and closes
 * the dialog only when no problem is found.
 */
#include "platform/qt/PrinterSetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace {

// A PDF takes any paper; these are the ones people print on.
QList<QPageSize> pdfPapers() {
    return {QPageSize(QPageSize::A3), QPageSize(QPageSize::A4), QPageSize(QPageSize::A5),
            QPageSize(QPageSize::Letter), QPageSize(QPageSize::Legal)};
}

// An empty name stands for the PDF entry. A printer that is gone or reports no sizes gets the PDF
// papers too, so the paper box is never left empty.
QList<QPageSize> papersOf(const QString& printerName) {
    if (printerName.isEmpty())
        return pdfPapers();
    const QList<QPageSize> sizes = QPrinterInfo::printerInfo(printerName).supportedPageSizes();
    return sizes.isEmpty() ? pdfPapers() : sizes;
}

} // namespace

PrinterChoice printerChoiceOf(const QPrinter& printer) {
    PrinterChoice choice;
    // Only one of the two names is filled in, and the empty printer name is what marks a PDF file.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        choice.fileName = printer.outputFileName();
    else
        choice.printerName = printer.printerName();
    choice.paper = printer.pageLayout().pageSize();
    return choice;
}

void applyPrinterChoice(const PrinterChoice& choice, QPrinter& printer) {
    // The file name decides the format unless the format is set after it.
    if (choice.printerName.isEmpty()) {
        // An empty file name, meaning that one is asked for at each print, switches QPrinter to
        // the native format. Setting PDF afterwards keeps the choice.
        printer.setOutputFileName(choice.fileName);
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        // Cleared because a file name left from an earlier PDF choice would send the job to that
        // file instead of the printer.
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(choice.printerName);
    }
    // Comes last so that the paper is set on the printer or format just chosen, not on the one
    // before.
    printer.setPageSize(choice.paper);
}

// Looks at the folder without creating anything, so the answer holds only for the moment of
// asking. A relative path is judged against the current directory.
QString pdfFileProblem(const QString& path) {
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("it is a folder");
    // For /x/list.pdf this is /x. The file itself need not exist.
    const QFileInfo folder(file.absolutePath());
    const QString name = QDir::toNativeSeparators(folder.filePath());
    if (!folder.exists())
        return QStringLiteral("the folder %1 does not exist").arg(name);
    // Catches a path that runs through a file, such as /x/a.txt/list.pdf.
    if (!folder.isDir())
        return QStringLiteral("%1 is not a folder").arg(name);
    // The file is made beside its name and renamed into place, so the folder is what must let us.
    if (!folder.isWritable() || !folder.isExecutable())
        return QStringLiteral("the folder %1 cannot be written to").arg(name);
    return {};
}

QString pdfFileMessage(const QString& path, const QString& reason) {
    // Both texts go into one arg() call, which replaces them in a single pass: a "%2" inside the
    // path is not mistaken for the place of the reason.
    return QStringLiteral("The PDF file %1 cannot be written: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

PrinterSetupDialog::PrinterSetupDialog(const QStringList& printers, const PrinterChoice& current,
                                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Printer Setup"));
    PrinterBox = new QComboBox(this);
    PrinterBox->addItems(printers);
    PrinterBox->addItem(PdfEntry);
    FileEdit = new QLineEdit(current.fileName, this);
    FileEdit->setPlaceholderText(QStringLiteral("asked at each print"));
    FileEdit->setMinimumWidth(240);
    BrowseBtn = new QPushButton(QStringLiteral("Browse ..."), this);
    // Stays disabled until setDialogs() supplies the dialogs that Browse asks through.
    BrowseBtn->setEnabled(false);
    PaperBox = new QComboBox(this);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* file = new QHBoxLayout;
    file->addWidget(FileEdit);
    file->addWidget(BrowseBtn);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Printer:"), PrinterBox);
    // A row of two controls gets no buddy of its own: without one the label shows its "&".
    auto* fileLabel = new QLabel(QStringLiteral("&File:"), this);
    fileLabel->setBuddy(FileEdit);
    form->addRow(fileLabel, file);
    form->addRow(QStringLiteral("P&aper:"), PaperBox);
    form->addRow(Buttons);

    // findText() gives -1 for a printer no longer in the list. It is then inserted at index 0, and
    // qMax(-1, 0) selects it there. A PDF choice finds the entry added above.
    const int at = current.printerName.isEmpty() ? PrinterBox->findText(PdfEntry)
                                                 : PrinterBox->findText(current.printerName);
    // A printer that has gone since it was chosen is offered as gone: OK without a change keeps
    // it, and printing then says it is not available.
    if (at < 0)
        PrinterBox->insertItem(0, current.printerName);
    PrinterBox->setCurrentIndex(qMax(at, 0));
    // Has to follow the selection, because fillPapers() reads the chosen printer from the box.
    fillPapers(current.paper);
    PrinterBoxChange();

    // Connected only after the first selection, so the constructor fills the papers once, with the
    // caller's paper. On a later change the paper now shown is read before the list is refilled,
    // which lets it carry over to the new printer.
    connect(PrinterBox, &QComboBox::currentIndexChanged, this, [this] {
        fillPapers(PaperBox->currentData().value<QPageSize>());
        PrinterBoxChange();
    });
    connect(BrowseBtn, &QPushButton::clicked, this, &PrinterSetupDialog::BrowseBtnClick);
    // accept() is virtual, so OK arrives in this class's accept() and its file check.
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

PrinterChoice PrinterSetupDialog::choice() const {
    PrinterChoice choice;
    // A file name still in the field is left out while a printer is selected.
    if (PrinterBox->currentText() != PdfEntry)
        choice.printerName = PrinterBox->currentText();
    else
        choice.fileName = FileEdit->text().trimmed();
    choice.paper = PaperBox->currentData().value<QPageSize>();
    return choice;
}

void PrinterSetupDialog::setDialogs(Dialogs* dialogs) {
    dialogs_ = dialogs;
    // Browse depends on dialogs_ as well as on the selected entry, so its state is worked out
    // again.
    PrinterBoxChange();
}

void PrinterSetupDialog::accept() {
    const PrinterChoice chosen = choice();
    // An empty file name passes, since the file is then asked for at each print.
    if (chosen.printerName.isEmpty() && !chosen.fileName.isEmpty()) {
        const QString problem = pdfFileProblem(chosen.fileName);
        if (!problem.isEmpty()) {
            // Without dialogs the refusal has no message; the dialog still stays open with the
            // file name selected.
            if (dialogs_)
                dialogs_->message(pdfFileMessage(chosen.fileName, problem), MessageIcon::Error,
                                  MessageButtons::Ok);
            FileEdit->setFocus();
            FileEdit->selectAll();
            return;
        }
    }
    QDialog::accept();
}

void PrinterSetupDialog::PrinterBoxChange() {
    const bool toFile = PrinterBox->currentText() == PdfEntry;
    // Disabling the field keeps its text, so switching to a printer and back to PDF restores the
    // name.
    FileEdit->setEnabled(toFile);
    BrowseBtn->setEnabled(toFile && dialogs_);
}

void PrinterSetupDialog::BrowseBtnClick() {
    if (!dialogs_)
        return;
    FileDialogOptions options;
    options.title = QStringLiteral("Print to File");
    options.filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
    options.defaultSuffix = QStringLiteral("pdf");
    options.directory = FileEdit->text();
    const QString path = dialogs_->saveFileName(options);
    // A cancelled file dialog returns an empty path and leaves the earlier name in place.
    if (!path.isEmpty())
        FileEdit->setText(path);
}

// The paper stays when the new printer has it; otherwise the printer's first.
void PrinterSetupDialog::fillPapers(const QPageSize& wanted) {
    // Clearing and refilling would announce index changes for half-built lists; the box's signals
    // stay blocked until this method returns.
    const QSignalBlocker blocker(PaperBox);
    PaperBox->clear();
    int selected = 0;
    // The paper box is empty at this point, so choice() is used for its printer name only.
    for (const QPageSize& size : papersOf(choice().printerName)) {
        // The count before adding is the index the new item will get: with A3 already in the list,
        // A4 gets 1. Without a match selected stays 0, the first paper.
        if (size.isEquivalentTo(wanted))
            selected = PaperBox->count();
        // The name is for display; the page size itself travels as item data, which choice() reads
        // back.
        PaperBox->addItem(size.name(), QVariant::fromValue(size));
    }
    PaperBox->setCurrentIndex(selected);
}
