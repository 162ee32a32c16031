/*
 * Builds what the main window shows: the controls on a fixed client area, the menus and the
 * pictures. The constructor runs buildControls(), buildMenus() and showPictures() once each, in
 * that order, since the last needs the widgets of the first. Commands are connected with
 * connectGuarded(), the two reference fields with a plain connect(). A tool button and its menu
 * item share one handler, except for Trans. Widgets belong to their Qt parents, so the member
 * pointers need no delete.
 */
#include "acquisition/Main.h"

#include "platform/qt/Application.h"
#include "ui/Pictures.h"
#include "ui/UiStyle.h"
#include "ui/Widgets.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace {

// The type parameter lets a ui::FittedLabel get the same set-up as a plain QLabel. With no text
// given the label starts empty, which suits those that showPictures() fills later.
template <typename Label = QLabel>
Label* label(QWidget* parent, const QRect& geometry, const QString& text = QString()) {
    auto* l = new Label(parent);
    l->setText(text);
    // What the meter sends is shown as it came, never read as markup; it also spares the guess
    // at every reading.
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    return l;
}

QLabel* statusPanel(QWidget* parent, const QRect& geometry, Qt::Alignment alignment) {
    auto* panel = label(parent, geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(alignment | Qt::AlignVCenter);
    panel->setIndent(4);
    return panel;
}

// A statistics value: a centred label with room for the two degree pictures over its right part.
QLabel* valueLabel(QWidget* parent, const QRect& geometry, const QString& text) {
    auto* l = label(parent, geometry, text);
    l->setFont(ui::arialPixels(21, true));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Places the picture near the right end of the label and centres it by height. For a label at (4,
// 18), 169 by 34, right() is 172 and the centre's y is 34, so the picture starts at (123, 22). The
// coordinates are the label's own, so both need the same parent; made after the label, the picture
// lies above it. It starts hidden.
QLabel* unitPicture(QWidget* parent, const QLabel* over) {
    auto* picture = label(
        parent, QRect(over->geometry().right() - 49, over->geometry().center().y() - 12, 49, 25));
    picture->hide();
    return picture;
}

} // namespace

// Panel1 is the parent, so it has to exist before the first call. Buttons are 40 wide: steps of 42
// in x leave 2 pixels within a group, a step of 52 leaves 12 between groups.
QToolButton* TMainWindow::toolButton(int x, const QString& hint) {
    auto* button = new QToolButton(Panel1);
    button->setGeometry(x, 5, 40, 40);
    button->setToolTip(hint);
    button->setAutoRaise(false);
    button->setIconSize(QSize(32, 32));
    return button;
}

void TMainWindow::buildControls() {
    Client = new QWidget(this);
    // The window, held to its layout's size, follows this area. The children have fixed
    // coordinates within it, so a larger control needs its neighbours moved by hand.
    Client->setFixedSize(420, 400);
    setCentralWidget(Client);

    Panel1 = ui::raisedPanel(Client, QRect(0, 0, 420, 51));
    ExitButton = toolButton(5, QStringLiteral("Exit"));
    DigitalButton = toolButton(57, QStringLiteral("Digital - Display"));
    AnalogButton = toolButton(99, QStringLiteral("Analog - Display"));
    ListButton = toolButton(141, QStringLiteral("List - Display"));
    GraphButton = toolButton(183, QStringLiteral("Graph - Display"));
    TransButton = toolButton(235, QStringLiteral("Trans Start/Stop"));
    // Qt flips the checked state on a click before it emits clicked, so TransButtonClick() finds
    // the new state.
    TransButton->setCheckable(true);
    TimeButton = toolButton(287, QStringLiteral("Sample Time"));
    ComButton = toolButton(329, QStringLiteral("Interface"));

    ActValueGroup = new ui::ReadingGroup(QStringLiteral("Act-Value:"), Client);
    ActValueGroup->setGeometry(4, 55, 308, 113);
    AktWertLabel = label<ui::FittedLabel>(ActValueGroup, QRect(6, 20, 196, 86));
    AktWertLabel->setFont(ui::arialPixels(47));
    ui::setTextColour(AktWertLabel, Qt::blue);
    AktWertLabel->setAlignment(Qt::AlignCenter);
    // Centred on the value it stands in for: both rectangles have their middle at (104, 63).
    BitmapTrans = label(ActValueGroup, QRect(54, 38, 100, 50));
    BitmapTrans->hide();
    Panel2 = label<ui::FittedLabel>(ActValueGroup, QRect(204, 24, 98, 80));
    Panel2->setFont(ui::arialPixels(40));
    ui::setTextColour(Panel2, Qt::blue);
    Panel2->setAlignment(Qt::AlignCenter);
    // Both degree pictures share one place in Panel2, so only one of them can be seen properly at
    // a time. As its children they also disappear whenever Panel2 is hidden.
    Image4 = label(Panel2, QRect(24, 20, 49, 40));
    Image3 = label(Panel2, QRect(24, 20, 49, 40));
    Image4->hide();
    Image3->hide();

    FunctionGroup = new ui::ReadingGroup(QStringLiteral("Function:"), Client);
    FunctionGroup->setGeometry(317, 60, 97, 55);
    FunkLabel = label(FunctionGroup, QRect(4, 18, 89, 32));
    FunkLabel->setFont(ui::arialPixels(27, true));
    FunkLabel->setAlignment(Qt::AlignCenter);

    PanelCom = ui::raisedPanel(Client, QRect(317, 120, 97, 51));
    PanelCom->installEventFilter(this); // its tooltip
    // A lamp is two labels at one place, one for off and one for on. Only the on label is hidden
    // here, so the lamp starts as off.
    TxDOff = label(PanelCom, QRect(20, 8, 15, 15));
    TxDOn = label(PanelCom, QRect(20, 8, 15, 15));
    TxDOn->hide();
    label(PanelCom, QRect(12, 26, 32, 18), QStringLiteral("TxD"))->setAlignment(Qt::AlignCenter);
    RxDOff = label(PanelCom, QRect(58, 8, 15, 15));
    RxDOn = label(PanelCom, QRect(58, 8, 15, 15));
    RxDOn->hide();
    label(PanelCom, QRect(50, 26, 32, 18), QStringLiteral("RxD"))->setAlignment(Qt::AlignCenter);
    // Opaque over the plain inside of their panel, so that a lamp that switches repaints itself
    // alone, not the window, the client area and the panel beneath it as well.
    for (QLabel* lamp : {TxDOff, TxDOn, RxDOff, RxDOn})
        lamp->setAutoFillBackground(true);
    // Takes the same rectangle as PanelCom and is created after it, so it covers the lamps
    // whenever it is shown.
    PanelNotAck = ui::raisedPanel(Client, QRect(317, 120, 97, 51));
    BitmapNotAck = label(PanelNotAck, QRect(2, 2, 93, 47));
    BitmapNotAck->setAlignment(Qt::AlignCenter);
    PanelNotAck->hide();

    Panel5 = ui::raisedPanel(Client, QRect(4, 176, 187, 179));
    RelDeltaGroup = new ui::ReadingGroup(QStringLiteral("Relative Delta:"), Panel5);
    RelDeltaGroup->setGeometry(5, 4, 177, 58);
    RelDeltaLabel = valueLabel(RelDeltaGroup, QRect(4, 18, 169, 34), QStringLiteral("0"));
    Image5 = unitPicture(RelDeltaGroup, RelDeltaLabel);
    Image6 = unitPicture(RelDeltaGroup, RelDeltaLabel);
    RelProGroup = new ui::ReadingGroup(QStringLiteral("Relative %:"), Panel5);
    RelProGroup->setGeometry(5, 66, 177, 58);
    RelProLabel = valueLabel(RelProGroup, QRect(4, 18, 169, 34), QStringLiteral("---"));
    // The text is given before textChanged is connected further down, so building the field does
    // not run OffsetValueChange().
    OffsetValue = new QLineEdit(QStringLiteral("0"), Panel5);
    OffsetValue->setGeometry(8, 138, 86, 26);
    OffsetValue->setMaxLength(8);
    OffsetValue->setToolTip(QStringLiteral("Reference value"));
    OffsetEinheit = new QLineEdit(Panel5);
    OffsetEinheit->setGeometry(98, 138, 26, 26);
    OffsetEinheit->setMaxLength(1);
    OffsetEinheit->setToolTip(QStringLiteral("Prefix of the reference: u, m, k, M or blank"));
    OffsetAuto = new QPushButton(QStringLiteral("Auto"), Panel5);
    OffsetAuto->setGeometry(128, 137, 52, 28);

    // Builds one statistics group and hands the new widgets back through the reference parameters,
    // straight into the window's members. The two pictures are built alike; which degree sign each
    // carries is settled in showPictures(). The groups are 62 high and start at 176, 240 and 304,
    // which leaves 2 pixels between them.
    const auto statisticsGroup = [this](const QString& title, int y, QLabel*& value,
                                        QLabel*& celsiusPicture, QLabel*& fahrenheitPicture,
                                        QToolButton*& reset, const QString& hint) {
        auto* group = new ui::ReadingGroup(title, Client);
        group->setGeometry(196, y, 220, 62);
        value = valueLabel(group, QRect(4, 20, 166, 36), QStringLiteral("0"));
        celsiusPicture = unitPicture(group, value);
        fahrenheitPicture = unitPicture(group, value);
        reset = new QToolButton(group);
        reset->setGeometry(174, 20, 40, 36);
        reset->setToolTip(hint);
        return group;
    };
    MinGroup = statisticsGroup(QStringLiteral("Min-Value:"), 176, MinLabel, Image8, Image7,
                               ResetMin, QStringLiteral("Reset Min-Value"));
    MaxGroup = statisticsGroup(QStringLiteral("Max-Value:"), 240, MaxLabel, Image10, Image9,
                               ResetMax, QStringLiteral("Reset Max-Value"));
    AveGroup = statisticsGroup(QStringLiteral("Average-Value:"), 304, AveLabel, Image11, Image12,
                               ResetAve, QStringLiteral("Reset Average-Value"));

    // The three panels fill the bottom row without a gap: 210 + 123 + 87 is the client width of
    // 420, and 375 + 25 its height of 400.
    FilePanel = statusPanel(Client, QRect(0, 375, 210, 25), Qt::AlignLeft);
    TimePanel = statusPanel(Client, QRect(210, 375, 123, 25), Qt::AlignHCenter);
    ComPanel = statusPanel(Client, QRect(333, 375, 87, 25), Qt::AlignHCenter);
    // The list type is spelled out because the entries mix ui::FittedLabel* and QLabel*, from
    // which a bare braced list cannot deduce one type.
    for (QLabel* changing :
         std::initializer_list<QLabel*>{AktWertLabel, Panel2, FunkLabel, MinLabel, MaxLabel,
                                        AveLabel, RelDeltaLabel, RelProLabel})
        quietLabels_.add(changing);

    connectGuarded(&platform_.dialogs, ExitButton, &QToolButton::clicked, this,
                   &TMainWindow::ExitButtonClick);
    connectGuarded(&platform_.dialogs, DigitalButton, &QToolButton::clicked, this,
                   &TMainWindow::DigitalButtonClick);
    connectGuarded(&platform_.dialogs, AnalogButton, &QToolButton::clicked, this,
                   &TMainWindow::AnalogButtonClick);
    connectGuarded(&platform_.dialogs, ListButton, &QToolButton::clicked, this,
                   &TMainWindow::ListButtonClick);
    connectGuarded(&platform_.dialogs, GraphButton, &QToolButton::clicked, this,
                   &TMainWindow::GraphButtonClick);
    connectGuarded(&platform_.dialogs, TransButton, &QToolButton::clicked, this,
                   &TMainWindow::TransButtonClick);
    connectGuarded(&platform_.dialogs, TimeButton, &QToolButton::clicked, this,
                   &TMainWindow::TimeButtonClick);
    connectGuarded(&platform_.dialogs, ComButton, &QToolButton::clicked, this,
                   &TMainWindow::ComButtonClick);
    connectGuarded(&platform_.dialogs, ResetMin, &QToolButton::clicked, this,
                   &TMainWindow::ResetMinClick);
    connectGuarded(&platform_.dialogs, ResetMax, &QToolButton::clicked, this,
                   &TMainWindow::ResetMaxClick);
    connectGuarded(&platform_.dialogs, ResetAve, &QToolButton::clicked, this,
                   &TMainWindow::ResetAveClick);
    // textChanged also fires when the program changes the text, not only when the user types, so
    // the handlers run in both cases.
    connect(OffsetValue, &QLineEdit::textChanged, this, &TMainWindow::OffsetValueChange);
    connect(OffsetEinheit, &QLineEdit::textChanged, this, &TMainWindow::OffsetEinheitChange);
    connectGuarded(&platform_.dialogs, OffsetAuto, &QPushButton::clicked, this,
                   &TMainWindow::OffsetAutoClick);
}

void TMainWindow::showPictures() {
    using Pictures::Picture;
    const auto put = [](QLabel* label, Picture which) { ui::setPicture(label, which); };
    setWindowIcon(Pictures::programIcon());
    const QSize glyph(32, 32);
    ExitButton->setIcon(Pictures::icon(Picture::Exit, glyph));
    DigitalButton->setIcon(Pictures::icon(Picture::Digital, glyph));
    AnalogButton->setIcon(Pictures::icon(Picture::Analog, glyph));
    ListButton->setIcon(Pictures::icon(Picture::List, glyph));
    GraphButton->setIcon(Pictures::icon(Picture::Graph, glyph));
    TransButton->setIcon(Pictures::icon(Picture::Trans, glyph));
    TimeButton->setIcon(Pictures::icon(Picture::SampleTime, glyph));
    ComButton->setIcon(Pictures::icon(Picture::Interface, glyph));
    // These buttons are not made by toolButton(), which sets an icon size of 32, so theirs is set
    // here; 24 fits their lower height of 36.
    for (QToolButton* reset : {ResetMin, ResetMax, ResetAve}) {
        reset->setIconSize(QSize(24, 24));
        reset->setIcon(Pictures::icon(Picture::Reset, QSize(24, 24)));
    }
    put(TxDOff, Picture::TxDOff);
    put(TxDOn, Picture::TxDOn);
    put(RxDOff, Picture::RxDOff);
    put(RxDOn, Picture::RxDOn);
    put(BitmapNotAck, Picture::NotAcknowledged);
    put(BitmapTrans, Picture::TransmissionStopped);
    // One picture of each unit for the current, minimum, maximum and average value and the
    // relative delta, in the same order in both lists. A label put into the wrong list would show
    // the wrong unit.
    for (QLabel* celsius : {Image4, Image8, Image10, Image11, Image5})
        put(celsius, Picture::DegreeCelsius);
    for (QLabel* fahrenheit : {Image3, Image7, Image9, Image12, Image6})
        put(fahrenheit, Picture::DegreeFahrenheit);
}

void TMainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    // Adds one entry and connects it. The handler must be a member of TMainWindow without
    // parameters; a null one leaves the entry unconnected, and a shortcut left out stays empty.
    const auto item = [this](QMenu* menu, const QString& caption, void (TMainWindow::*handler)(),
                             const QKeySequence& shortcut = QKeySequence()) {
        QAction* action = menu->addAction(caption);
        action->setShortcut(shortcut);
        if (handler)
            connectGuarded(&platform_.dialogs, action, &QAction::triggered, this, handler);
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    Name_M = item(file, QStringLiteral("&Name"), &TMainWindow::Name_MClick);
    Start_M = item(file, QStringLiteral("&Start"), &TMainWindow::Start_MClick);
    Pause_M = item(file, QStringLiteral("&Pause"), &TMainWindow::Pause_MClick);
    End_M = item(file, QStringLiteral("&End"), &TMainWindow::End_MClick);
    // All three start disabled. The loop makes End_M checkable too and the line after it takes
    // that back, so only Start_M and Pause_M can carry a tick.
    for (QAction* a : {Start_M, Pause_M, End_M}) {
        a->setCheckable(true);
        a->setEnabled(false);
    }
    End_M->setCheckable(false);
    file->addSeparator();
    ExportCsv_M = item(file, QStringLiteral("Export &CSV ..."), &TMainWindow::ExportCsv_MClick);
    file->addSeparator();
    PrinterSetup_M =
        item(file, QStringLiteral("&Printer Setup ..."), &TMainWindow::PrinterSetup_MClick);
    file->addSeparator();
    About_M = item(file, QStringLiteral("&About"), &TMainWindow::About_MClick);
    file->addSeparator();
    Exit_M = item(file, QStringLiteral("E&xit"), &TMainWindow::ExitButtonClick);

    QMenu* display = bar->addMenu(QStringLiteral("&Display"));
    // The function keys keep Qt's default window context, so they work while the main window is
    // the active one.
    Digital_M =
        item(display, QStringLiteral("&Digital"), &TMainWindow::DigitalButtonClick, Qt::Key_F2);
    Analog_M =
        item(display, QStringLiteral("&Analog"), &TMainWindow::AnalogButtonClick, Qt::Key_F3);
    List_M = item(display, QStringLiteral("&List"), &TMainWindow::ListButtonClick, Qt::Key_F4);
    Graph_M = item(display, QStringLiteral("&Graph"), &TMainWindow::GraphButtonClick, Qt::Key_F5);

    QMenu* reset = bar->addMenu(QStringLiteral("&Reset"));
    ResetMin_M = item(reset, QStringLiteral("M&in-Value"), &TMainWindow::ResetMinClick);
    ResetMax_M = item(reset, QStringLiteral("Ma&x-Value"), &TMainWindow::ResetMaxClick);
    ResetAve_M = item(reset, QStringLiteral("&Average-Value"), &TMainWindow::ResetAveClick);

    QMenu* trans = bar->addMenu(QStringLiteral("&Trans"));
    StartTrans_M = item(trans, QStringLiteral("&On"), &TMainWindow::StartTrans_MClick);
    StopTrans_M = item(trans, QStringLiteral("O&ff"), &TMainWindow::StopTrans_MClick);
    // The two entries are not joined in a QActionGroup, so Qt does not clear one when the other is
    // ticked; the handlers have to keep them in step.
    StartTrans_M->setCheckable(true);
    StopTrans_M->setCheckable(true);
    // setChecked() emits toggled but not triggered, so the tick is set without running
    // StartTrans_MClick().
    StartTrans_M->setChecked(true);

    QMenu* setup = bar->addMenu(QStringLiteral("&Setup"));
    SampleTime_M = item(setup, QStringLiteral("&Sample-Time ..."), &TMainWindow::TimeButtonClick);
    setup->addSeparator();
    Interface_M = item(setup, QStringLiteral("&Interface ..."), &TMainWindow::ComButtonClick);
    setup->addSeparator();
    Temp_M = item(setup, QStringLiteral("&Temp ..."), &TMainWindow::Temp_MClick);
    setup->addSeparator();
    Publish_M = item(setup, QStringLiteral("&Publish ..."), &TMainWindow::Publish_MClick);

    // An action on the bar itself, so a click on Help acts at once. item() adds to a QMenu, hence
    // the separate connection here.
    Help_M = bar->addAction(QStringLiteral("&Help"));
    connectGuarded(&platform_.dialogs, Help_M, &QAction::triggered, this,
                   &TMainWindow::Help_MClick);
}
