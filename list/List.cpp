/*
 * Lays out the sample list window and keeps its rows in step with the samples. The buttons change
 * the position or mode held in view_, then refresh the lamp and ask for a redraw; FormPaint later
 * asks view_ for the page and draws it. UpdateList takes a shorter way for a new sample:
 * redrawForNewSample compares the page with the one in autoPage_ and repaints one row or scrolls
 * where it can. Whatever else moves the rows must clear autoPage_, or the next sample could scroll
 * pixels that no longer match.
 */
#include "list/List.h"

#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "platform/Dialogs.h"
#include "platform/qt/Application.h"
#include "ui/Pictures.h"
#include "ui/UiStyle.h"
#include "ui/Widgets.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

namespace {

using Pictures::Picture;

constexpr int ClientWidth = 445;
// Eight characters hold at most 99999999, which fits a qint32.
constexpr int EditLength = 8;
// Where the controls on the right begin; row texts never reach them.
constexpr int RightPanelLeft = 338;
// Left edges of the vertical lines between the columns. Each line is 2 pixels wide, so the last
// ends at 332, short of the controls at 338.
constexpr std::array<int, 4> ColumnLineX{94, 182, 280, 330};

QLabel* label(QWidget* parent, int x, int y, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QLineEdit* edit(QWidget* parent, const QRect& geometry, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setGeometry(geometry);
    e->setMaxLength(EditLength);
    return e;
}

} // namespace

TListWindow::TListWindow(const SampleTables& tables, const SampleStore& store, Dialogs& dialogs,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), tables_(tables), store_(store), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("Zorvan- LIST"));
    setFont(ui::arialPixels(13));
    // Only the height is the user's. The client keeps the layout's width; with the usual
    // 5-pixel frame a side the outer width is 455.
    setMinimumWidth(ClientWidth);
    setMaximumWidth(ClientWidth);
    move(516, 200);
    // The size is set before buildControls, which takes the height of the column lines from it.
    resize(ClientWidth, 435);
    buildControls();
    // Needs the finished controls, since showMode draws into AutoLed.
    FormCreate();
    // A hidden widget gets its resize event only when it is shown, so ListRect is set here by a
    // direct call.
    FormResize();
}

// Tries pixel sizes from the cell height downwards and takes the first whose measured height fits.
// A font's height is its ascent plus descent, often more than its pixel size: if 12 pixels measure
// 14, the search goes on to 11. One pixel is the last resort and is not measured.
QFont TListWindow::rowFont() {
    for (int pixels = listlayout::RowCellHeight; pixels > 1; --pixels) {
        QFont font = ui::arialPixels(pixels);
        if (QFontMetrics(font).height() <= listlayout::RowCellHeight)
            return font;
    }
    return ui::arialPixels(1);
}

void TListWindow::buildControls() {
    CaptionBand = new QWidget(this);
    CaptionBand->setGeometry(0, 0, 331, 28);
    CaptionBand->setAutoFillBackground(true);
    QPalette band = CaptionBand->palette();
    band.setColor(QPalette::Window, QColor(255, 255, 0));
    band.setColor(QPalette::WindowText, Qt::black);
    CaptionBand->setPalette(band);
    NumCaption = label(CaptionBand, 26, 5, QStringLiteral("Num:"));
    TimeCaption = label(CaptionBand, 120, 6, QStringLiteral("Time:"));
    ValueCaption = label(CaptionBand, 208, 6, QStringLiteral("Value:"));
    FuncCaption = label(CaptionBand, 289, 6, QStringLiteral("Func:"));

    // Created after CaptionBand, so these lines lie above it and run through the yellow band as
    // well.
    for (std::size_t i = 0; i < ColumnLines.size(); ++i)
        ColumnLines[i] = ui::bevel(this, QRect(ColumnLineX[i], 0, 2, height()), QFrame::VLine);

    CounterGroup = new ui::ReadingGroup(QString(), this); // its count changes at each reading
    CounterGroup->setGeometry(338, 0, 107, 57);
    CounterCaption = label(CounterGroup, 8, 6, QStringLiteral("Counter:"));
    CountLabel = new QLabel(CounterGroup);
    CountLabel->setGeometry(2, 28, 103, 22);
    CountLabel->setAlignment(Qt::AlignCenter);
    CountLabel->setFont(ui::arialPixels(16, true));
    QPalette navy = CountLabel->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    CountLabel->setPalette(navy);
    quietLabels_.add(CountLabel);

    NavigationGroup = new QGroupBox(this);
    NavigationGroup->setGeometry(340, 56, 103, 193);
    FirstValue = ui::pictureButton(NavigationGroup, QRect(12, 16, 30, 30), Picture::FirstValue,
                                   QStringLiteral("First value"));
    LastValue = ui::pictureButton(NavigationGroup, QRect(64, 16, 30, 30), Picture::LastValue,
                                  QStringLiteral("Last value"));
    // In LastPage and LastLine "last" means previous; in LastValue it means the end of the list.
    LastPage = ui::pictureButton(NavigationGroup, QRect(12, 46, 30, 30), Picture::LastPage,
                                 QStringLiteral("Previous page"));
    NextPage = ui::pictureButton(NavigationGroup, QRect(64, 46, 30, 30), Picture::NextPage,
                                 QStringLiteral("Next page"));
    LastLine = ui::pictureButton(NavigationGroup, QRect(12, 76, 30, 30), Picture::LastLine,
                                 QStringLiteral("Previous line"));
    NextLine = ui::pictureButton(NavigationGroup, QRect(64, 76, 30, 30), Picture::NextLine,
                                 QStringLiteral("Next line"));
    NavigationLine = ui::bevel(NavigationGroup, QRect(52, 16, 2, 90), QFrame::VLine);
    ListPos = edit(NavigationGroup, QRect(9, 116, 88, 23), QString());
    PosBtn = new QPushButton(QStringLiteral("Pos"), NavigationGroup);
    PosBtn->setGeometry(9, 139, 88, 17);
    // The position box starts empty and setting its text at creation sends no textChanged, so the
    // button is switched off by hand until ListPosChange accepts an entry.
    PosBtn->setEnabled(false);
    AutoLabel = new QPushButton(QStringLiteral("AUTO"), NavigationGroup);
    AutoLabel->setGeometry(25, 160, 72, 25);
    AutoLabel->setFlat(true);
    AutoLabel->setFont(ui::arialPixels(13, true));
    AutoLed = new QLabel(NavigationGroup);
    AutoLed->setGeometry(10, 160, 15, 25);

    PrintGroup = new QGroupBox(this);
    PrintGroup->setGeometry(340, 250, 103, 123);
    PrintBegin = edit(PrintGroup, QRect(16, 20, 75, 23), QStringLiteral("1"));
    DashLabel = label(PrintGroup, 49, 42, QStringLiteral("-"));
    // Together with the 1 above, this default prints the whole list, because the printout cuts the
    // end at the newest sample.
    PrintEnd = edit(PrintGroup, QRect(16, 60, 75, 23), QStringLiteral("99999999"));
    PrintBtn = new QPushButton(QStringLiteral("Print"), PrintGroup);
    PrintBtn->setGeometry(9, 88, 89, 29);
    PrintBtn->setIcon(Pictures::icon(Pictures::Picture::Print, QSize(16, 16)));

    // Paging from the keyboard, so that a long run can be read without the mouse.
    ui::addKey(NextPage, Qt::Key_PageDown);
    ui::addKey(LastPage, Qt::Key_PageUp);
    ui::addKey(NextLine, Qt::Key_Down);
    ui::addKey(LastLine, Qt::Key_Up);
    ui::addKey(FirstValue, Qt::Key_Home);
    ui::addKey(LastValue, Qt::Key_End);

    connectGuarded(&dialogs_, FirstValue, &QPushButton::clicked, this,
                   &TListWindow::FirstValueClick);
    connectGuarded(&dialogs_, LastValue, &QPushButton::clicked, this, &TListWindow::LastValueClick);
    connectGuarded(&dialogs_, LastPage, &QPushButton::clicked, this, &TListWindow::LastPageClick);
    connectGuarded(&dialogs_, NextPage, &QPushButton::clicked, this, &TListWindow::NextPageClick);
    connectGuarded(&dialogs_, LastLine, &QPushButton::clicked, this, &TListWindow::LastLineClick);
    connectGuarded(&dialogs_, NextLine, &QPushButton::clicked, this, &TListWindow::NextLineClick);
    connectGuarded(&dialogs_, PosBtn, &QPushButton::clicked, this, &TListWindow::PosBtnClick);
    connectGuarded(&dialogs_, AutoLabel, &QPushButton::clicked, this, &TListWindow::AutoLabelClick);
    connect(ListPos, &QLineEdit::textChanged, this, &TListWindow::ListPosChange);
    connect(PrintBegin, &QLineEdit::textChanged, this, &TListWindow::PrintChange);
    connect(PrintEnd, &QLineEdit::textChanged, this, &TListWindow::PrintChange);
    connectGuarded(&dialogs_, PrintBtn, &QPushButton::clicked, this, &TListWindow::PrintBtnClick);
}

void TListWindow::FormCreate() {
    view_ = ListView();
    showMode();
}

// A new height changes how many rows fit, so the remembered AUTO page is dropped and the next
// sample redraws all rows. QRect takes its second corner as inclusive, hence the two subtractions
// of 1.
void TListWindow::FormResize() {
    autoPage_.reset();
    ListRect = QRect(QPoint(listlayout::RowAreaLeft, listlayout::RowAreaTop),
                     QPoint(listlayout::RowAreaRight - 1, height() - 1));
    for (QFrame* line : ColumnLines)
        line->setGeometry(line->x(), 0, line->width(), height());
}

void TListWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TListWindow::paintEvent(QPaintEvent* event) {
    QPainter canvas(this);
    // The controls on the right have the window paint beneath them whenever they change (the
    // counter after every sample); that must not cost a read of the store.
    const QRect rowTexts(QPoint(0, listlayout::FirstRowTop),
                         QPoint(RightPanelLeft - 1, height() - 1));
    if (event->region().intersects(rowTexts))
        FormPaint(canvas, event->region().boundingRect());
}

void TListWindow::FormPaint(QPainter& canvas, const QRect& area) {
    if (!rowFont_)
        rowFont_ = rowFont();
    canvas.setFont(*rowFont_);
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::NoBrush);
    canvas.setBackgroundMode(Qt::TransparentMode);
    // The view gets the current height before it is asked for a page, so that the page matches the
    // window being painted.
    view_.setClientHeight(height());

    // The view chooses the rows; it is given both the recent samples in memory and a way to read a
    // single record from the store.
    const ListPage page = view_.page(tables_.lastIndex(), tables_.recentSamples(),
                                     [this](qint32 index) { return store_.read(index); });
    // drawText places text by its baseline, so the ascent is added to each row's top to keep the
    // text inside its cell.
    const int ascent = QFontMetrics(*rowFont_).ascent();
    for (const ListRow& row : page.rows) {
        // QRect::bottom() is the last line inside the area, so the first line outside is bottom()
        // + 1. For an area from 100 to 114, a row starting at 114 is drawn and one starting at 115
        // is skipped, as is one whose pitch ends at 100.
        const int top = listlayout::rowTop(row.row);
        // Shaping a row's texts costs as much as drawing them, clipped away or not.
        if (!area.isEmpty() &&
            (top >= area.bottom() + 1 || top + listlayout::RowPitch <= area.top()))
            continue;
        const int baseline = top + ascent;
        canvas.drawText(listlayout::NumberX, baseline, listlayout::numberText(row.index));
        canvas.drawText(listlayout::TimeX, baseline, row.record.TimeText);
        canvas.drawText(listlayout::ReadingX, baseline, row.record.ReadingText);
        canvas.drawText(listlayout::FunctionX, baseline, row.record.FunctionCode);
    }
    // Reported once for the page, after its rows are drawn, however many reads failed.
    if (page.readFailed)
        storeError_.report();
}

void TListWindow::UpdateList() {
    // While hidden, autoPage_ falls behind too. On the next sample after showing, its last index
    // is then no longer one below the new one, and redrawForNewSample redraws everything.
    if (!isVisible())
        return;
    if (view_.sampleAdded(tables_.lastIndex()))
        redrawForNewSample(tables_.lastIndex());
    // The count is one more than the last index, so an index of -1 shows 0. The sum is done in 64
    // bits and cannot overflow.
    CountLabel->setText(QString::number(qint64(tables_.lastIndex()) + 1));
}

void TListWindow::switchToManualAtFirst() {
    autoPage_.reset();
    view_.restart(true);
    showMode();
}

void TListWindow::restartAtFirst() {
    autoPage_.reset();
    view_.restart(false);
    // repaint draws before it returns, whereas update would wait for the event loop.
    repaint();
}

// This and the handlers below share one pattern: move the view, show the lamp for the mode that
// results, redraw the rows. Those that can run towards the end pass the last index as it stands at
// the click.
void TListWindow::FirstValueClick() {
    view_.firstValue();
    showMode();
    redrawRows();
}

void TListWindow::LastValueClick() {
    view_.lastValue(tables_.lastIndex());
    showMode();
    redrawRows();
}

void TListWindow::LastLineClick() {
    view_.lastLine();
    showMode();
    redrawRows();
}

void TListWindow::NextLineClick() {
    view_.nextLine(tables_.lastIndex());
    showMode();
    redrawRows();
}

void TListWindow::LastPageClick() {
    view_.lastPage();
    showMode();
    redrawRows();
}

void TListWindow::NextPageClick() {
    view_.nextPage(tables_.lastIndex());
    showMode();
    redrawRows();
}

void TListWindow::AutoLabelClick() {
    view_.follow();
    showMode();
    redrawRows();
}

void TListWindow::PosBtnClick() {
    // The button is enabled for a number only; the count may have been restarted since, and the
    // store then still shows what it holds there.
    const auto number = sampleNumber(ListPos->text());
    if (!number)
        return;
    // The number is passed as typed, counted from 1, not as a 0-based index.
    view_.showSample(*number);
    showMode();
    redrawRows();
}

void TListWindow::ListPosChange() {
    PosBtn->setEnabled(positionAccepted(ListPos->text(), tables_.lastIndex()));
}

void TListWindow::PrintChange() {
    PrintBtn->setEnabled(printRangeAccepted(PrintBegin->text(), PrintEnd->text()));
}

void TListWindow::PrintBtnClick() {
    // Checked again here because both numbers are dereferenced below, which needs texts that
    // parse.
    if (!printRangeAccepted(PrintBegin->text(), PrintEnd->text()))
        return;
    // Calling an empty std::function would throw, so an unset handler is skipped.
    if (onPrintRequested)
        onPrintRequested(*sampleNumber(PrintBegin->text()), *sampleNumber(PrintEnd->text()));
}

void TListWindow::showMode() {
    AutoLed->setPixmap(Pictures::picture(
        view_.autoFollow() ? Picture::AutoLampOn : Picture::AutoLampOff, AutoLed->size()));
}

void TListWindow::redrawRows() {
    // After a jump or a change of mode the remembered AUTO page no longer describes the screen.
    autoPage_.reset();
    update(ListRect);
}

// Works out the page that ends at the newest sample. With lastRow 24 there are 25 rows: index 10
// gives first 0, index 24 still 0, index 25 gives 1. A negative lastRow counts as 0 here, but the
// shortcuts below refuse it.
void TListWindow::redrawForNewSample(qint32 lastIndex) {
    const int lastRow = listlayout::lastRowFor(height());
    const AutoPage page{std::max<qint32>(0, lastIndex - std::max(lastRow, 0)), lastIndex, lastRow};
    const std::optional<AutoPage> before = autoPage_;
    autoPage_ = page;
    // The shortcuts hold only if the screen lags by exactly one sample at an unchanged row count;
    // a skipped sample or a new height falls through to the full redraw.
    if (before && lastRow >= 0 && before->lastRow == lastRow && before->last + 1 == lastIndex) {
        const auto rowRect = [this](int row) {
            return QRect(listlayout::RowAreaLeft, listlayout::rowTop(row),
                         listlayout::RowAreaRight - listlayout::RowAreaLeft, listlayout::RowPitch) &
                   ListRect;
        };
        // Still filling: with first 0, index 11 goes to row 11 and the rows above stay untouched.
        if (page.first == before->first) {
            // The new sample takes the row below the others.
            update(rowRect(lastIndex - page.first));
            return;
        }
        // Full page: going from index 24 to 25 moves first from 0 to 1. Scrolling with a rectangle
        // leaves child widgets such as the column lines where they are.
        if (page.first == before->first + 1) {
            // The rows move up by one: their pixels move, the new bottom row is drawn.
            scroll(0, -listlayout::RowPitch, ListRect);
            update(rowRect(lastRow));
            return;
        }
    }
    update(ListRect);
}
