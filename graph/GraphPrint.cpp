/*
 * Lays out the graph on a landscape page and prints it with the samples of the screen's last
 * trace. GraphPrinter runs the job: it opens the document, derives a GraphPageLayout from the page
 * metrics, and hands both canvas and content to printGraphPage. That function draws title, frame,
 * grid, scales, trace and left column in turn. The helpers share the canvas's current pen and
 * font, so their order matters.
 */
#include "graph/GraphPrint.h"

#include "core/Real48.h"
#include "graph/Graph.h"
#include "platform/Exception.h"
#include "print/Print.h"

#include <algorithm>
#include <cmath>

namespace {

// Exact halves go to the even neighbour in the default rounding mode, so 2.5 gives 2 and 3.5 gives
// 4; truncated cuts towards zero instead.
int nearest(double value) {
    return int(std::nearbyint(value));
}

int truncated(double value) {
    return int(std::trunc(value));
}

// A cell height of 0 would mean the device's default size.
int fontHeight(double value) {
    return std::max(1, truncated(value));
}

PrintFont arial(int height, bool bold = false, bool italic = false, bool underline = false) {
    PrintFont font;
    font.name = QStringLiteral("Arial");
    font.height = height;
    font.bold = bold;
    font.italic = italic;
    font.underline = underline;
    return font;
}

// The largest cell, in steps of 5 from 7 % of the page height, whose text stays under it. The
// steps stop above 0, so a device whose smallest font is still too high cannot stall the job.
void fitTitleFont(PrintCanvas& canvas, const GraphPageLayout& page) {
    // The text is measured in the current font, so each new height is set before the next test. A
    // height of 12 can go to 7 and then 2, where the loop ends; it cannot reach 0, since 5 is
    // taken only from heights above 5.
    int height = page.titleHeight;
    canvas.setFont(arial(height, true, true));
    while (canvas.textHeight(GraphPrintTitle) >= page.titleHeight && height > 5) {
        height -= 5;
        canvas.setFont(arial(height, true, true));
    }
}

// Only the inner lines are drawn, as the frame forms the outer ones. The dotted pen stays set
// afterwards, so the caller must choose a new one before the trace.
void printGrid(PrintCanvas& canvas, const GraphPageLayout& page) {
    canvas.setPen({graphcolours::Grid, Qt::DotLine, 1});
    for (int i = 1; i < graphlayout::Columns; ++i) {
        const int x = page.verticalGridX(i);
        canvas.moveTo(x, page.top);
        canvas.lineTo(x, page.bottom);
    }
    for (int i = 1; i < graphlayout::Rows; ++i) {
        const int y = page.horizontalGridY(i);
        canvas.moveTo(page.left, y);
        canvas.lineTo(page.right - 1, y);
    }
}

// Prints in the font the caller has set.
void printScales(PrintCanvas& canvas, const GraphPageLayout& page, const GraphView& view) {
    for (int i = 0; i <= graphlayout::Columns; ++i)
        canvas.textOut(page.horizontalValueX(i), page.horizontalValueY,
                       printedHorizontalScaleText(view.magnIndex(), i));
    for (int i = 0; i <= graphlayout::Rows; ++i)
        canvas.textOut(page.verticalValueX, page.verticalValueY(i),
                       printedVerticalScaleText(view.lowerBound(), view.higherBound(), i));
}

void printTrace(PrintCanvas& canvas, const GraphPageLayout& page,
                const GraphPrintContent& content) {
    const GraphView& view = content.view;
    // The entries the screen drew, never more than the page holds across.
    const int count = std::clamp(content.traceCount, 0,
                                 std::min(view.samplesPerScreen(), int(content.samples.size())));
    // Without a span there is no scale to place a value on; the screen draws no trace either.
    if (count == 0 || view.vertSpan() == 0)
        return;
    const auto y = [&](int k) {
        return page.traceY(content.samples[std::size_t(k)].Value, view.vertFactor(),
                           view.vertSpan());
    };
    // Starts on the frame's left edge at entry 0's height, so the first stroke is level, as in
    // tracePoints.
    canvas.moveTo(page.left, y(0));
    for (int k = 0; k < count; ++k)
        canvas.lineTo(page.traceX(k, view.samplesPerScreen()), y(k));
}

void printLeftColumn(PrintCanvas& canvas, const GraphPageLayout& page,
                     const GraphPrintContent& content) {
    const int x = page.leftColumnX;
    canvas.setFont(arial(page.scaleFontHeight, false, false, true));
    canvas.textOut(x, page.leftColumnY(0), QStringLiteral("Fakt:"));
    canvas.setFont(arial(page.scaleFontHeight));
    canvas.textOut(x, page.leftColumnY(1), factorCaptionText(content.view.prefixText()));
    canvas.setFont(arial(page.scaleFontHeight, false, false, true));
    canvas.textOut(x, page.leftColumnY(2), QStringLiteral("Time/Div:"));
    canvas.setFont(arial(page.scaleFontHeight));
    canvas.textOut(x, page.leftColumnY(3),
                   timePerDivisionText(content.view.samplesPerScreen(), content.sampleTicks));
}

} // namespace

// Positions are percentages of the page, wu and hu being one percent of its width and height. A
// page of 3000 by 2000 gives wu = 30 and hu = 20, hence a frame from (750, 400) to (2700, 1700), a
// title height of 140 and a scale font of 60.
GraphPageLayout GraphPageLayout::fromMetrics(const PageMetrics& metrics) {
    if (metrics.width <= 0 || metrics.height <= 0)
        throw Exception(QStringLiteral("The printer reports no printable area."));
    GraphPageLayout page;
    page.pageWidth = metrics.width;
    page.pageHeight = metrics.height;
    page.wu = roundedToReal48(metrics.width / 100.0);
    page.hu = roundedToReal48(metrics.height / 100.0);
    page.left = truncated(25 * page.wu);
    page.top = truncated(20 * page.hu);
    page.right = truncated(90 * page.wu);
    page.bottom = truncated(85 * page.hu);
    page.titleY = truncated(10 * page.hu);
    page.titleHeight = fontHeight(7 * page.hu);
    page.scaleFontHeight = fontHeight(3 * page.hu);
    page.horizontalValueY = truncated(88 * page.hu);
    page.verticalValueX = truncated(17 * page.wu);
    page.leftColumnX = nearest(5 * page.wu);
    return page;
}

// Centres on the whole page, not on the frame, which sits right of the middle. The width must be
// measured in the final title font.
int GraphPageLayout::titleX(int textWidth) const {
    return (pageWidth - textWidth) / 2;
}

// Multiplies before rounding, so rounding errors do not add up from line to line. For width() =
// 1950 and i = 3 the offset is 585 - 1 = 584.
int GraphPageLayout::verticalGridX(int i) const {
    return left + nearest(i * (width() / 10.0) - 1);
}

int GraphPageLayout::horizontalGridY(int i) const {
    return top + nearest(i * (height() / 8.0) - 1);
}

// Here the division is cut to whole units before multiplying: for width() = 1958 and i = 10 the
// offset is 1950 - 48. The last term moves the text a quarter of a division to the left.
int GraphPageLayout::horizontalValueX(int i) const {
    return left + i * (width() / 10) - width() / 40;
}

// i = 0 is the bottom row, as on the screen, and the text starts about an eighth of a row above
// its line.
int GraphPageLayout::verticalValueY(int i) const {
    return top + (graphlayout::Rows - i) * (height() / 8) - height() / 64;
}

// Each heading stands 5 % of the page height above its value. Line numbers outside 0 to 3 are
// drawn to the nearest end of the table.
int GraphPageLayout::leftColumnY(int line) const {
    static constexpr int Percent[] = {30, 35, 50, 55};
    return nearest(Percent[std::clamp(line, 0, 3)] * hu);
}

// Uses k + 1 so that the last of samplesPerScreen entries lands on width() - 1, just inside the
// frame. samplesPerScreen must not be 0.
int GraphPageLayout::traceX(int k, int samplesPerScreen) const {
    const double xstep = double(width()) / samplesPerScreen;
    return left + nearest(xstep * (k + 1) - 1);
}

// Half the span with bottom = 1700 and height() = 1300 gives 1700 - 650 = 1050. Unlike traceRow, a
// value under the lower bound stays on the bottom edge, so the trace does not leave the frame.
int GraphPageLayout::traceY(double storedValue, double vertFactor, qint16 vertSpan) const {
    const double y = bottom - (storedValue / vertFactor) * (double(height()) / vertSpan);
    if (std::isnan(y) || y > bottom)
        return bottom;
    if (y < top)
        return top;
    return nearest(y);
}

// The last label at 4:1 keeps its decimal here, " 25.0", where horizontalScaleText shortens it to
// " 25".
QString printedHorizontalScaleText(int magnIndex, int i) {
    const double perDivision = roundedToReal48(magnification::samplesPerScreen(magnIndex) / 10.0);
    QString s = fixedText(perDivision * i, 5, 1);
    // Only "4:1" has samples per division that are not whole: 2.5.
    if (magnIndex != 5)
        s.remove(s.indexOf('.'), 2);
    return s;
}

// One decimal instead of up to three: with bounds 0 and 1, i = 1 prints " 0.1" where the screen
// has "0.125". The zero test includes the space that padding to width 4 adds.
QString printedVerticalScaleText(qint16 lowerBound, qint16 higherBound, int i) {
    const double step = roundedToReal48((higherBound - lowerBound) / 8.0);
    const QString s = fixedText(lowerBound + step * i, 4, 1);
    if (s == QLatin1String(" 0.0"))
        return QStringLiteral("0");
    return s;
}

GraphPrintContent GraphPrintContent::of(const TGraphWindow& window) {
    return {window.view(), window.viewSamples(), window.lastTraceCount(), window.sampleTicks()};
}

void printGraphPage(PrintCanvas& canvas, const GraphPageLayout& page,
                    const GraphPrintContent& content) {
    canvas.setPen({Qt::black, Qt::SolidLine, 4});
    canvas.setBrush({Qt::NoBrush, Qt::white});
    // Leaves the fitted font set on the canvas; measuring and printing the title on the next line
    // depend on it.
    fitTitleFont(canvas, page);
    canvas.textOut(page.titleX(canvas.textWidth(GraphPrintTitle)), page.titleY, GraphPrintTitle);
    canvas.rectangle(page.left, page.top, page.right, page.bottom);
    printGrid(canvas, page);
    canvas.setFont(arial(page.scaleFontHeight));
    printScales(canvas, page, content.view);
    canvas.setPen({Qt::black, Qt::SolidLine, 6});
    printTrace(canvas, page, content);
    printLeftColumn(canvas, page, content);
}

GraphPrinter::GraphPrinter(PrintService& printer, const TGraphWindow& graph, TPrintWindow& dialog)
    : printer_(printer), graph_(graph), dialog_(dialog) {
    // The callback holds this object's address, so the destructor must clear it and the dialog
    // must outlive the printer. The dialog has one such slot, so two printers cannot share it at
    // once.
    dialog_.cancelGraphPrint = [this] { CancelGraphPrint(); };
}

GraphPrinter::~GraphPrinter() {
    dialog_.cancelGraphPrint = nullptr;
}

void GraphPrinter::print() {
    runPrintJob(printer_, dialog_, TPrintWindow::GraphPrintTag, [&] { runJob(); });
}

// Orientation and title are set before the document begins. fromMetrics can throw once it is open,
// in which case endDoc is skipped and the exception leaves through runPrintJob's callback.
void GraphPrinter::runJob() {
    printer_.setOrientation(PrintService::Orientation::Landscape);
    printer_.setTitle(JobTitle);
    printer_.beginDoc();
    const GraphPageLayout page = GraphPageLayout::fromMetrics(printer_.pageMetrics());
    // The view is read as the page is drawn: the samples of the screen's last trace.
    printGraphPage(printer_.canvas(), page, GraphPrintContent::of(graph_));
    printer_.endDoc();
}

// A cancel that arrives while no job is printing does nothing.
void GraphPrinter::CancelGraphPrint() {
    if (printer_.printing())
        printer_.abort();
}
