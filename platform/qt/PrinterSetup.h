#pragma once

#include "platform/Dialogs.h"

#include <QDialog>
#include <QPageSize>
#include <QString>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPrinter;
class QPushButton;

// What Printer Setup chooses: one of the system's printers or a PDF file, and the paper. The
// orientation is not among it: each printout sets its own.
struct PrinterChoice {
    // Empty for a PDF file.
    QString printerName;
    // The PDF file; empty asks for one at each print.
    QString fileName;
    QPageSize paper = QPageSize(QPageSize::A4);

    bool operator==(const PrinterChoice& o) const {
        return printerName == o.printerName && fileName == o.fileName &&
               paper.isEquivalentTo(o.paper);
    }
};

PrinterChoice printerChoiceOf(const QPrinter& printer);
void applyPrinterChoice(const PrinterChoice& choice, QPrinter& printer);

// Why a PDF file cannot be made at `path`, as the end of a sentence ("the folder /x does not
// exist"); empty when its folder takes it.
QString pdfFileProblem(const QString& path);
// "The PDF file /x/list.pdf cannot be written: " and the reason.
QString pdfFileMessage(const QString& path, const QString& reason);

// Our printer setup: the printer (or a PDF file, with its name), the paper, OK and Cancel. It
// offers nothing that a printout would not act on: page range, copies and the like belong to a
// print dialog, and the printouts print what their window asks for.
class PrinterSetupDialog : public QDialog {
    Q_OBJECT

public:
    // The entry of the printer box that prints to a PDF file.
    static inline const QString PdfEntry = QStringLiteral("PDF file");

    // `printers` are the system's printers by name; `current` is shown selected.
    PrinterSetupDialog(const QStringList& printers, const PrinterChoice& current,
                       QWidget* parent = nullptr);

    PrinterChoice choice() const;

    // Where Browse asks for the file and OK says why a file cannot be used. Browse is disabled
    // while there are none.
    void setDialogs(Dialogs* dialogs);

    QComboBox* PrinterBox;
    QLineEdit* FileEdit;
    QPushButton* BrowseBtn;
    QComboBox* PaperBox;
    QDialogButtonBox* Buttons;

protected:
    // A PDF file whose folder cannot take it is refused here rather than at the first print: the
    // dialog stays open on the file's name.
    void accept() override;

private:
    void PrinterBoxChange();
    void BrowseBtnClick();
    void fillPapers(const QPageSize& wanted);

    Dialogs* dialogs_ = nullptr;
};
