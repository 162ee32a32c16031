/*
 * Keeps the graph window in step with the samples and the user's commands. Position,
 * magnification, range and cursor live in view_; a command changes that state first and then asks
 * for a redraw, while UpdateGraph feeds it new samples. The plot is drawn into PaintBox's picture
 * at once, whereas the scale captions wait in captions_ for the window's next paint event.
 * DrawTrace leaves its samples in ViewSamples, and the cursor readout takes its texts from there.
 * A hidden window skips the drawing and catches up in showEvent.
 */
#include "graph/Graph.h"

#include "core/Measurement.h"
#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "ui/UiStyle.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

const QColor Lime(0, 255, 0);
const QColor Red(255, 0, 0);
const QColor LampOutline(128, 128, 128);

} // namespace

TGraphWindow::TGraphWindow(const GraphSources& sources, QWidget* parent)
    : QWidget(parent, Qt::Window), sources_(sources) {
    setWindowTitle(QStringLiteral("Zorvan- GRAPH"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Must come before buildControls, which takes font() as the base for the label fonts.
    setFont(ui::arialPixels(13));
    setFixedSize(617, 453);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The controls have to exist before FormCreate, which places the frame, selects the factor
    // item and sets labels and lamps.
    buildControls();
    buildPopupMenu();
    FormCreate();
}

void TGraphWindow::FormCreate() {
    const QRect area = PaintBox->geometry();
    // The frame reaches one pixel beyond the plotting area at the left, top and bottom, and two at
    // the right: the width grows by 3, of which 1 is used up by the shift to the left.
    Rand->setGeometry(area.left() - 1, area.top() - 1, area.width() + 3, area.height() + 2);
    Rand->setColours(Qt::black);
    Rand->lower();
    view_ = GraphView();
    ViewSamples.fill(SampleRecord());
    lastTraceCount_ = 0;
    captions_ = ScaleCaptions::of(view_);
    // Selecting in code does not emit activated(), so RangeFaktChange does not run here.
    RangeFakt->setCurrentIndex(DefaultFactorItem);
    // Stays off until RangeChange finds an acceptable pair in the two edits.
    RangeManBtn->setEnabled(false);
    MagnLabel->setText(magnification::label(view_.magnIndex()));
    showModes();
}

int TGraphWindow::sampleTicks() const {
    return sources_.sampleTicks ? sources_.sampleTicks() : 2;
}

bool TGraphWindow::loadingFile() const {
    return sources_.loadingFile && sources_.loadingFile();
}

// The view takes the sample first, shown or hidden, and its answer picks the smallest redraw that
// will do. A widened range needs new captions and a new plot, a scroll a new plot only.
void TGraphWindow::UpdateGraph() {
    const qint32 lastIndex = sources_.tables.lastIndex();
    const bool loading = loadingFile();
    const GraphView::SampleEffect effect =
        view_.sampleAdded(sources_.measurement, lastIndex, loading);
    if (isVisible()) {
        // A redraw of the plot already holds the new sample.
        if (effect.rangeWidened && !loading) {
            repaintScale();
        } else if (effect.follow == GraphView::Follow::Append) {
            // Drawn over the picture as it stands, without a new background; the readout follows
            // because DrawTrace has refilled ViewSamples.
            DrawTrace();
            if (view_.cursorOn())
                ShowCursorReadout();
        } else if (effect.follow == GraphView::Follow::Scroll) {
            repaintPlot();
        }
    }
    if (loading) {
        // Shown once per pass of the event loop by showLoadedSample.
        loadedDue_ = true;
        return;
    }
    ui::setTextIfChanged(AktValue_Label,
                         sources_.measurement.ValueText + ' ' + sources_.measurement.UnitText);
    showPosition();
}

// However many samples came in since the last call, the labels are set once; without a new sample
// the call does nothing.
void TGraphWindow::showLoadedSample() {
    if (!loadedDue_)
        return;
    loadedDue_ = false;
    ui::setTextIfChanged(AktValue_Label,
                         sources_.measurement.ValueText + ' ' + sources_.measurement.UnitText);
    showPosition();
}

void TGraphWindow::prepareReplayView(const QString& fileName) {
    FileNameLabel->setText(fileName);
    view_.prepareReplay();
    RangeFakt->setCurrentIndex(DefaultFactorItem);
    ViewSamples.fill(SampleRecord());
    lastTraceCount_ = 0;
    showModes();
}

// FileLoad calls this only when the whole file was read; after an error it leaves the view as the
// replay left it.
void TGraphWindow::finishReplayView() {
    view_.showFirst();
    repaintWindow();
    // Needed for a hidden window, where repaintWindow returns before it reaches the position
    // label.
    showPosition();
}

void TGraphWindow::FormActivate() {
    repaintWindow();
}

void TGraphWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Nothing was drawn while the window was hidden.
    repaintWindow();
}

void TGraphWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event comes for losing the activation as well as gaining it; only gaining it redraws.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TGraphWindow::contextMenuEvent(QContextMenuEvent* event) {
    // popup() returns at once, so the chosen item arrives later through its triggered signal.
    PopupMenu->popup(event->globalPos());
}

void TGraphWindow::paintEvent(QPaintEvent* event) {
    QPainter canvas(this);
    FormPaint(canvas, event->rect());
}

// Draws the stored captions_ and does not work them out from view_, so a paint the window system
// asks for shows the same texts as the last redraw did.
void TGraphWindow::FormPaint(QPainter& canvas, const QRect& area) {
    paintScaleCaptions(canvas, captions_, area);
}

void TGraphWindow::repaintWindow() {
    if (!isVisible())
        return;
    captions_ = ScaleCaptions::of(view_);
    // Only schedules the paint event, so captions_ must be set by the time it arrives; repaintPlot
    // below draws into the picture straight away.
    update();
    repaintPlot();
}

void TGraphWindow::repaintScale() {
    if (!isVisible())
        return;
    const ScaleCaptions now = ScaleCaptions::of(view_);
    if (now != captions_) {
        // The window beneath the old texts as well as the new: the buttons and panels stay.
        update(scaleCaptionsRegion(captions_) + scaleCaptionsRegion(now));
        // Replaced only after the update region is built, which still needs the old texts to erase
        // them.
        captions_ = now;
    }
    repaintPlot();
}

void TGraphWindow::repaintPlot() {
    if (!isVisible()) {
        showPosition(); // cheap, and keeps the label true to the view
        return;
    }
    showTimePerDivision();
    PaintBoxPaint();
}

// Builds the picture from the bottom up: the background wipes the old trace, then the new trace
// goes on top. With a vertical span of zero the background stays empty. The readout comes last
// because it reads what DrawTrace has just put into ViewSamples.
void TGraphWindow::PaintBoxPaint() {
    paintPlotBackground(PaintBox->picture());
    if (view_.vertSpan() != 0)
        DrawTrace();
    PaintBox->update();
    showPosition();
    showCursorLine();
    if (view_.cursorOn())
        ShowCursorReadout();
}

void TGraphWindow::DrawTrace() {
    const qint32 lastIndex = sources_.tables.lastIndex();
    // A negative index means there is no sample yet. The span is tested here too, because
    // UpdateGraph calls this without going through PaintBoxPaint.
    if (lastIndex < 0 || view_.vertSpan() == 0)
        return;
    const TraceFill fill =
        fillViewSamples(ViewSamples, view_, lastIndex, sources_.tables.graphSamples(),
                        [this](qint32 index) { return sources_.store.read(index); });
    lastTraceCount_ = fill.count;
    paintTrace(PaintBox->picture(), tracePoints(ViewSamples, fill.count, view_.pixelsPerSample(),
                                                view_.vertFactor(), view_.vertSpan()));
    PaintBox->update();
    // Reported last, so that whatever could be read is already in the picture when the error is
    // shown.
    if (fill.readFailed)
        storeError_.report();
}

void TGraphWindow::ShowCursorReadout() {
    // Uses the samples of the last trace drawing, so moving the cursor costs no store read.
    // cursorEntry() must be a valid index into ViewSamples.
    const SampleRecord& entry = ViewSamples[std::size_t(view_.cursorEntry())];
    CursorValue->setText(entry.ReadingText);
    CursorTime->setText(entry.TimeText);
}

void TGraphWindow::FirstValueClick() {
    view_.firstValue();
    showModes();
    repaintPlot();
}

void TGraphWindow::LastPageClick() {
    view_.lastPage();
    showModes();
    repaintPlot();
}

void TGraphWindow::LastLineClick() {
    view_.lastLine();
    showModes();
    repaintPlot();
}

// Moves towards newer samples are given the newest index, read at the moment of the click; the
// moves back do without it.
void TGraphWindow::NextLineClick() {
    view_.nextLine(sources_.tables.lastIndex());
    showModes();
    repaintPlot();
}

void TGraphWindow::NextPageClick() {
    view_.nextPage(sources_.tables.lastIndex());
    showModes();
    repaintPlot();
}

void TGraphWindow::LastValueClick() {
    view_.lastValue(sources_.tables.lastIndex());
    showModes();
    repaintPlot();
}

void TGraphWindow::AutoHorBtnClick() {
    view_.followNewest(sources_.tables.lastIndex());
    showModes();
    repaintPlot();
}

// Goes through repaintWindow, which also reaches showTimePerDivision by way of repaintPlot; that
// text depends on the samples per screen.
void TGraphWindow::MagnKleinerClick() {
    view_.magnSmaller();
    MagnLabel->setText(magnification::label(view_.magnIndex()));
    repaintWindow();
}

void TGraphWindow::MagnGroesserClick() {
    view_.magnGreater();
    MagnLabel->setText(magnification::label(view_.magnIndex()));
    repaintWindow();
}

// Switches the mode and its lamp only; the plot stays as it is until something else redraws it.
void TGraphWindow::AutoVertBtnClick() {
    view_.autoVertical();
    showModes();
}

// Runs at each change of either edit, so the button follows the pair as it is typed.
void TGraphWindow::RangeChange() {
    RangeManBtn->setEnabled(manualRangeAccepted(HigherRange->text(), LowerRange->text()));
}

void TGraphWindow::RangeManBtnClick() {
    // Enabled only for an accepted pair; a call from code gets the same check.
    if (!manualRangeAccepted(HigherRange->text(), LowerRange->text()))
        return;
    // Dereferencing without a test relies on the check above: manualRangeAccepted must refuse a
    // text that integerFromText cannot convert or that does not fit 16 bits.
    view_.setManualRange(qint16(*integerFromText(HigherRange->text())),
                         qint16(*integerFromText(LowerRange->text())), RangeFakt->currentIndex());
    showModes();
    repaintWindow();
}

// With an accepted pair a new factor applies at once; otherwise it waits in the box until OK is
// pressed.
void TGraphWindow::RangeFaktChange() {
    if (RangeManBtn->isEnabled())
        RangeManBtnClick();
}

void TGraphWindow::ResetBtnClick() {
    // The count restarts before the redraw, which reads the last index from the tables.
    sources_.tables.restartCount();
    view_.restart();
    ViewSamples.fill(SampleRecord());
    lastTraceCount_ = 0;
    FileNameLabel->clear();
    repaintWindow();
    showPosition();
    // Told last, when the count, the view and the window are already in their new state.
    if (sources_.onResetCount)
        sources_.onResetCount();
}

void TGraphWindow::CursorBoxClick() {
    view_.setCursorOn(CursorBox->isChecked());
    showCursorLine();
    if (view_.cursorOn()) {
        ShowCursorReadout();
    } else {
        CursorValue->clear();
        CursorTime->clear();
    }
}

void TGraphWindow::PaintBoxMouseDown(int x) {
    view_.mouseDown(x);
}

void TGraphWindow::PaintBoxMouseMove(int x) {
    // False means there is nothing new to show. Otherwise only the line and the two readout labels
    // change; the trace is not drawn again.
    if (!view_.mouseMove(x))
        return;
    showCursorLine();
    ShowCursorReadout();
}

void TGraphWindow::PaintBoxMouseUp() {
    view_.mouseUp();
}

void TGraphWindow::PrintButtonClick() {
    if (sources_.onPrint)
        sources_.onPrint();
}

void TGraphWindow::FileLoadClick() {
    if (sources_.onLoad)
        sources_.onLoad();
}

void TGraphWindow::showModes() {
    AutoHorLed->setColours(LampOutline, view_.autoHor() ? Lime : Red);
    AutoVertLed->setColours(LampOutline, view_.autoVert() ? Lime : Red);
}

void TGraphWindow::showPosition() {
    // The index counts from 0 and the label from 1. Widening to 64 bits comes before the addition,
    // so index 2147483647 would show as 2147483648 and not overflow.
    ui::setTextIfChanged(PosLabel, QString::number(qint64(view_.firstShown()) + 1));
}

void TGraphWindow::showTimePerDivision() {
    Time_Div_Label->setText(timePerDivisionText(view_.samplesPerScreen(), sampleTicks()));
}

void TGraphWindow::showCursorLine() {
    PaintBox->setCursorLine(view_.cursorOn(), view_.cursorX());
}
