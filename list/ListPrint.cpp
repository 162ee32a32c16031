/*
 * Prints a range of samples as a ruled table. ListPrinter::print hands the job to runPrintJob,
 * which is given runJob as the work and CancelListPrint as the cancel action. runJob draws the
 * header, reads the records one by one, and closes the table and starts a page whenever the rows
 * are used up. The drawing helpers take millimetres and convert through ListPageGeometry, so
 * positions in this code are never device units.
 */
#include "list/ListPrint.h"

#include "core/SampleRecord.h"
#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "platform/Exception.h"
#include "print/Print.h"

#include <cmath>
#include <optional>

namespace {

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int nearest(double value) {
    return int(std::nearbyint(value));
}

PrintFont arial(int height, bool bold, bool italic) {
    PrintFont font;
    font.name = QStringLiteral("Arial");
    font.height = height;
    font.bold = bold;
    font.italic = italic;
    font.color = Qt::black;
    return font;
}

PrintFont rowFont(const ListPageGeometry& page) {
    return arial(page.fontHeight(5), false, false);
}

void text(PrintCanvas& canvas, const ListPageGeometry& page, int x, int y, const QString& s) {
    canvas.textOut(page.x(x), page.y(y), s);
}

void rectangle(PrintCanvas& canvas, const ListPageGeometry& page, int left, int top, int right,
               int bottom) {
    canvas.rectangle(page.x(left), page.y(top), page.x(right), page.y(bottom));
}

void line(PrintCanvas& canvas, const ListPageGeometry& page, int x1, int y1, int x2, int y2) {
    canvas.moveTo(page.x(x1), page.y(y1));
    canvas.lineTo(page.x(x2), page.y(y2));
}

void PrintHeader(PrintCanvas& canvas, const ListPageGeometry& page, int pageNumber) {
    rectangle(canvas, page, 20, 20, 160, 35);
    rectangle(canvas, page, 20, 35, 160, 45);
    canvas.setFont(arial(page.fontHeight(14), true, true));
    text(canvas, page, 50, 21, QStringLiteral("TORVIK"));
    canvas.setFont(arial(page.fontHeight(6), false, true));
    text(canvas, page, 25, 37, QStringLiteral("NUM:"));
    text(canvas, page, 55, 37, QStringLiteral("TIME:"));
    text(canvas, page, 85, 37, QStringLiteral("VALUE:"));
    text(canvas, page, 135, 37, QStringLiteral("FUNC:"));
    canvas.setFont(arial(page.fontHeight(6), false, false));
    text(canvas, page, 135, 21, QStringLiteral("PAGE:"));
    text(canvas, page, 135, 27, QString::number(pageNumber));
    line(canvas, page, 130, 20, 130, 35);
    // Leaves the row font set, which the rows after a page break rely on.
    canvas.setFont(rowFont(page));
}

// `k` counts rows from 0. Each takes 5 mm and the first text starts 2 mm below the heading, so row
// 3 is at 62. The columns likewise start 2 mm right of their rules.
void printRow(PrintCanvas& canvas, const ListPageGeometry& page, int k, qint64 number,
              const SampleRecord& record) {
    const int top = 47 + 5 * k;
    text(canvas, page, 22, top, QString::number(number) + QLatin1Char('.'));
    text(canvas, page, 52, top, record.TimeText);
    text(canvas, page, 82, top, record.ReadingText);
    text(canvas, page, 132, top, record.FunctionCode);
}

// `c` is one more than the rows on the page: an empty table is still one row high.
void closeTable(PrintCanvas& canvas, const ListPageGeometry& page, int c) {
    // With three rows `c` is 4 and the bottom is 65; with none it is 1 and the bottom is 50.
    const int bottom = 5 * c + 45;
    rectangle(canvas, page, 20, 45, 160, bottom);
    // The column rules start at 35, not 45, so they divide the heading too.
    for (int x : {50, 80, 130})
        line(canvas, page, x, 35, x, bottom);
}

} // namespace

ListPageGeometry ListPageGeometry::fromMetrics(const PageMetrics& metrics) {
    // Zero millimetres would divide by zero below.
    if (metrics.width <= 0 || metrics.height <= 0 || metrics.widthMm <= 0 || metrics.heightMm <= 0)
        throw Exception(QStringLiteral("The printer reports no printable area."));
    ListPageGeometry page;
    // 4800 units over 200 mm give 24 units per millimetre, so x(20) is 480.
    page.H = double(metrics.width) / metrics.widthMm;
    page.V = double(metrics.height) / metrics.heightMm;
    // A height of 287 mm gives 222 / 5 = 44, thus 43 rows, and a full table ends at 265 mm. A
    // height of 70 mm gives 1, which is raised to 2.
    page.RowsPerPage = qMax(2, (metrics.heightMm - 65) / 5);
    return page;
}

int ListPageGeometry::x(int mm) const {
    return nearest(mm * H);
}

int ListPageGeometry::y(int mm) const {
    return nearest(mm * V);
}

int ListPageGeometry::fontHeight(int mm) const {
    return nearest(mm * V);
}

// Numbers 3 to 5 give first 2 and end 5, so indices 2, 3 and 4; if the newest index is 3, the end
// becomes 4. Working in 64 bits keeps the steps of one from overflowing at the limits of qint32.
ListPrintRange listPrintRange(qint32 firstNumber, qint32 lastNumber, qint32 lastIndex) {
    ListPrintRange range;
    range.first = qMax<qint64>(qint64(firstNumber) - 1, 0);
    range.end = lastNumber;
    if (range.end - 1 > lastIndex)
        range.end = qint64(lastIndex) + 1;
    return range;
}

ListPrinter::ListPrinter(PrintService& printer, const SampleTables& tables,
                         const SampleStore& store, TPrintWindow& dialog)
    : printer_(printer), tables_(tables), store_(store), dialog_(dialog) {}

void ListPrinter::print(qint32 firstNumber, qint32 lastNumber) {
    runPrintJob(printer_, dialog_,
                {PrintTag, JobTitle, [this] { CancelListPrint(); },
                 [&] { runJob(firstNumber, lastNumber); }});
}

void ListPrinter::runJob(qint32 firstNumber, qint32 lastNumber) {
    // Set before the page metrics are read, because turning the page swaps its width and height.
    printer_.setOrientation(PrintService::Orientation::Portrait);
    printer_.setTitle(JobTitle);
    printer_.beginDoc();
    const ListPageGeometry page = ListPageGeometry::fromMetrics(printer_.pageMetrics());
    // One more than the rows on the current page, as closeTable expects.
    int c = 1;
    PrintCanvas& canvas = printer_.canvas();
    canvas.setPen({Qt::black, Qt::SolidLine, 5});
    // closeTable draws its rectangle over rows already printed, so a filled brush would cover
    // them.
    canvas.setBrush({Qt::NoBrush, Qt::black});
    canvas.setFont(arial(0, false, false));
    PrintHeader(canvas, page, printer_.pageNumber());
    canvas.setFont(rowFont(page));

    // Samples that arrive while the job runs are not printed.
    const ListPrintRange range = listPrintRange(firstNumber, lastNumber, tables_.lastIndex());
    for (qint64 j = range.first; j < range.end; ++j) {
        // The narrowing loses nothing: `j` starts at 0 or above and never passes the last index.
        const std::optional<SampleRecord> record = store_.read(qint32(j));
        if (!record)
            continue;
        // The row counter rather than the index places the row, so a record missing from the
        // store leaves no gap in the table.
        printRow(canvas, page, c - 1, j + 1, *record);
        ++c;
        // With RowsPerPage 44, the 43rd row brings `c` to 44 and ends the page.
        if (c >= page.RowsPerPage) {
            closeTable(canvas, page, c);
            printer_.newPage();
            // Whatever would follow is dropped with the job anyway.
            if (printer_.aborted())
                break;
            PrintHeader(canvas, page, printer_.pageNumber());
            c = 1;
        }
    }
    // After an abort no new page was begun, so there is no table to close; endDoc is called either
    // way.
    if (!printer_.aborted())
        closeTable(canvas, page, c);
    printer_.endDoc();
}

void ListPrinter::CancelListPrint() {
    if (printer_.printing())
        printer_.abort();
}
