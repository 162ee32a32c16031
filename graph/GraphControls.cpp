/*
 * Creates the graph window's controls at fixed pixel positions and ties each to its handler in
 * TGraphWindow. Small helpers make the labels and buttons, buildControls places them panel by
 * panel, and the keys and signal connections follow once the widgets exist. The popup menu leads
 * to the same handlers as the buttons. Both build methods run once, from the constructor, after
 * sources_ and the window font are set and before FormCreate gives the controls their first state.
 * Widgets belong to their Qt parents, so nothing is deleted by hand.
 */
#include "graph/Graph.h"

#include "platform/qt/Application.h"
#include "ui/Pictures.h"
#include "ui/UiStyle.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

using Pictures::Picture;

const QColor CaptionBlue(0, 0, 255);

// No layout manages these windows, so the label is sized to its text by adjustSize. Coordinates
// are relative to the parent, here and in the other helpers.
QLabel* caption(QWidget* parent, int x, int y, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// A blue caption, underlined, bold where the layout says so.
QLabel* blueCaption(QWidget* parent, int x, int y, const QString& text, QFont font) {
    // The font came by value, so the underline does not reach the caller's font, which is used
    // again for other labels.
    font.setUnderline(true);
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    ui::setTextColour(l, CaptionBlue);
    l->move(x, y);
    // Has to follow setFont, or the size would be measured with the wrong font.
    l->adjustSize();
    return l;
}

// For texts that change while the window runs: the width is fixed by the caller, so a new text
// never moves or resizes the label.
QLabel* valueLabel(QWidget* parent, int x, int y, int width, Qt::Alignment alignment,
                   const QFont& font) {
    auto* l = new QLabel(parent);
    l->setFont(font);
    // The height follows the font with 2 pixels to spare: a font 15 pixels high gives a label of
    // 17.
    l->setGeometry(x, y, width, QFontMetrics(font).height() + 2);
    l->setAlignment(alignment | Qt::AlignVCenter);
    return l;
}

QPushButton* button(QWidget* parent, const QRect& geometry, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(geometry);
    return b;
}

// The row and size are fixed and only x varies. The callers step by 24 for a width of 25, so
// neighbours share one pixel column: the button at 12 ends on column 36, where the next one
// begins.
QPushButton* pictureButton(QWidget* parent, int x, Picture which, const QString& hint) {
    return ui::pictureButton(parent, QRect(x, 47, 25, 25), which, hint);
}

// Same row and size as the picture buttons, with a text in place of the picture.
QPushButton* captionButton(QWidget* parent, int x, const QString& text, const QString& hint) {
    auto* b = button(parent, QRect(x, 47, 25, 25), text);
    b->setToolTip(hint);
    return b;
}

} // namespace

// Only creates, places and connects. Lamp colours, the selected factor and the magnification text
// are set afterwards by FormCreate, which therefore needs these members filled in.
void TGraphWindow::buildControls() {
    // The frame goes under the plotting area, which covers all of it but its outline.
    Rand = new GraphShape(this);
    // The frame gets its geometry in FormCreate, which derives it from PaintBox; it must not catch
    // clicks meant for what lies around it.
    Rand->setAttribute(Qt::WA_TransparentForMouseEvents);
    PaintBox = new GraphPaintBox(this);
    // The one place that positions the plot; FormCreate reads this geometry back to put the frame
    // around it.
    PaintBox->setGeometry(graphlayout::PlotLeft, graphlayout::PlotTop, graphlayout::PlotWidth,
                          graphlayout::PlotHeight);

    // The window's own font, set by the constructor before this call; the bold variant is a copy.
    const QFont plain = font();
    QFont bold = plain;
    bold.setBold(true);

    Panel1 = ui::raisedPanel(this, QRect(100, 6, 455, 43));
    CursorBox = new QCheckBox(QStringLiteral("Cursor On/Off"), Panel1);
    CursorBox->move(12, 13);
    CursorBox->adjustSize();
    ValueCaption = blueCaption(Panel1, 138, 13, QStringLiteral("Value:"), plain);
    CursorValue = valueLabel(Panel1, 190, 13, 109, Qt::AlignLeft, plain);
    TimeCaption = blueCaption(Panel1, 318, 13, QStringLiteral("Time:"), bold);
    CursorTime = valueLabel(Panel1, 362, 13, 85, Qt::AlignLeft, plain);
    // The two bevels split the panel into switch, value and time. The fields must end before them:
    // the value label runs from 190 to 299, short of the bevel at 310, and the time label ends at
    // 447 in a panel 455 wide.
    ui::bevel(Panel1, QRect(128, 4, 2, 35), QFrame::VLine);
    ui::bevel(Panel1, QRect(310, 4, 2, 35), QFrame::VLine);

    GroupBox1 = new QGroupBox(QStringLiteral("Vertical:"), this);
    GroupBox1->setGeometry(486, 60, 125, 197);
    HigherCaption = caption(GroupBox1, 10, 22, QStringLiteral("Higher:"));
    HigherRange = new QLineEdit(GroupBox1);
    HigherRange->setGeometry(8, 40, 77, 24);
    LowerCaption = caption(GroupBox1, 8, 70, QStringLiteral("Lower:"));
    LowerRange = new QLineEdit(GroupBox1);
    LowerRange->setGeometry(8, 88, 77, 24);
    // One button for both limits, so it spans the two edits: it runs from 39 to 113, they from 40
    // to 112.
    RangeManBtn = button(GroupBox1, QRect(86, 39, 33, 74), QStringLiteral("OK"));
    RangeFakt = new QComboBox(GroupBox1);
    RangeFakt->setGeometry(8, 122, 99, 24);
    // The order matters: RangeManBtnClick hands the item's index to the view, and
    // DefaultFactorItem is an index too, so the items must stay in the order of factorChoices().
    for (const FactorChoice& choice : factorChoices())
        RangeFakt->addItem(choice.itemText);
    ui::bevel(GroupBox1, QRect(10, 154, 105, 2), QFrame::HLine);
    AutoVertLed = new GraphShape(GroupBox1);
    // The lamp touches its button: 10 plus 16 is 26, where the button starts. The horizontal lamp
    // sits on top of its button in the same way, 23 plus 13 being 36.
    AutoVertLed->setGeometry(10, 162, 16, 31);
    AutoVertBtn = button(GroupBox1, QRect(26, 162, 85, 31), QStringLiteral("Auto"));

    GroupBox2 = new QGroupBox(QStringLiteral("Horizontal:"), this);
    GroupBox2->setGeometry(6, 364, 349, 83);
    PosCaption = caption(GroupBox2, 16, 21, QStringLiteral("Pos:"));
    PosLabel = valueLabel(GroupBox2, 50, 21, 115, Qt::AlignHCenter, plain);
    // This label and AktValue_Label are the two that showLoadedSample rewrites; both are
    // registered with quietLabels_.
    quietLabels_.add(PosLabel);
    AutoHorLed = new GraphShape(GroupBox2);
    AutoHorLed->setGeometry(184, 23, 51, 13);
    AutoHorBtn = button(GroupBox2, QRect(184, 36, 51, 36), QStringLiteral("Auto"));
    MagnCaption = caption(GroupBox2, 253, 21, QStringLiteral("Magn:"));
    MagnLabel = valueLabel(GroupBox2, 302, 21, 35, Qt::AlignHCenter, plain);
    FirstValue = pictureButton(GroupBox2, 12, Picture::FirstValue, QStringLiteral("First value"));
    LastPage = pictureButton(GroupBox2, 36, Picture::LastPage, QStringLiteral("Previous page"));
    LastLine = pictureButton(GroupBox2, 60, Picture::LastLine, QStringLiteral("Previous line"));
    NextLine = pictureButton(GroupBox2, 84, Picture::NextLine, QStringLiteral("Next line"));
    NextPage = pictureButton(GroupBox2, 108, Picture::NextPage, QStringLiteral("Next page"));
    LastValue = pictureButton(GroupBox2, 132, Picture::LastValue, QStringLiteral("Last value"));
    MagnKleiner = captionButton(GroupBox2, 268, QStringLiteral("-"), QStringLiteral("Magn Higher"));
    MagnGroesser = captionButton(GroupBox2, 292, QStringLiteral("+"), QStringLiteral("Magn Lower"));
    ui::bevel(GroupBox2, QRect(174, 14, 2, 64), QFrame::VLine);
    ui::bevel(GroupBox2, QRect(242, 14, 2, 64), QFrame::VLine);

    const QFont panel2Font = ui::arialPixels(16, true);
    // Lines up with its neighbours: the right edge, 370 + 241 = 611, is that of the vertical
    // group, and the bottom, 370 + 77 = 447, that of the horizontal one.
    Panel2 = ui::raisedPanel(this, QRect(370, 370, 241, 77));
    TimeDivCaption = blueCaption(Panel2, 11, 12, QStringLiteral("Time/DIV:"), panel2Font);
    AktValueCaption = blueCaption(Panel2, 8, 49, QStringLiteral("Act-Value:"), panel2Font);
    Time_Div_Label = valueLabel(Panel2, 91, 12, 131, Qt::AlignLeft, panel2Font);
    AktValue_Label = valueLabel(Panel2, 95, 49, 126, Qt::AlignLeft, panel2Font);
    quietLabels_.add(AktValue_Label);
    ui::bevel(Panel2, QRect(8, 40, 225, 2), QFrame::HLine);

    // A tool button, because a QPushButton has no setting that puts the text under the icon.
    ResetBtn = new QToolButton(this);
    ResetBtn->setGeometry(561, 6, 49, 55);
    ResetBtn->setText(QStringLiteral("Reset"));
    ResetBtn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ResetBtn->setIcon(Pictures::icon(Picture::Reset, QSize(24, 24)));
    ResetBtn->setIconSize(QSize(24, 24));

    // The right-hand column is stacked with gaps of 3 pixels: the vertical group ends at 257 and
    // this panel starts at 260, it ends at 301 and the next starts at 304, which ends at 367 above
    // the panel at 370. Changing one height means moving those below.
    Panel4 = ui::raisedPanel(this, QRect(486, 260, 125, 41));
    PrintButton = button(Panel4, QRect(18, 4, 89, 33), QStringLiteral("Print"));
    PrintButton->setIcon(Pictures::icon(Picture::Print, QSize(16, 16)));

    Panel3 = ui::raisedPanel(this, QRect(486, 304, 125, 63));
    FileLoad = button(Panel3, QRect(18, 4, 89, 33), QStringLiteral("File Load"));
    // Empty until prepareReplayView shows a file name, and cleared again by Reset. The width is
    // fixed, so a long name is cut off.
    FileNameLabel = valueLabel(Panel3, 5, 43, 115, Qt::AlignHCenter, plain);
    ui::setTextColour(FileNameLabel, CaptionBlue);

    // The page buttons from the keyboard. The trace runs to the right, so a sample is a step
    // left or right; up and down stay the factor list's.
    ui::addKey(NextPage, Qt::Key_PageDown);
    ui::addKey(LastPage, Qt::Key_PageUp);
    ui::addKey(NextLine, Qt::Key_Right);
    ui::addKey(LastLine, Qt::Key_Left);
    ui::addKey(FirstValue, Qt::Key_Home);
    ui::addKey(LastValue, Qt::Key_End);

    // Connected last, so nothing done to the controls above can call a handler while some members
    // are still unset.
    connect(PaintBox, &GraphPaintBox::mouseDown, this, &TGraphWindow::PaintBoxMouseDown);
    connect(PaintBox, &GraphPaintBox::mouseMove, this, &TGraphWindow::PaintBoxMouseMove);
    connect(PaintBox, &GraphPaintBox::mouseUp, this, &TGraphWindow::PaintBoxMouseUp);
    // toggled also comes when code changes the box, so the view's cursor state follows the box
    // whichever way it was switched.
    connect(CursorBox, &QCheckBox::toggled, this, &TGraphWindow::CursorBoxClick);
    // textChanged also comes for a text set by code, where textEdited would not, so the OK button
    // always matches what the edits hold.
    connect(HigherRange, &QLineEdit::textChanged, this, &TGraphWindow::RangeChange);
    connect(LowerRange, &QLineEdit::textChanged, this, &TGraphWindow::RangeChange);
    connectGuarded(&sources_.dialogs, RangeManBtn, &QPushButton::clicked, this,
                   &TGraphWindow::RangeManBtnClick);
    // Only the user's choice: a selection made here in code must not press OK.
    connect(RangeFakt, qOverload<int>(&QComboBox::activated), this, &TGraphWindow::RangeFaktChange);
    connectGuarded(&sources_.dialogs, AutoVertBtn, &QPushButton::clicked, this,
                   &TGraphWindow::AutoVertBtnClick);
    connectGuarded(&sources_.dialogs, AutoHorBtn, &QPushButton::clicked, this,
                   &TGraphWindow::AutoHorBtnClick);
    connectGuarded(&sources_.dialogs, FirstValue, &QPushButton::clicked, this,
                   &TGraphWindow::FirstValueClick);
    connectGuarded(&sources_.dialogs, LastPage, &QPushButton::clicked, this,
                   &TGraphWindow::LastPageClick);
    connectGuarded(&sources_.dialogs, LastLine, &QPushButton::clicked, this,
                   &TGraphWindow::LastLineClick);
    connectGuarded(&sources_.dialogs, NextLine, &QPushButton::clicked, this,
                   &TGraphWindow::NextLineClick);
    connectGuarded(&sources_.dialogs, NextPage, &QPushButton::clicked, this,
                   &TGraphWindow::NextPageClick);
    connectGuarded(&sources_.dialogs, LastValue, &QPushButton::clicked, this,
                   &TGraphWindow::LastValueClick);
    connectGuarded(&sources_.dialogs, MagnKleiner, &QPushButton::clicked, this,
                   &TGraphWindow::MagnKleinerClick);
    connectGuarded(&sources_.dialogs, MagnGroesser, &QPushButton::clicked, this,
                   &TGraphWindow::MagnGroesserClick);
    connectGuarded(&sources_.dialogs, ResetBtn, &QToolButton::clicked, this,
                   &TGraphWindow::ResetBtnClick);
    connectGuarded(&sources_.dialogs, PrintButton, &QPushButton::clicked, this,
                   &TGraphWindow::PrintButtonClick);
    connectGuarded(&sources_.dialogs, FileLoad, &QPushButton::clicked, this,
                   &TGraphWindow::FileLoadClick);
}

// PopupMenu must exist already; the menu owns the action it returns. The handler takes no
// arguments, which lets the same methods serve buttons and menu items alike.
QAction* TGraphWindow::popupItem(const QString& caption, void (TGraphWindow::*handler)()) {
    QAction* action = PopupMenu->addAction(caption);
    connectGuarded(&sources_.dialogs, action, &QAction::triggered, this, handler);
    return action;
}

void TGraphWindow::buildPopupMenu() {
    // Created before the first popupItem call, which adds to it. As a child of the window it is
    // deleted with it, and contextMenuEvent opens it at the mouse position.
    PopupMenu = new QMenu(this);
    Print_P = popupItem(QStringLiteral("Print"), &TGraphWindow::PrintButtonClick);
    PopupMenu->addSeparator();
    FileLoad_P = popupItem(QStringLiteral("File Load"), &TGraphWindow::FileLoadClick);
    PopupMenu->addSeparator();
    // The same handler as the Reset button, so the count, the view and the file name are cleared
    // whichever way it is chosen.
    Reset_P = popupItem(QStringLiteral("Reset"), &TGraphWindow::ResetBtnClick);
    PopupMenu->addSeparator();
    MagnHigher_P = popupItem(QStringLiteral("Magn Higher"), &TGraphWindow::MagnKleinerClick);
    MagnLower_P = popupItem(QStringLiteral("Magn Lower"), &TGraphWindow::MagnGroesserClick);
}
