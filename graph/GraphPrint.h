#pragma once

#include "graph/GraphPaint.h"
#include "graph/GraphView.h"
#include "print/PrintService.h"

#include <QString>
#include <QtGlobal>

class TGraphWindow;
class TPrintWindow;

// The graph page is laid out in percent of the printable area, so that it fills any printer's
// page in the same proportions. All positions are device units from the top-left corner.
struct GraphPageLayout {
    int pageWidth = 0;
    int pageHeight = 0;
    // Device units per percent across and down, held as 6-byte reals.
    double wu = 0;
    double hu = 0;

    // The frame of the plotting field.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int titleY = 0;
    // The title's cell height before fitting, and the height its text must stay under.
    int titleHeight = 1;
    int scaleFontHeight = 1;
    int horizontalValueY = 0;
    int verticalValueX = 0;
    int leftColumnX = 0;

    // Raises Exception when the printer reports no printable area.
    static GraphPageLayout fromMetrics(const PageMetrics& metrics);

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // Centred across the page.
    int titleX(int textWidth) const;
    // Dotted grid lines: i = 1 .. 9 across, i = 1 .. 7 down.
    int verticalGridX(int i) const;
    int horizontalGridY(int i) const;
    // Scale values: i = 0 .. 10 along the bottom, i = 0 (lower bound) .. 8 up the left side.
    int horizontalValueX(int i) const;
    int verticalValueY(int i) const;
    // The left column's lines from the top: "Fakt:", the factor, "Time/Div:", the time.
    int leftColumnY(int line) const;
    // Point of entry k of the picture's samples.
    int traceX(int k, int samplesPerScreen) const;
    // A stored value (above the lower bound, in base units) held inside the frame: at the bottom
    // edge for the lower bound and below, at the top edge for the top of the range and above.
    int traceY(double storedValue, double vertFactor, qint16 vertSpan) const;
};

// Sample counts along the bottom edge; at "4:1" every value keeps its decimal.
QString printedHorizontalScaleText(int magnIndex, int i);
// Values up the left side, with one decimal; a zero reads "0".
QString printedVerticalScaleText(qint16 lowerBound, qint16 higherBound, int i);

// What the printout shows: the graph's view state and the samples of its last trace drawing,
// entries 0 .. traceCount - 1.
struct GraphPrintContent {
    const GraphView& view;
    const ViewTable& samples;
    int traceCount = 0;
    int sampleTicks = 2;

    static GraphPrintContent of(const TGraphWindow& window);
};

inline const QString GraphPrintTitle = QStringLiteral("TORVIK - Multimeter");

// The page: title, frame, grid, scale values, trace and the left column with factor and time
// per division. No cursor is printed.
void printGraphPage(PrintCanvas& canvas, const GraphPageLayout& page,
                    const GraphPrintContent& content);

// Prints the current graph on one landscape page while the print-cancel dialog shows that a job
// runs; its Cancel aborts the job.
class GraphPrinter {
public:
    static inline const QString JobTitle = QStringLiteral("TORVIK - Graph");
    // The dialog's Tag while a graph job runs; its Cancel then reaches CancelGraphPrint.
    static constexpr int PrintTag = 1;

    GraphPrinter(PrintService& printer, const TGraphWindow& graph, TPrintWindow& dialog);
    GraphPrinter(const GraphPrinter&) = delete;
    GraphPrinter& operator=(const GraphPrinter&) = delete;

    // The graph's Print. Returns when the document has ended or was dropped; events are handled
    // as the page goes out, so the acquisition goes on and Cancel is seen.
    //
    // Where no printer is set up, a PDF file is asked for first; declined, nothing is printed.
    // Raises Exception while a job is running and when the printer fails; the job is then
    // dropped whole and the dialog hidden, so the next Print starts afresh.
    void print();

    // Aborts the running job; nothing happens while the printer is idle.
    void CancelGraphPrint();

private:
    void runJob();

    PrintService& printer_;
    const TGraphWindow& graph_;
    TPrintWindow& dialog_;
};
