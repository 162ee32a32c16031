#include "acquisition/Main.h"

#include "acquisition/Info.h"
#include "acquisition/SamTime.h"
#include "acquisition/Setup.h"
#include "acquisition/Temp.h"
#include "core/CsvExport.h"
#include "core/Real48.h"
#include "core/Reply.h"
#include "platform/Application.h"
#include "platform/Beeper.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/HelpEngine.h"
#include "platform/IniFile.h"
#include "platform/Progress.h"
#include "ui/Pictures.h"
#include "ui/UiStyle.h"
#include "ui/Widgets.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QTimer>
#include <QToolButton>

namespace {

const QString SettingsSection = QStringLiteral("DEFAULT");
const QString HelpFile = QStringLiteral("TORVIK.html");

// "hh:mm:ss", as QTime::toString gives it; empty for an invalid time.
QString timeOfDayText(const QTime& time) {
    if (!time.isValid())
        return QString();
    const int fields[] = {time.hour(), time.minute(), time.second()};
    QString text(8, QLatin1Char(':'));
    for (int n = 0; n < 3; ++n) {
        text[3 * n] = QLatin1Char(char('0' + fields[n] / 10));
        text[3 * n + 1] = QLatin1Char(char('0' + fields[n] % 10));
    }
    return text;
}

QLabel* label(QWidget* parent, const QRect& geometry, const QString& text = QString()) {
    auto* l = new QLabel(text, parent);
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

QLabel* unitPicture(QWidget* parent, const QLabel* over) {
    auto* picture = label(
        parent, QRect(over->geometry().right() - 49, over->geometry().center().y() - 12, 49, 25));
    picture->hide();
    return picture;
}

} // namespace

TMainWindow::TMainWindow(Platform& platform, const QString& programDir, QWidget* parent)
    : TMainWindow(platform, FileLocations::inFolder(programDir), parent) {}

TMainWindow::TMainWindow(Platform& platform, FileLocations files, QWidget* parent)
    : QMainWindow(parent), platform_(platform), files_(std::move(files)), SerComm(platform.serial),
      link_(SerComm), cycle_(link_, *this, platform.clock,
                             [this](const QByteArray& line) { handOverReply(line); }) {
    setWindowTitle(QStringLiteral("Zorvan"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    configureAsMeterPort(SerComm);
    SerComm.setOnNotify(
        [this](TSerComm& sender, quint16 status) { SerCommNotify(sender, status); });

    TimerSample = new QTimer(this);
    TimerSample->setInterval(PollingCycle::TickMs);
    TimerSample->setTimerType(Qt::PreciseTimer);
    connectGuarded(&platform_.dialogs, TimerSample, &QTimer::timeout, this,
                   &TMainWindow::TimerSampleTimer);

    buildControls();
    buildMenus();
    // A fixed border: the window keeps the size of its menu bar and client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    showPictures();
    FormCreate();
}

TMainWindow::~TMainWindow() {
    shutDown();
}

void TMainWindow::setDialogs(TSetupWindow* setup, TSampleTimeWindow* sampleTime, TInfoBox* info,
                             TTempWindow* temp) {
    setupWindow_ = setup;
    sampleTimeWindow_ = sampleTime;
    infoBox_ = info;
    tempWindow_ = temp;
    if (setupWindow_) {
        setupWindow_->setSerialDevice(&platform_.serial);
        for (int n = 1; n <= 4; ++n) {
            const QString device = platform_.serial.devicePathFor(n);
            if (!device.isEmpty())
                setupWindow_->portButton(n)->setToolTip(device);
        }
    }
}

QString TMainWindow::sampleStorePath() const {
    return QDir(files_.sampleStoreDir).filePath(SampleStore::FileName);
}

QPrinter& TMainWindow::printer() {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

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
    Client->setFixedSize(420, 400);
    setCentralWidget(Client);

    Panel1 = ui::raisedPanel(Client, QRect(0, 0, 420, 51));
    ExitButton = toolButton(5, QStringLiteral("Exit"));
    DigitalButton = toolButton(57, QStringLiteral("Digital - Display"));
    AnalogButton = toolButton(99, QStringLiteral("Analog - Display"));
    ListButton = toolButton(141, QStringLiteral("List - Display"));
    GraphButton = toolButton(183, QStringLiteral("Graph - Display"));
    TransButton = toolButton(235, QStringLiteral("Trans Start/Stop"));
    TransButton->setCheckable(true);
    TimeButton = toolButton(287, QStringLiteral("Sample Time"));
    ComButton = toolButton(329, QStringLiteral("Interface"));

    ActValueGroup = new ui::ReadingGroup(QStringLiteral("Act-Value:"), Client);
    ActValueGroup->setGeometry(4, 55, 308, 113);
    AktWertLabel = label(ActValueGroup, QRect(6, 20, 196, 86));
    AktWertLabel->setFont(ui::arialPixels(47));
    AktWertLabel->setStyleSheet(QStringLiteral("color: blue"));
    AktWertLabel->setAlignment(Qt::AlignCenter);
    BitmapTrans = label(ActValueGroup, QRect(54, 38, 100, 50));
    BitmapTrans->hide();
    Panel2 = label(ActValueGroup, QRect(204, 24, 98, 80));
    Panel2->setFont(ui::arialPixels(40));
    Panel2->setStyleSheet(QStringLiteral("color: blue"));
    Panel2->setAlignment(Qt::AlignCenter);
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
    TxDOff = label(PanelCom, QRect(20, 8, 15, 15));
    TxDOn = label(PanelCom, QRect(20, 8, 15, 15));
    TxDOn->hide();
    label(PanelCom, QRect(12, 26, 32, 18), QStringLiteral("TxD"))->setAlignment(Qt::AlignCenter);
    RxDOff = label(PanelCom, QRect(58, 8, 15, 15));
    RxDOn = label(PanelCom, QRect(58, 8, 15, 15));
    RxDOn->hide();
    label(PanelCom, QRect(50, 26, 32, 18), QStringLiteral("RxD"))->setAlignment(Qt::AlignCenter);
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

    FilePanel = statusPanel(Client, QRect(0, 375, 210, 25), Qt::AlignLeft);
    TimePanel = statusPanel(Client, QRect(210, 375, 123, 25), Qt::AlignHCenter);
    ComPanel = statusPanel(Client, QRect(333, 375, 87, 25), Qt::AlignHCenter);
    for (QLabel* changing : {AktWertLabel, Panel2, FunkLabel, MinLabel, MaxLabel, AveLabel,
                             RelDeltaLabel, RelProLabel}) {
        quietLabels_.add(changing);
        // Placed by hand, in no layout: a fixed size spares the layout request that a new
        // text's size hint would post to the parent on every reading.
        changing->setFixedSize(changing->size());
    }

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
    connect(OffsetValue, &QLineEdit::textChanged, this, &TMainWindow::OffsetValueChange);
    connect(OffsetEinheit, &QLineEdit::textChanged, this, &TMainWindow::OffsetEinheitChange);
    connectGuarded(&platform_.dialogs, OffsetAuto, &QPushButton::clicked, this,
                   &TMainWindow::OffsetAutoClick);
}

void TMainWindow::showPictures() {
    using Pictures::Picture;
    const auto put = [](QLabel* label, Picture which) {
        label->setPixmap(Pictures::picture(which, label->size()));
    };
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
    for (QLabel* celsius : {Image4, Image8, Image10, Image11, Image5})
        put(celsius, Picture::DegreeCelsius);
    for (QLabel* fahrenheit : {Image3, Image7, Image9, Image12, Image6})
        put(fahrenheit, Picture::DegreeFahrenheit);
}

void TMainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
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
    StartTrans_M->setCheckable(true);
    StopTrans_M->setCheckable(true);
    StartTrans_M->setChecked(true);

    QMenu* setup = bar->addMenu(QStringLiteral("&Setup"));
    SampleTime_M = item(setup, QStringLiteral("&Sample-Time ..."), &TMainWindow::TimeButtonClick);
    setup->addSeparator();
    Interface_M = item(setup, QStringLiteral("&Interface ..."), &TMainWindow::ComButtonClick);
    setup->addSeparator();
    Temp_M = item(setup, QStringLiteral("&Temp ..."), &TMainWindow::Temp_MClick);

    Help_M = bar->addAction(QStringLiteral("&Help"));
    connectGuarded(&platform_.dialogs, Help_M, &QAction::triggered, this,
                   &TMainWindow::Help_MClick);
}

void TMainWindow::FormCreate() {
    move(10, 10);
    cycle_.setSampleTicks(2);
    PortNumber = -1;
    cycle_.start();
    m_ = Measurement();
    Replaying = false;
    LoadingFile = false;
    // Every number is written and read with a decimal point, whatever the user's locale.
    QLocale::setDefault(QLocale::c());
    showTimePanel();

    IniPath = files_.iniPath;
    const IniFile settings(IniPath, files_.defaultsIniPath);
    PortNumber = settings.readInteger(SettingsSection, QStringLiteral("ComPort"), -1);
    Celsius = settings.readInteger(SettingsSection, QStringLiteral("Celsius"), 1) != 0;

    openConfiguredPort();
    createSampleStore();
    TimerSample->start();
}

void TMainWindow::openConfiguredPort() {
    if (PortNumber < 0)
        return;
    try {
        if (PortNumber > 9)
            throw Exception(QStringLiteral("Bad COM-ID-String."));
        SerComm.setComPort(static_cast<TSerComm::TComPort>(PortNumber - 1));
        SerComm.Open();
        ComPanel->setText(QStringLiteral("COM%1").arg(PortNumber));
        ComPanel->setToolTip(
            comPanelToolTip(PortNumber, platform_.serial.devicePathFor(PortNumber)));
    } catch (const Exception& e) {
        // A configured port that cannot be opened is treated as no port: the user picks
        // another one in the Interface dialog. The panel's tooltip keeps the reason.
        SerComm.Close();
        ComPanel->setToolTip(
            comPanelToolTip(PortNumber, platform_.serial.devicePathFor(PortNumber), e.message()));
        PortNumber = -1;
        ComPanel->clear();
    }
}

void TMainWindow::createSampleStore() {
    for (;;) {
        try {
            files_.makeFolderFor(sampleStorePath());
            store_.create(sampleStorePath());
            return;
        } catch (const InOutError& e) {
            // Declining goes on without a store: readings are still shown, counted, kept in
            // the in-memory tables and recorded to a data file; only paging back through old
            // samples has nothing to read. The second line names the file and the reason.
            if (platform_.dialogs.message(
                    QStringLiteral("Can not open Temp File! Try Again?\n") + e.message(),
                    MessageIcon::Error, MessageButtons::OkNo) != MessageResult::Ok)
                return;
        }
    }
}

void TMainWindow::FormCloseQuery(bool& CanClose) {
    CanClose = true;
    if (Recording &&
        platform_.dialogs.message(QStringLiteral("Write in File! - Quit ?"), MessageIcon::Warning,
                                  MessageButtons::YesNo) == MessageResult::No)
        CanClose = false;
    if (CanClose && dataFile_.isOpen())
        closeDataFile();
    if (views_.graph.isVisible())
        views_.graph.window->hide();
}

void TMainWindow::FormClose() {
    shutDown();
}

void TMainWindow::shutDown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    TimerSample->stop();
    if (dataFile_.isOpen())
        closeDataFile();
    SerComm.Close();
    store_.close();
    platform_.help.quit(HelpFile);
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    if (shutDown_) {
        event->accept();
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    emit closed();
}

void TMainWindow::closeForSessionEnd() {
    if (shutDown_)
        return;
    if (views_.graph.isVisible())
        views_.graph.window->hide();
    FormClose();
    close();
    emit closed();
}

void TMainWindow::ExitButtonClick() {
    close();
}

void TMainWindow::Help_MClick() {
    platform_.help.showContents(HelpFile);
}

void TMainWindow::About_MClick() {
    if (infoBox_)
        platform_.dialogs.exec(*infoBox_);
}

void TMainWindow::PrinterSetup_MClick() {
    if (printJobRunning_ && printJobRunning_()) {
        platform_.dialogs.message(
            QStringLiteral("A print job is running. Choose the printer when it has ended."),
            MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    platform_.dialogs.printerSetup(printer());
}

void TMainWindow::DigitalButtonClick() {
    views_.digital.showAndRaise();
}
void TMainWindow::AnalogButtonClick() {
    views_.analog.showAndRaise();
}
void TMainWindow::ListButtonClick() {
    views_.list.showAndRaise();
}
void TMainWindow::GraphButtonClick() {
    views_.graph.showAndRaise();
}

void TMainWindow::TimerSampleTimer() {
    cycle_.tick();
    // Between two readings nearly every tick finds nothing to do; the timer sleeps through
    // those instead of waking the program twenty times a second.
    const int interval = PollingCycle::TickMs * (cycle_.idleTicks() + 1);
    if (TimerSample->isActive() && TimerSample->interval() != interval)
        TimerSample->setInterval(interval);
}

void TMainWindow::wakeEveryTick() {
    if (TimerSample->interval() == PollingCycle::TickMs)
        return;
    cycle_.catchUpSkippedTicks();
    TimerSample->setInterval(PollingCycle::TickMs);
}

void TMainWindow::SerCommNotify(TSerComm&, quint16) {
    cycle_.receive();
}

void TMainWindow::handOverReply(const QByteArray& line) {
    // The text changes once a second; readings come faster at the shortest sample time.
    const QTime now = platform_.clock.timeOfDay();
    const int second = now.isValid() ? now.msecsSinceStartOfDay() / 1000 : -1;
    if (second != timeTextSecond_ || second < 0) {
        timeTextSecond_ = second;
        timeText_ = timeOfDayText(now);
    }
    m_.TimeText = timeText_;
    splitReplyInto(QLatin1String(line.constData(), line.size()), m_.FunctionCode, m_.ValueText,
                   m_.UnitText);
    // The display unit follows from the unit in ProcessReply.
    try {
        ProcessReply();
    } catch (const InOutError& e) {
        reportStorageError(e.message());
    }
}

void TMainWindow::ProcessReply() {
    // The caller has set all four texts.
    loadedLineLength_ = -1;
    deriveReading(m_, Celsius, Replaying);
    // A reading converted to Fahrenheit has a new unit, and the statistics must say so.
    DisplayUnit = displayUnitOf(m_.UnitText);
    if (tables_.lastIndex() < 0)
        runDate_ = runStartDate(platform_.clock.today(), platform_.clock.timeOfDay(), m_.TimeText);
    storage_.store(m_, Recording, &dataFile_);
    applyTemperatureRange(m_);
    stats_.step(m_, DisplayUnit);
    if (LoadingFile) {
        // Shown once per pass of the event loop by showLoadedSamples, not once per line; the
        // pictures follow the sequence of readings, so their state is kept line by line.
        showTemperaturePictures(loadedPictures_, m_);
    } else {
        showStatistics();
        showReading();
    }
    refreshViews();
}

void TMainWindow::setLoadingFile(bool loading) {
    takeLoadedLineTexts();
    if (loading && !LoadingFile)
        loadedPictures_ = {!Image4->isHidden(), !Image3->isHidden()};
    if (!loading && LoadingFile)
        showLoadedSamples();
    LoadingFile = loading;
    // The store is read back only after the load.
    if (store_.isOpen())
        store_.setBlockWrites(loading);
}

void TMainWindow::showLoadedSamples() {
    if (!LoadingFile)
        return;
    takeLoadedLineTexts();
    showStatistics();
    ui::setTextIfChanged(AktWertLabel, m_.ValueText);
    if (m_.FunctionCode == QLatin1String("TEMP")) {
        if (!Panel2->text().isEmpty())
            Panel2->clear();
    } else {
        ui::setTextIfChanged(Panel2, m_.UnitText);
    }
    Image4->setVisible(loadedPictures_.celsius);
    Image3->setVisible(loadedPictures_.fahrenheit);
    ui::setTextIfChanged(FunkLabel, m_.FunctionCode);
    // The list takes its page from the newest count alone, so one look per pass shows what one
    // per line would.
    if (views_.list.isVisible() && views_.list.update)
        views_.list.update();
}

void TMainWindow::ResetForReplay() {
    m_.FullScale = -1;
    m_.PrefixFactor = 1.0;
    stats_.resetForReplay();
    tables_.restartCount();
}

void TMainWindow::replayReading(const ReplayLine& line) {
    replayReading(ReplayLine(line));
}

void TMainWindow::replayReading(ReplayLine&& line) {
    m_.TimeText = std::move(line.TimeText);
    m_.FunctionCode = std::move(line.FunctionCode);
    m_.ValueText = std::move(line.ValueText);
    m_.UnitText = std::move(line.UnitText);
    Replaying = true;
    try {
        ProcessReply();
    } catch (...) {
        Replaying = false;
        throw;
    }
    Replaying = false;
}

void TMainWindow::replayDataLine(QLatin1String line) {
    if (!LoadingFile || Recording) {
        replayReading(splitReplayLine(line));
        return;
    }
    // ProcessReply's steps for a replayed line, on the line's bytes: the record is encoded from
    // them, the statistics take the numbers, and the function and unit texts are shared by the
    // lines that repeat them.
    const DataLineFields f = splitDataLine(line);
    const QString& function = loadedTexts_.function(f.FunctionCode);
    const LoadedTexts::Unit& unit = loadedTexts_.unit(f.UnitText);
    // The graph follows the unit line by line.
    if (m_.UnitText.constData() != unit.text.constData())
        m_.UnitText = unit.text;
    std::copy_n(line.data(), line.size(), loadedLine_.begin());
    loadedLineLength_ = int(line.size());

    const bool overload = f.ValueText == QLatin1String("OL");
    const bool temperature = f.FunctionCode == QLatin1String("TEMP");
    m_.FullScale = fullScaleFor(f.FunctionCode, f.ValueText, f.UnitText, m_.FullScale);
    m_.PrefixFactor = unit.prefixFactor;
    double value = 0;
    if (!parseReal(f.ValueText, value))
        value = 0;
    m_.Value = value * m_.PrefixFactor;
    if (tables_.lastIndex() < 0) {
        takeLoadedLineTexts();
        runDate_ = runStartDate(platform_.clock.today(), platform_.clock.timeOfDay(), m_.TimeText);
    }
    // The record holds the value as the 6-byte real reads it back, and so does the graph's entry.
    const Real48 real = toReal48(m_.Value);
    const double graphValue =
        overload ? roundedToReal48(m_.PrefixFactor * m_.FullScale) : fromReal48(real);
    storage_.store(
        SampleRecord::encodeReading(f.TimeText, f.FunctionCode, f.ValueText, f.UnitText, real),
        graphValue);
    if (temperature)
        m_.FullScale = temperatureFullScale(m_.Value, m_.FullScale);
    const PictureChange pictures = temperature ? unit.temperaturePictures : PictureChange::HideBoth;
    stats_.step(function, m_.Value, overload, unit.displayUnit, pictures);
    applyPictureChange(loadedPictures_, pictures);
    refreshViews();
}

void TMainWindow::takeLoadedLineTexts() {
    if (loadedLineLength_ < 0)
        return;
    const DataLineFields f = splitDataLine(QLatin1String(loadedLine_.data(), loadedLineLength_));
    m_.TimeText = f.TimeText.toString();
    m_.ValueText = f.ValueText.toString();
    m_.FunctionCode = loadedTexts_.function(f.FunctionCode);
    DisplayUnit = loadedTexts_.unit(f.UnitText).displayUnit;
    loadedLineLength_ = -1;
}

void TMainWindow::showReading() {
    ui::setTextIfChanged(AktWertLabel, m_.ValueText);
    if (m_.FunctionCode == QLatin1String("TEMP")) {
        if (!Panel2->text().isEmpty())
            Panel2->clear();
        if (m_.UnitText == CelsiusUnitText) {
            ui::setVisibleIfChanged(Image4, true);
            ui::setVisibleIfChanged(Image3, false);
        } else if (m_.UnitText == FahrenheitUnitText) {
            ui::setVisibleIfChanged(Image3, true);
            ui::setVisibleIfChanged(Image4, false);
        }
    } else {
        ui::setVisibleIfChanged(Image4, false);
        ui::setVisibleIfChanged(Image3, false);
        ui::setTextIfChanged(Panel2, m_.UnitText);
    }
    ui::setTextIfChanged(FunkLabel, m_.FunctionCode);
}

void TMainWindow::refreshViews() {
    if (views_.digital.isVisible() && !LoadingFile && views_.digital.update)
        views_.digital.update();
    if (views_.analog.isVisible() && !LoadingFile && views_.analog.update)
        views_.analog.update();
    if (views_.list.isVisible() && !LoadingFile && views_.list.update)
        views_.list.update();
    if (views_.graph.update)
        views_.graph.update();
}

void TMainWindow::reportStorageError(const QString& message) {
    // Readings keep arriving while the box is open; one box at a time is enough to tell the
    // user, and every reading meanwhile is stopped the same way.
    if (showingStorageError_)
        return;
    showingStorageError_ = true;
    platform_.dialogs.message(message, MessageIcon::Error, MessageButtons::Ok);
    showingStorageError_ = false;
}

void TMainWindow::StopTrans_MClick() {
    StartTrans_M->setChecked(false);
    StopTrans_M->setChecked(true);
    AktWertLabel->hide();
    BitmapTrans->show();
    TransButton->setChecked(true);
    // The ticks slept through so far happened; the stop itself must not count as more.
    wakeEveryTick();
    TimerSample->stop();
}

void TMainWindow::stopTransmission() {
    StopTrans_MClick();
}

void TMainWindow::StartTrans_MClick() {
    StartTrans_M->setChecked(true);
    StopTrans_M->setChecked(false);
    AktWertLabel->show();
    BitmapTrans->hide();
    TransButton->setChecked(false);
    wakeEveryTick();
    cycle_.restartPeriod();
    TimerSample->start();
}

void TMainWindow::TransButtonClick() {
    if (StartTrans_M->isChecked())
        StopTrans_M->trigger();
    else
        StartTrans_M->trigger();
}

void TMainWindow::showTimePanel() {
    TimePanel->setText(samplePeriodText(cycle_.sampleTicks()) + QLatin1Char('s'));
}

void TMainWindow::TimeButtonClick() {
    if (!sampleTimeWindow_)
        return;
    const QString current = samplePeriodText(cycle_.sampleTicks());
    if (sampleTimeWindow_->TimeEdit->text() != current)
        sampleTimeWindow_->TimeEdit->setText(current);
    if (platform_.dialogs.exec(*sampleTimeWindow_) != QDialog::Accepted)
        return;
    const QString text = sampleTimeWindow_->TimeEdit->text();
    int ticks = 0;
    if (!sampleTicksFromText(text, ticks))
        throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    cycle_.setSampleTicks(ticks);
    showTimePanel();
    wakeEveryTick();
    cycle_.restartPeriod();
}

void TMainWindow::ComButtonClick() {
    if (!setupWindow_)
        return;
    if (PortNumber >= 1 && PortNumber <= 4)
        setupWindow_->checkPort(PortNumber);
    setupWindow_->RefreshBtnClick();
    if (platform_.dialogs.exec(*setupWindow_) != QDialog::Accepted)
        return;
    const int chosen = setupWindow_->checkedPort() != 0 ? setupWindow_->checkedPort() : PortNumber;
    const QString device = setupWindow_->chosenDevice();
    if (chosen == PortNumber && device.isEmpty())
        return;
    // The number stands for the picked device before it is opened, and keeps standing for it
    // when the open fails: a busy adapter does not undo the user's choice. A mapping that cannot
    // be written changes nothing.
    if (!device.isEmpty()) {
        platform_.serial.assignDevice(chosen, device);
        setupWindow_->portButton(chosen)->setToolTip(device);
    }
    PortNumber = chosen;
    SerComm.Close();
    SerComm.setComPort(static_cast<TSerComm::TComPort>(PortNumber - 1));
    const QString path = platform_.serial.devicePathFor(PortNumber);
    try {
        SerComm.Open(); // a failure reaches the error box; the settings keep the old port
    } catch (const Exception& e) {
        ComPanel->setToolTip(comPanelToolTip(PortNumber, path, e.message()));
        throw;
    }
    ComPanel->setText(QStringLiteral("COM%1").arg(PortNumber));
    ComPanel->setToolTip(comPanelToolTip(PortNumber, path));
    writeSetting(QStringLiteral("ComPort"), PortNumber);
}

void TMainWindow::Temp_MClick() {
    if (!tempWindow_)
        return;
    if (Celsius)
        tempWindow_->TempCelsius->setChecked(true);
    else
        tempWindow_->TempFarad->setChecked(true);
    if (platform_.dialogs.exec(*tempWindow_) != QDialog::Accepted)
        return;
    Celsius = tempWindow_->TempCelsius->isChecked();
    stats_.forgetFunction();
    writeSetting(QStringLiteral("Celsius"), Celsius ? 1 : 0);
}

void TMainWindow::writeSetting(const QString& key, int value) {
    files_.makeFolderFor(IniPath);
    IniFile(IniPath).writeInteger(SettingsSection, key, value);
}

void TMainWindow::setTransmitLamp(bool on) {
    TxDOn->setVisible(on);
    TxDOff->setVisible(!on);
}

void TMainWindow::setReceiveLamp(bool on) {
    RxDOn->setVisible(on);
    RxDOff->setVisible(!on);
}

void TMainWindow::setNotAcknowledged(bool notAcknowledged) {
    PanelNotAck->setVisible(notAcknowledged);
    PanelCom->setVisible(!notAcknowledged);
}

void TMainWindow::beep() {
    platform_.beeper.beep();
}

void TMainWindow::showStatistics() {
    const StatisticsDisplay& d = stats_.display();
    ui::setTextIfChanged(MinLabel, textBesideUnitPicture(d.MinLabel, d.MinPictures));
    ui::setTextIfChanged(MaxLabel, textBesideUnitPicture(d.MaxLabel, d.MaxPictures));
    ui::setTextIfChanged(AveLabel, textBesideUnitPicture(d.AveLabel, d.AvePictures));
    ui::setTextIfChanged(RelDeltaLabel, textBesideUnitPicture(d.RelDeltaLabel, d.RelDeltaPictures));
    ui::setTextIfChanged(RelProLabel, d.RelProLabel);
    const auto show = [](const UnitPictures& p, QLabel* celsius, QLabel* fahrenheit) {
        ui::setVisibleIfChanged(celsius, p.celsius);
        ui::setVisibleIfChanged(fahrenheit, p.fahrenheit);
    };
    show(d.MinPictures, Image8, Image7);
    show(d.MaxPictures, Image10, Image9);
    show(d.AvePictures, Image11, Image12);
    show(d.RelDeltaPictures, Image5, Image6);
}

void TMainWindow::ResetMinClick() {
    stats_.resetMin(m_, DisplayUnit);
    showStatistics();
}

void TMainWindow::ResetMaxClick() {
    stats_.resetMax(m_, DisplayUnit);
    showStatistics();
}

void TMainWindow::ResetAveClick() {
    stats_.resetAverage();
    showStatistics();
}

void TMainWindow::OffsetValueChange(const QString& text) {
    stats_.offset().valueChanged(text, *this);
}

void TMainWindow::OffsetEinheitChange(const QString& text) {
    stats_.offset().letterChanged(text, *this);
}

void TMainWindow::OffsetAutoClick() {
    stats_.offset().autoOffset(m_, *this);
}

void TMainWindow::setOffsetValueText(const QString& text) {
    OffsetValue->setText(text);
}

void TMainWindow::setOffsetEinheitText(const QString& text) {
    OffsetEinheit->setText(text);
}

void TMainWindow::showOffsetError(const QString& message) {
    platform_.dialogs.message(message, MessageIcon::Error, MessageButtons::Ok);
}

void TMainWindow::showFilePanel() {
    if (!dataFile_.isOpen()) {
        FilePanel->clear();
        return;
    }
    FilePanel->setText(QFileInfo(dataFile_.path()).fileName());
    FilePanel->setStyleSheet(Recording ? QString() : QStringLiteral("color: gray"));
}

void TMainWindow::closeDataFile() {
    try {
        dataFile_.flushAndClose();
    } catch (const InOutError& e) {
        // The file is closed all the same; the user learns that its end may be missing.
        reportStorageError(e.message());
    }
}

void TMainWindow::Name_MClick() {
    if (Recording &&
        platform_.dialogs.message(QStringLiteral("File is Open! - New File?"), MessageIcon::Warning,
                                  MessageButtons::YesNo) == MessageResult::No)
        return;
    FileDialogOptions options;
    options.title = QStringLiteral("Name File");
    options.filter = QStringLiteral("Data Files (*.dat)|*.dat|All Files (*.*)|*.*");
    options.defaultSuffix = QStringLiteral("dat");
    options.confirmOverwrite = true;
    const QString path = platform_.dialogs.saveFileName(options);
    if (path.isEmpty())
        return;

    Recording = false;
    if (dataFile_.isOpen())
        closeDataFile();
    try {
        dataFile_.create(path);
    } catch (const InOutError&) {
        // Nothing is open to start or end: the menu shows the state without a file.
        platform_.dialogs.message(QStringLiteral("File can not open!"), MessageIcon::Error,
                                  MessageButtons::Ok);
        End_MClick();
        return;
    }
    showFilePanel();
    Start_M->setEnabled(true);
    End_M->setEnabled(true);
    Start_M->setChecked(false);
}

void TMainWindow::Start_MClick() {
    Start_M->setChecked(true);
    Pause_M->setEnabled(true);
    Pause_M->setChecked(false);
    Recording = dataFile_.isOpen();
    showFilePanel();
}

void TMainWindow::Pause_MClick() {
    Pause_M->setChecked(Recording);
    Recording = !Recording && dataFile_.isOpen();
    showFilePanel();
}

void TMainWindow::pauseRecording() {
    if (Recording && Pause_M->isEnabled())
        Pause_MClick();
}

void TMainWindow::End_MClick() {
    Recording = false;
    if (dataFile_.isOpen())
        closeDataFile();
    showFilePanel();
    Start_M->setChecked(false);
    Pause_M->setChecked(false);
    Start_M->setEnabled(false);
    Pause_M->setEnabled(false);
    End_M->setEnabled(false);
}

void TMainWindow::ExportCsv_MClick() {
    const auto fail = [this](const QString& message) {
        platform_.dialogs.message(message, MessageIcon::Error, MessageButtons::Ok);
    };
    if (!store_.isOpen()) {
        fail(QStringLiteral("There is no %1 to export: the samples were not kept.")
                 .arg(SampleStore::FileName));
        return;
    }
    FileDialogOptions options;
    options.title = QStringLiteral("Export CSV");
    options.filter = QStringLiteral("CSV Files (*.csv)|*.csv");
    options.defaultSuffix = QStringLiteral("csv");
    options.confirmOverwrite = true;
    const QString path = platform_.dialogs.saveFileName(options);
    if (path.isEmpty())
        return;
    // The export replaces the file it writes; these two must go on being written where they are.
    const QFileInfo target(path);
    for (const QString& own : {store_.path(), dataFile_.isOpen() ? dataFile_.path() : QString()}) {
        if (!own.isEmpty() && target.exists() && QFileInfo(own) == target) {
            fail(
                QStringLiteral("Cannot export to %1: the program is writing that file.").arg(path));
            return;
        }
    }
    const std::unique_ptr<Progress> progress = platform_.dialogs.progress(options.title);
    try {
        CsvExport(store_, qint64(tables_.lastIndex()) + 1, runDate_).write(path, *progress);
    } catch (const InOutError& e) {
        fail(e.message());
    }
}
