/*
 * Drives a graph window through its buttons, edits, keys and mouse, then checks its labels, view
 * state and painted pixels. Each test gets its own rig, which holds the window with the sample
 * store, the tables and the fake dialogs. Samples enter through the rig's add, the window redraws,
 * and the tests look for the trace, grid or cursor colour in a picture of the plotting area. At
 * 1:1 that area of 400 by 280 pixels holds 100 samples of 4 pixels, and many expected numbers
 * follow from this. Message boxes are looked for only after the event loop has run.
 */
#include "graph/Graph.h"

#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "fakes/FakeDialogs.h"
#include "support/TestMain.h"
#include "tests/graph/GraphRig.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

const QColor Lime(0, 255, 0);
const QColor Red(255, 0, 0);

// Rows of column x that hold the colour, top to bottom.
QList<int> rowsAt(const QImage& image, int x, const QColor& colour) {
    // The match is exact, so a pixel blended with the background would not count. An empty list
    // means the colour is absent from the column; an x outside the image is not checked here.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y) == colour)
            rows << y;
    }
    return rows;
}

int rightmostColumn(const QImage& image, const QColor& colour) {
    // Scans from the right edge, so the first hit is the answer. For the trace this is the last
    // column drawn; the -1 for an absent colour is how tests show that no trace or cursor line is
    // there.
    for (int x = image.width() - 1; x >= 0; --x) {
        if (!rowsAt(image, x, colour).isEmpty())
            return x;
    }
    return -1;
}

// Describes a widget as "Rand in window: 72,55 403x282". The position is relative to the parent,
// which must exist and already carry its object name.
QString place(const QWidget* w, bool withHeight = true) {
    const QRect g = w->geometry();
    // Each arg call fills the lowest markers still open: both names go in together, then x, y and
    // width in that order. Swapping calls would swap the numbers in the text.
    QString text = QStringLiteral("%1 in %2: %3,%4 %5")
                       .arg(w->objectName(), w->parentWidget()->objectName())
                       .arg(g.x())
                       .arg(g.y())
                       .arg(g.width());
    // The height is left out for widgets whose height depends on the font or style, so the
    // expected text holds on different machines.
    if (withHeight)
        text += QStringLiteral("x%1").arg(g.height());
    return text;
}

// The window's own painting, without its controls.
QImage ownPainting(TGraphWindow& w) {
    // RGB32 and the window colour as the fill must match how a test builds its expected image,
    // because the two are compared as whole images.
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(w.palette().color(QPalette::Window));
    // DrawWindowBackground without DrawChildren keeps the child widgets out of the picture; the
    // default flags would paint them too.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

} // namespace

class GraphWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function and every data row, so no samples,
    // zoom or range settings carry over from one row to the next.
    void init();
    void cleanup();

    void controlsStandWhereTheLayoutSays();
    void startUpState();
    void hiddenWindowOnlyKeepsItsState();
    void followingDrawsFromMemoryManualFromStore();
    void appendsWhileTheFirstScreenFillsAndResets();
    void zoomingOutWhileFollowing();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // per row.
    void traceIsClampedToThePlottingArea_data();
    void traceIsClampedToThePlottingArea();
    void scaleCaptionsOnTheWindow();
    void timePerDivisionFollowsTheSamplePeriod();
    void cursorLineAndReadout();
    void storeReadFailureShowsOneBox();
    void rangeEditsAndFactorList();
    void buttonsAndPopupCallTheHooks();
    void keysPageAsTheButtons_data();
    void keysPageAsTheButtons();
    void replayView();

private:
    std::unique_ptr<GraphRig> rig_;
};

void GraphWindowTest::init() {
    rig_ = std::make_unique<GraphRig>();
}

void GraphWindowTest::cleanup() {
    // Releases the window and its store after each test, also after a failed one, since a failing
    // QCOMPARE only returns from the test function.
    rig_.reset();
}

void GraphWindowTest::controlsStandWhereTheLayoutSays() {
    TGraphWindow& w = *rig_->window;
    // The top-level window needs a name as well, since place() prints the parent's name for each
    // control.
    w.setObjectName("window");
    // The order here must match the expected list below, because the two lists are compared entry
    // by entry.
    const QList<std::pair<const char*, QWidget*>> named{
        {"PaintBox", w.PaintBox},
        {"Rand", w.Rand},
        {"Panel1", w.Panel1},
        {"CursorBox", w.CursorBox},
        {"CursorValue", w.CursorValue},
        {"CursorTime", w.CursorTime},
        {"GroupBox1", w.GroupBox1},
        {"HigherRange", w.HigherRange},
        {"LowerRange", w.LowerRange},
        {"RangeManBtn", w.RangeManBtn},
        {"RangeFakt", w.RangeFakt},
        {"AutoVertLed", w.AutoVertLed},
        {"AutoVertBtn", w.AutoVertBtn},
        {"GroupBox2", w.GroupBox2},
        {"PosLabel", w.PosLabel},
        {"AutoHorLed", w.AutoHorLed},
        {"AutoHorBtn", w.AutoHorBtn},
        {"MagnLabel", w.MagnLabel},
        {"FirstValue", w.FirstValue},
        {"LastPage", w.LastPage},
        {"LastLine", w.LastLine},
        {"NextLine", w.NextLine},
        {"NextPage", w.NextPage},
        {"LastValue", w.LastValue},
        {"MagnKleiner", w.MagnKleiner},
        {"MagnGroesser", w.MagnGroesser},
        {"Panel2", w.Panel2},
        {"Time_Div_Label", w.Time_Div_Label},
        {"AktValue_Label", w.AktValue_Label},
        {"ResetBtn", w.ResetBtn},
        {"Panel4", w.Panel4},
        {"PrintButton", w.PrintButton},
        {"Panel3", w.Panel3},
        {"FileLoad", w.FileLoad},
        {"FileNameLabel", w.FileNameLabel},
    };
    // All names are set before any place() call, so a control can stand ahead of its parent in the
    // list and still print the parent's name.
    for (const auto& [name, widget] : named)
        widget->setObjectName(name);

    QStringList actual;
    for (const auto& [name, widget] : named) {
        // Labels and the check box have the height of their text; the list its own.
        const bool sized = !qobject_cast<QLabel*>(widget) && !qobject_cast<QCheckBox*>(widget) &&
                           widget != w.RangeFakt;
        actual << place(widget, sized);
    }
    // Coordinates inside a group or panel count from that group's corner. Rand starts one pixel
    // left of and above PaintBox (72,55 against 73,56) and is 403x282 against 400x280, so it
    // surrounds the plotting area. The width of CursorBox is taken from the widget itself, so that
    // entry checks only its parent and position.
    const QStringList expected{
        "PaintBox in window: 73,56 400x280",
        "Rand in window: 72,55 403x282",
        "Panel1 in window: 100,6 455x43",
        "CursorBox in Panel1: 12,13 " + QString::number(w.CursorBox->width()),
        "CursorValue in Panel1: 190,13 109",
        "CursorTime in Panel1: 362,13 85",
        "GroupBox1 in window: 486,60 125x197",
        "HigherRange in GroupBox1: 8,40 77x24",
        "LowerRange in GroupBox1: 8,88 77x24",
        "RangeManBtn in GroupBox1: 86,39 33x74",
        "RangeFakt in GroupBox1: 8,122 99",
        "AutoVertLed in GroupBox1: 10,162 16x31",
        "AutoVertBtn in GroupBox1: 26,162 85x31",
        "GroupBox2 in window: 6,364 349x83",
        "PosLabel in GroupBox2: 50,21 115",
        "AutoHorLed in GroupBox2: 184,23 51x13",
        "AutoHorBtn in GroupBox2: 184,36 51x36",
        "MagnLabel in GroupBox2: 302,21 35",
        "FirstValue in GroupBox2: 12,47 25x25",
        "LastPage in GroupBox2: 36,47 25x25",
        "LastLine in GroupBox2: 60,47 25x25",
        "NextLine in GroupBox2: 84,47 25x25",
        "NextPage in GroupBox2: 108,47 25x25",
        "LastValue in GroupBox2: 132,47 25x25",
        "MagnKleiner in GroupBox2: 268,47 25x25",
        "MagnGroesser in GroupBox2: 292,47 25x25",
        "Panel2 in window: 370,370 241x77",
        "Time_Div_Label in Panel2: 91,12 131",
        "AktValue_Label in Panel2: 95,49 126",
        "ResetBtn in window: 561,6 49x55",
        "Panel4 in window: 486,260 125x41",
        "PrintButton in Panel4: 18,4 89x33",
        "Panel3 in window: 486,304 125x63",
        "FileLoad in Panel3: 18,4 89x33",
        "FileNameLabel in Panel3: 5,43 115",
    };
    QCOMPARE(actual, expected);
    QCOMPARE(w.size(), QSize(617, 453));
    QCOMPARE(w.GroupBox1->title(), QStringLiteral("Vertical:"));
    QCOMPARE(w.GroupBox2->title(), QStringLiteral("Horizontal:"));
    QCOMPARE(w.ResetBtn->text(), QStringLiteral("Reset"));
    QCOMPARE(w.ResetBtn->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

void GraphWindowTest::startUpState() {
    TGraphWindow& w = *rig_->window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvan- GRAPH"));
    QCOMPARE(w.MagnLabel->text(), QStringLiteral("1:1"));
    // The position stays empty until the window is shown; the same label reads "1" after show()
    // below.
    QCOMPARE(w.PosLabel->text(), QString());
    QCOMPARE(w.HigherRange->text(), QString());
    QCOMPARE(w.LowerRange->text(), QString());
    QVERIFY(!w.RangeManBtn->isEnabled());
    QCOMPARE(w.AutoHorLed->fill(), Lime);
    QCOMPARE(w.AutoVertLed->fill(), Lime);
    QStringList factors;
    for (int i = 0; i < w.RangeFakt->count(); ++i)
        factors << w.RangeFakt->itemText(i);
    // Spaces count in this comparison, including the leading ones of the (x 1) entry and the
    // trailing one of the last entry. Index 2, checked next, is that factor of 1.
    QCOMPARE(factors,
             (QStringList{"u  (x 1E-6)", "m  (x 1E-3)", "    (x 1)", "k  (x 1E3)", "M (x 1E6) "}));
    QCOMPARE(w.RangeFakt->currentIndex(), 2);
    // Separators have no text of their own, so a "-" stands for them and the grouping of the menu
    // is checked along with its order.
    QStringList popup;
    for (const QAction* action : w.PopupMenu->actions())
        popup << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(popup, (QStringList{"Print", "-", "File Load", "-", "Reset", "-", "Magn Higher",
                                 "Magn Lower"}));

    w.show();
    QCOMPARE(w.PosLabel->text(), QStringLiteral("1"));
    QCOMPARE(w.Time_Div_Label->text(), QStringLiteral(" 10.0 s"));
    // Column 39 is the last column of the first 40-pixel division, so a grid line is expected
    // there. With no samples yet, no red may appear.
    const QImage picture = rig_->shown();
    QCOMPARE(picture.pixelColor(39, 0), QColor(128, 128, 128)); // the grid is drawn
    QCOMPARE(rightmostColumn(picture, Red), -1);
}

void GraphWindowTest::hiddenWindowOnlyKeepsItsState() {
    TGraphWindow& w = *rig_->window;
    for (int i = 0; i < 150; ++i)
        rig_->add(1);
    // The view still follows while hidden: with 150 samples and 100 across, the first one shown is
    // index 50, which the one-based label gives as 51.
    QCOMPARE(w.PosLabel->text(), QStringLiteral("51"));
    QCOMPARE(w.AktValue_Label->text(), QStringLiteral("1.000 V"));
    QCOMPARE(w.view().higherBound(), qint16(4));
    QCOMPARE(w.lastTraceCount(), 0); // nothing was drawn
    QCOMPARE(w.viewSamples()[0].TimeText, QString());

    // A manual view that is hidden reads nothing, even with a damaged store.
    w.FirstValueClick();
    // Record 10 lies inside the manual view, which starts at index 0 and moves to index 1 with the
    // next-line click. Any drawing from the store would therefore meet the damage and ask for a
    // box.
    rig_->damageRecord(10);
    w.UpdateGraph();
    w.NextLineClick();
    // Boxes are raised from the event loop, so the check for none means something only after
    // pending events have run.
    QCoreApplication::processEvents();
    QVERIFY(rig_->dialogs.asked().isEmpty());
    QCOMPARE(w.PosLabel->text(), QStringLiteral("2"));

    w.show(); // drawn whole now, from the store
    QCoreApplication::processEvents();
    QCOMPARE(rig_->dialogs.askedTexts(), QStringList{"Temp File Error !!!"});
}

void GraphWindowTest::followingDrawsFromMemoryManualFromStore() {
    TGraphWindow& w = *rig_->window;
    w.show();
    // With bounds 0 to 4 one unit takes 70 rows up from row 279, so 1 gives 279 - 70 = 209 and 3
    // gives 279 - 210 = 69.
    for (int i = 0; i < 5; ++i)
        rig_->add(1); // row 209 of 0..4
    // The store now tells another story than the table in memory: 3 V, row 69.
    for (qint32 i = 0; i < 5; ++i) {
        // Only the store's copy changes; the tables in memory keep 1 and "t" texts. The row and
        // the time text in the picture then tell which source was drawn.
        SampleRecord r = *rig_->store.read(i);
        r.Value = 3;
        r.TimeText = QStringLiteral("f%1").arg(i);
        rig_->store.write(i, r);
    }
    w.AutoHorBtnClick(); // a repaint while following
    // Column 7 is the last of the four columns of sample 1 (4 to 7). Five samples fit on the
    // screen, so index 1 is the same sample in both modes.
    QCOMPARE(rowsAt(rig_->shown(), 7, Red), QList<int>{209});
    QCOMPARE(w.viewSamples()[1].TimeText, QStringLiteral("t1"));

    w.LastValueClick(); // manual: from the store
    QCOMPARE(rowsAt(rig_->shown(), 7, Red), QList<int>{69});
    QCOMPARE(w.viewSamples()[1].TimeText, QStringLiteral("f1"));
    QCOMPARE(w.AutoHorLed->fill(), Red);
    QVERIFY(rig_->dialogs.asked().isEmpty());
}

void GraphWindowTest::appendsWhileTheFirstScreenFillsAndResets() {
    TGraphWindow& w = *rig_->window;
    w.show();
    rig_->add(0);
    rig_->add(2);
    rig_->add(4);
    QImage picture = rig_->shown();
    // The values 0, 2 and 4 belong to rows 279, 139 and 0. The first column must hold that single
    // row; the later checks use contains, which leaves room for other red rows in the same column.
    QCOMPARE(rowsAt(picture, 0, Red), QList<int>{279});
    QVERIFY(rowsAt(picture, 3, Red).contains(279));
    QVERIFY(rowsAt(picture, 7, Red).contains(139));
    QVERIFY(rowsAt(picture, 11, Red).contains(0));
    // Three samples of 4 pixels end at column 3 * 4 - 1 = 11.
    QCOMPARE(rightmostColumn(picture, Red), 11);

    w.FileNameLabel->setText(QStringLiteral("run.dat"));
    w.ResetBtnClick();
    // An index of -1 means no samples are stored. Reset clears the tables, the file name and the
    // drawn samples, and calls its hook once.
    QCOMPARE(rig_->tables.lastIndex(), -1);
    QCOMPARE(rig_->resets, 1);
    QCOMPARE(w.PosLabel->text(), QStringLiteral("1"));
    QCOMPARE(w.FileNameLabel->text(), QString());
    QCOMPARE(w.viewSamples()[0].TimeText, QString());
    QCOMPARE(w.viewSamples()[0].Value, 0.0);
    QCOMPARE(rightmostColumn(rig_->shown(), Red), -1);
    QCOMPARE(w.view().higherBound(), qint16(4)); // range and modes stay

    rig_->add(2); // the first sample of a new picture, stored as sample 0
    QCOMPARE(rig_->tables.lastIndex(), 0);
    // A trace that begins at column 0 and ends at column 3 shows that the new sample was not
    // joined to anything from before the reset.
    picture = rig_->shown();
    QCOMPARE(rowsAt(picture, 0, Red), QList<int>{139});
    QCOMPARE(rightmostColumn(picture, Red), 3);
}

void GraphWindowTest::zoomingOutWhileFollowing() {
    TGraphWindow& w = *rig_->window;
    w.show();
    for (int i = 0; i < 150; ++i)
        rig_->add(i % 4);
    QCOMPARE(w.PosLabel->text(), QStringLiteral("51"));
    // At 1:2 a sample takes 2 pixels, so 400 / 2 = 200 fit. The trace is redrawn at once from
    // sample 0, while the position label still has its old value.
    w.MagnKleinerClick(); // 200 samples across: all 150 fit
    QCOMPARE(w.MagnLabel->text(), QStringLiteral("1:2"));
    QCOMPARE(w.lastTraceCount(), 150);
    QCOMPARE(w.viewSamples()[0].TimeText, QStringLiteral("t0"));
    QCOMPARE(rightmostColumn(rig_->shown(), Red), traceColumn(149, 2));
    rig_->add(1); // the position catches up with the picture at the next sample
    QCOMPARE(w.PosLabel->text(), QStringLiteral("1"));
    QCOMPARE(w.lastTraceCount(), 151);
}

void GraphWindowTest::traceIsClampedToThePlottingArea_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<QList<int>>("rows");

    // The rows belong to a range of 0 to 4. A value of 9 is held at the top row, but -1 is not
    // held at the bottom: it would land at 279 + 70 = 349, below the picture, so no red row is
    // expected.
    QTest::newRow("at the lower bound") << 0.0 << "" << QList<int>{279};
    QTest::newRow("half way") << 2.0 << "" << QList<int>{139};
    QTest::newRow("at the upper bound") << 4.0 << "" << QList<int>{0};
    QTest::newRow("above the upper bound") << 9.0 << "" << QList<int>{0};
    // The value here is 0, which alone would give row 279. Row 0 shows that the text "OL" decides,
    // not the number.
    QTest::newRow("overload") << 0.0 << "OL" << QList<int>{0};
    QTest::newRow("below the lower bound runs off the bottom") << -1.0 << "" << QList<int>{};
}

void GraphWindowTest::traceIsClampedToThePlottingArea() {
    QFETCH(double, value);
    QFETCH(QString, valueText);
    QFETCH(QList<int>, rows);

    TGraphWindow& w = *rig_->window;
    w.show();
    // Both edits are filled before the click because click() does nothing on a disabled button,
    // and the OK button starts out disabled. The fixed range keeps 0 to 4 for every row of the
    // table.
    w.HigherRange->setText(QStringLiteral("4"));
    w.LowerRange->setText(QStringLiteral("0"));
    w.RangeManBtn->click();
    for (int i = 0; i < 3; ++i)
        w.MagnGroesserClick(); // 10:1, 40 pixels per sample
    for (int i = 0; i < 3; ++i)
        rig_->add(value, 4, valueText, valueText == "OL" ? QString() : QStringLiteral("V"));
    // At 40 pixels per sample, column 60 lies in the middle of sample 1 (40 to 79). All three
    // samples are equal, so the line is level there and one row is enough to compare.
    QCOMPARE(rowsAt(rig_->shown(), 60, Red), rows);
}

void GraphWindowTest::scaleCaptionsOnTheWindow() {
    TGraphWindow& w = *rig_->window;
    w.show();
    rig_->add(1.234);

    // The expected picture is painted by hand with the same font, colours and texts, so a caption
    // shifted by one pixel fails the test.
    QImage expected(w.size(), QImage::Format_RGB32);
    expected.fill(w.palette().color(QPalette::Window));
    {
        // The inner block ends the painter, and with it the painting, before the image is
        // compared.
        QPainter p(&expected);
        const auto textAt = [&p](int x, int y, const QString& text) {
            // drawText takes the baseline, while the positions below are the top of the text;
            // adding the ascent of the current font converts one to the other.
            p.drawText(x, y + QFontMetrics(p.font()).ascent(), text);
        };
        QFont arial(QStringLiteral("Arial"));
        arial.setPixelSize(20);
        p.setFont(arial);
        p.setPen(QColor(255, 0, 0));
        textAt(20, 15, QStringLiteral(" (1)"));
        arial.setPixelSize(13);
        p.setFont(arial);
        p.setPen(Qt::black);
        const QStringList values{"0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0"};
        // Nine captions climb in steps of 280 / 8 = 35 rows, from "0" at 328 to "4.0" at 48. The
        // horizontal ones step by 400 / 10 = 40 columns and count samples: 0, 10, up to 100.
        for (int i = 0; i <= 8; ++i)
            textAt(10, 328 - 35 * i, values[i]);
        for (int i = 0; i <= 10; ++i)
            textAt(61 + 40 * i, 341, QString::number(10 * i).rightJustified(3, ' '));
    }
    QCOMPARE(ownPainting(w), expected);

    // "Auto" of the vertical group keeps the picture's scale until the next sample widens it.
    w.AutoVertBtnClick();
    w.update();
    QCOMPARE(ownPainting(w), expected);
    // The top caption becomes the 40 passed as second argument, not the value 12.5. Eight steps
    // then make 40 / 8 = 5.0 for the first caption above zero.
    rig_->add(12.5, 40);
    QCOMPARE(w.scaleCaptions().values.back(), QStringLiteral("40.0"));
    QCOMPARE(w.scaleCaptions().values[1], QStringLiteral("5.0"));
}

void GraphWindowTest::timePerDivisionFollowsTheSamplePeriod() {
    TGraphWindow& w = *rig_->window;
    w.show();
    QCOMPARE(w.Time_Div_Label->text(), QStringLiteral(" 10.0 s"));
    // Changing the period does not touch the label by itself; it is worked out when the plotting
    // area is painted, so the old text must still be there.
    rig_->ticks = 1;
    QCOMPARE(w.Time_Div_Label->text(), QStringLiteral(" 10.0 s"));
    w.NextLineClick(); // a repaint of the plotting area shows it
    // A division is 40 pixels, or 10 samples at 1:1. The text halves with the new period to 5.0 s,
    // and again to 2.5 s at 2:1, where a division holds only 5 samples.
    QCOMPARE(w.Time_Div_Label->text(), QStringLiteral("  5.0 s"));
    w.MagnGroesserClick();
    QCOMPARE(w.Time_Div_Label->text(), QStringLiteral("  2.5 s"));
}

void GraphWindowTest::cursorLineAndReadout() {
    TGraphWindow& w = *rig_->window;
    w.show();
    for (int i = 0; i < 20; ++i)
        rig_->add(i % 4);
    // Kept as the reference for the check that moving the cursor leaves no blue or damaged pixels
    // behind.
    const QImage withoutCursor = rig_->shown();

    w.CursorBox->click();
    QVERIFY(w.view().cursorOn());
    // Column 10 divided by 4 pixels gives sample 2, whose value is 2 % 4 = 2.
    QCOMPARE(w.CursorTime->text(), QStringLiteral("t2")); // column 10 at 4 pixels per sample
    QCOMPARE(w.CursorValue->text(), QStringLiteral("2.000 V"));
    // All 280 rows must be blue: the cursor line covers the full height and neither grid nor trace
    // lies over it.
    QCOMPARE(rowsAt(rig_->shown(), 10, Qt::blue).size(), 280);

    // Column 14 is 4 pixels from the cursor at 10, near enough to take hold of it. The press at
    // column 8 further down is 5 pixels from the cursor at 3 and must not start a drag.
    QTest::mousePress(w.PaintBox, Qt::LeftButton, {}, QPoint(14, 100));
    QTest::mouseMove(w.PaintBox, QPoint(3, 120));
    QCOMPARE(w.view().cursorX(), 3);
    QCOMPARE(w.CursorTime->text(), QStringLiteral("t0"));
    QImage picture = rig_->shown();
    QCOMPARE(rowsAt(picture, 3, Qt::blue).size(), 280);
    for (int y = 0; y < 280; ++y) // the column it left is as the picture holds it
        QCOMPARE(picture.pixelColor(10, y), withoutCursor.pixelColor(10, y));
    // The area ends at column 399, so 400 is the first position outside it.
    QTest::mouseMove(w.PaintBox, QPoint(400, 120)); // outside: the line stays
    QCOMPARE(w.view().cursorX(), 3);
    QTest::mouseRelease(w.PaintBox, Qt::LeftButton, {}, QPoint(400, 120));
    QVERIFY(!w.view().cursorDragging());

    QTest::mousePress(w.PaintBox, Qt::LeftButton, {}, QPoint(8, 100)); // 5 pixels off
    QVERIFY(!w.view().cursorDragging());
    QTest::mouseRelease(w.PaintBox, Qt::LeftButton, {}, QPoint(8, 100));

    // The readout follows the sample that scrolls under the cursor.
    for (int i = 0; i < 90; ++i)
        rig_->add(1);
    // 20 + 90 = 110 samples put index 10 at the left edge, and column 3 falls within that first
    // sample.
    QCOMPARE(w.CursorTime->text(), QStringLiteral("t10"));
    QCOMPARE(rowsAt(rig_->shown(), 3, Qt::blue).size(), 280);

    w.CursorBox->click();
    QCOMPARE(w.CursorTime->text(), QString());
    QCOMPARE(w.CursorValue->text(), QString());
    QCOMPARE(rightmostColumn(rig_->shown(), Qt::blue), -1);
}

void GraphWindowTest::storeReadFailureShowsOneBox() {
    TGraphWindow& w = *rig_->window;
    w.show();
    for (int i = 0; i < 120; ++i)
        rig_->add(1);
    rig_->damageRecord(30);
    // The view from sample 0 to 99 includes damaged record 30. Both clicks draw from the store and
    // fail, yet one box is expected for the two.
    w.FirstValueClick();
    w.LastLineClick();                        // a second failing drawing before the box is up
    QVERIFY(rig_->dialogs.asked().isEmpty()); // never inside the drawing
    QCoreApplication::processEvents();
    QCOMPARE(rig_->dialogs.askedTexts(), QStringList{"Temp File Error !!!"});
    QCOMPARE(rig_->dialogs.asked().front().icon, MessageIcon::Error);
    QCOMPARE(rig_->dialogs.asked().front().buttons, MessageButtons::Ok);

    // The drawing went on: grid, and the trace up to the sample before the damaged one.
    const QImage picture = rig_->shown();
    QCOMPARE(picture.pixelColor(39, 0), QColor(128, 128, 128));
    // Samples 0 to 29 are drawn before the read fails, which makes the count of 30 below.
    QCOMPARE(rightmostColumn(picture, Red), traceColumn(29, 4));
    QCOMPARE(w.lastTraceCount(), 30);
}

void GraphWindowTest::rangeEditsAndFactorList() {
    TGraphWindow& w = *rig_->window;
    w.show();
    // Equal bounds leave no span to scale by, so OK stays disabled until they differ.
    w.HigherRange->setText(QStringLiteral("100"));
    w.LowerRange->setText(QStringLiteral("100"));
    QVERIFY(!w.RangeManBtn->isEnabled());
    QTest::keyClick(w.RangeFakt, Qt::Key_Down); // a factor chosen while OK is disabled
    // The list has moved to the next factor, but the view keeps its factor of 1 and its automatic
    // range because OK could not be pressed.
    QVERIFY(w.view().autoVert());
    QCOMPARE(w.view().vertFactor(), 1.0);

    w.LowerRange->setText(QStringLiteral("-100"));
    QVERIFY(w.RangeManBtn->isEnabled());
    QTest::keyClick(w.RangeFakt, Qt::Key_Up); // now it presses OK
    QCOMPARE(w.RangeFakt->currentIndex(), 2);
    QVERIFY(!w.view().autoVert());
    QCOMPARE(w.AutoVertLed->fill(), Red);
    // The casts matter: QCOMPARE needs both sides to have the same type, and the bounds are
    // qint16. The span is 100 - (-100) = 200.
    QCOMPARE(w.view().higherBound(), qint16(100));
    QCOMPARE(w.view().lowerBound(), qint16(-100));
    QCOMPARE(w.view().vertSpan(), qint16(200));
    QCOMPARE(w.scaleCaptions().values.front(), QStringLiteral("-100.0"));

    QTest::keyClick(w.RangeFakt, Qt::Key_Down);
    QCOMPARE(w.view().vertFactor(), 1E3);
    QCOMPARE(w.scaleCaptions().factor, QStringLiteral("k (1E3)"));

    w.AutoVertBtnClick();
    QCOMPARE(w.AutoVertLed->fill(), Lime);
    // A selection made in code does not press OK.
    w.prepareReplayView(QStringLiteral("run.dat"));
    QVERIFY(w.view().autoVert());
    QCOMPARE(w.RangeFakt->currentIndex(), 2);
}

void GraphWindowTest::buttonsAndPopupCallTheHooks() {
    TGraphWindow& w = *rig_->window;
    w.PrintButton->click();
    w.Print_P->trigger();
    w.FileLoad->click();
    w.FileLoad_P->trigger();
    // One count comes from the button and one from the popup entry, so both ways must reach the
    // same hook.
    QCOMPARE(rig_->prints, 2);
    QCOMPARE(rig_->loads, 2);
    rig_->add(1);
    w.Reset_P->trigger();
    QCOMPARE(rig_->tables.lastIndex(), -1);
    QCOMPARE(rig_->resets, 1);
    // Starting at 1:1, this entry gives 1:2; the two clicks on the other one go back through 1:1
    // to 2:1.
    w.MagnHigher_P->trigger();
    QCOMPARE(w.MagnLabel->text(), QStringLiteral("1:2"));
    w.MagnLower_P->trigger();
    w.MagnLower_P->trigger();
    QCOMPARE(w.MagnLabel->text(), QStringLiteral("2:1"));

    GraphRig bare(false); // no hooks set: the commands do nothing else
    bare.window->show();
    bare.add(1);
    bare.window->PrintButton->click();
    bare.window->FileLoad->click();
    bare.window->ResetBtn->click();
    // Clearing the samples does not depend on a reset hook, and without a hook for the period the
    // label still shows 10.0 s.
    QCOMPARE(bare.tables.lastIndex(), -1);
    QCOMPARE(bare.window->Time_Div_Label->text(), QStringLiteral(" 10.0 s"));
}

void GraphWindowTest::keysPageAsTheButtons_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("firstShown");
    // All rows start at index 100 of 350 samples. End stops at 350 - 100 = 250 so that the screen
    // stays full, the page keys move by 100 and the arrow keys by 1.
    QTest::newRow("Home: first value") << int(Qt::Key_Home) << 0;
    QTest::newRow("End: last value") << int(Qt::Key_End) << 250;
    QTest::newRow("PgUp: previous page") << int(Qt::Key_PageUp) << 0;
    QTest::newRow("PgDn: next page") << int(Qt::Key_PageDown) << 200;
    QTest::newRow("Left: previous sample") << int(Qt::Key_Left) << 99;
    QTest::newRow("Right: next sample") << int(Qt::Key_Right) << 101;
}

// 350 samples at 1:1, the view at sample 101; the keys work whatever has the focus, but an edit
// being typed in keeps the keys that move its cursor.
void GraphWindowTest::keysPageAsTheButtons() {
    QFETCH(int, key);
    QFETCH(int, firstShown);
    TGraphWindow& w = *rig_->window;
    rig_->show();
    // Keyboard focus needs an active window, so the test waits for it before any setFocus() or key
    // press.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    for (int i = 0; i < 350; ++i)
        rig_->add(i % 4);
    // The casts give both entries one type, without which the braced list would not compile. A
    // button and a check box stand for controls that could take the arrow keys for themselves.
    for (QWidget* focus : {static_cast<QWidget*>(w.NextLine), static_cast<QWidget*>(w.CursorBox)}) {
        focus->setFocus();
        // Each pass first goes back to following and then pages to index 100, so the second
        // control does not start from where the key left the first.
        w.AutoHorBtnClick();
        w.FirstValueClick();
        w.NextPageClick();
        QCOMPARE(w.view().firstShown(), 100);
        QTest::keyClick(&w, Qt::Key(key));
        QCOMPARE(w.view().firstShown(), firstShown);
        // Holds for End too: it shows the newest samples but does not turn following on again.
        QVERIFY(!w.view().autoHor());
    }
    QCOMPARE(w.PosLabel->text(), QString::number(firstShown + 1));

    w.HigherRange->setFocus();
    QTest::keyClicks(w.HigherRange, "40");
    w.FirstValueClick();
    w.NextPageClick();
    QTest::keyClick(w.HigherRange, Qt::Key(key));
    // Home, End, Left and Right stay with the edit, so the view remains at 100. The page keys mean
    // nothing to a single-line edit and still page the graph, and no key may change the typed
    // text.
    const bool movesTheCursor = key != Qt::Key_PageUp && key != Qt::Key_PageDown;
    QCOMPARE(w.view().firstShown(), movesTheCursor ? 100 : firstShown);
    QCOMPARE(w.HigherRange->text(), QStringLiteral("40"));
}

void GraphWindowTest::replayView() {
    TGraphWindow& w = *rig_->window;
    w.show();
    for (int i = 0; i < 150; ++i)
        rig_->add(1);
    // Preparing a replay drops the drawn samples, switches following off and narrows the range
    // from 0 to 4 down to 0 to 1, while the vertical range stays automatic.
    w.prepareReplayView(QStringLiteral("run.dat"));
    QCOMPARE(w.FileNameLabel->text(), QStringLiteral("run.dat"));
    QCOMPARE(w.AutoHorLed->fill(), Red);
    QCOMPARE(w.AutoVertLed->fill(), Lime);
    QCOMPARE(w.view().lowerBound(), qint16(0));
    QCOMPARE(w.view().higherBound(), qint16(1));
    QCOMPARE(w.view().vertSpan(), qint16(1));
    QCOMPARE(w.viewSamples()[0].TimeText, QString());

    w.finishReplayView();
    QCOMPARE(w.PosLabel->text(), QStringLiteral("1"));
    // The finished view starts at sample 0 and not at the newest: of the 150 stored samples the
    // first 100 are drawn, ending with t99.
    QCOMPARE(w.lastTraceCount(), 100);
    QCOMPARE(w.viewSamples()[99].TimeText, QStringLiteral("t99"));
}

// The .moc file has to be included after the class because a Q_OBJECT class defined in a .cpp file
// gets its meta-object code that way; without it the program would not link.
TORVIK_TEST_MAIN(GraphWindowTest)
#include "test_graphwindow.moc"
