#pragma once

#include "print/PrintService.h"

#include <QString>
#include <QtGlobal>

class SampleStore;
class SampleTables;
class TPrintWindow;

// The list page is laid out in millimetres from the top-left corner of the printable area and
// converted with the printer's resolution, so the printout has the same size on every printer.
struct ListPageGeometry {
    double H = 1; // device units per millimetre across
    double V = 1; // device units per millimetre down
    // R: a page holds R - 1 rows. Never below 2, so that a tiny page still takes one row each.
    int RowsPerPage = 2;

    // Raises Exception when the printer reports no printable area.
    static ListPageGeometry fromMetrics(const PageMetrics& metrics);

    // Millimetres to device units, to the nearest unit (halves to even).
    int x(int mm) const;
    int y(int mm) const;
    // A font whose cell is `mm` high.
    int fontHeight(int mm) const;
    int rowsOnPage() const { return RowsPerPage - 1; }
};

// The 0-based sample indices first .. end - 1 that printing the sample numbers firstNumber to
// lastNumber (1-based, inclusive) takes: the end is cut at the newest sample, and nothing below
// sample 1 is taken. Empty when first >= end.
struct ListPrintRange {
    qint64 first = 0;
    qint64 end = 0;

    bool operator==(const ListPrintRange& o) const { return first == o.first && end == o.end; }
};
ListPrintRange listPrintRange(qint32 firstNumber, qint32 lastNumber, qint32 lastIndex);

// Prints a range of samples as a ruled table, page by page, while the print-cancel dialog shows
// that a job runs; its Cancel aborts the job. The rows are read from the sample store.
class ListPrinter {
public:
    static inline const QString JobTitle = QStringLiteral("TORVIK - List");
    // The dialog's Tag while a list job runs; its Cancel then reaches CancelListPrint.
    static constexpr int PrintTag = 0;

    ListPrinter(PrintService& printer, const SampleTables& tables, const SampleStore& store,
                TPrintWindow& dialog);
    ListPrinter(const ListPrinter&) = delete;
    ListPrinter& operator=(const ListPrinter&) = delete;

    // The list's Print: the samples with the numbers firstNumber to lastNumber, the range fixed
    // at the start of the job. Returns when the document has ended or was dropped. Events are
    // handled as each page goes out, so the acquisition goes on and Cancel is seen.
    //
    // Where no printer is set up, a PDF file is asked for first; declined, nothing is printed.
    // Raises Exception while a job is running, and when the printer or a store read fails; the
    // job is then dropped whole and the dialog hidden, so the next Print starts afresh.
    void print(qint32 firstNumber, qint32 lastNumber);

    // Aborts the running job; nothing happens while the printer is idle.
    void CancelListPrint();

private:
    void runJob(qint32 firstNumber, qint32 lastNumber);

    PrintService& printer_;
    const SampleTables& tables_;
    const SampleStore& store_;
    TPrintWindow& dialog_;
};
