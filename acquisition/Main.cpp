/*
 * Starts the main window, shuts it down and runs the commands that open its other windows. The
 * constructor joins serial port, polling cycle and reading pipeline, builds the controls and ends
 * in FormCreate(), which reads the settings, opens the port, creates the sample store and starts
 * the tick timer. Closing by the user passes through closeEvent() and its question, a session end
 * skips the question, and both reach shutDown(), where shutDown_ lets the release run once.
 */
#include "acquisition/Main.h"

#include "acquisition/Info.h"
#include "acquisition/Setup.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/HelpEngine.h"
#include "platform/IniFile.h"
#include "platform/qt/Application.h"
#include "ui/Placement.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPrinter>
#include <QRadioButton>
#include <QTimer>

namespace {

const QString SettingsSection = QStringLiteral("DEFAULT");
const QString HelpFile = QStringLiteral("TORVIK.html");
// The frame's corner, title bar included.
const QPoint FramePosition(10, 10);

} // namespace

TMainWindow::TMainWindow(Platform& platform, const QString& programDir, QWidget* parent)
    : TMainWindow(platform, FileLocations::inFolder(programDir), parent) {}

// Members are initialised in the order the class declares them, which this list follows: link_
// needs SerComm, cycle_ needs link_, tickPlan_ needs cycle_. Moving a declaration could hand over
// an object not yet built.
TMainWindow::TMainWindow(Platform& platform, FileLocations files, QWidget* parent)
    : QMainWindow(parent), platform_(platform), files_(std::move(files)), SerComm(platform.serial),
      link_(SerComm),
      cycle_(link_, *this, platform.clock, [this](const QByteArray& line) { handOverReply(line); }),
      tickPlan_(cycle_, platform.clock), pipeline_(platform.clock),
      publishing_(platform.clock, [this] { return cycle_.health(); }) {
    setWindowTitle(QStringLiteral("Zorvan"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The first window shown: its frame is known only once it is on screen.
    ui::placeFrameWhenShown(*this, FramePosition);

    configureAsMeterPort(SerComm);
    SerComm.setOnNotify(
        [this](TSerComm& sender, quint16 status) { SerCommNotify(sender, status); });

    TimerSample = new QTimer(this);
    TimerSample->setInterval(PollingCycle::TickMs);
    TimerSample->setTimerType(Qt::PreciseTimer);
    connectGuarded(&platform_.dialogs, TimerSample, &QTimer::timeout, this,
                   &TMainWindow::TimerSampleTimer);

    // The controls come first: showPictures() fills labels made here, and FormCreate() writes to
    // the status panels.
    buildControls();
    buildMenus();
    // A fixed border: the window keeps the size of its menu bar and client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    showPictures();
    FormCreate();
}

// Covers a window destroyed without having been closed; after a normal close shutDown() returns at
// once.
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

// Created at first use and then kept, so a choice made in Printer Setup holds for later printouts.
QPrinter& TMainWindow::printer() {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void TMainWindow::FormCreate() {
    move(FramePosition);
    cycle_.setSampleTicks(2);
    PortNumber = -1;
    cycle_.start();
    // Every number is written and read with a decimal point, whatever the user's locale.
    QLocale::setDefault(QLocale::c());
    showTimePanel();

    IniPath = files_.iniPath;
    const IniFile settings(IniPath, files_.defaultsIniPath);
    // -1 stands for no port and makes openConfiguredPort() return at once.
    PortNumber = settings.readInteger(SettingsSection, QStringLiteral("ComPort"), -1);
    pipeline_.setCelsius(settings.readInteger(SettingsSection, QStringLiteral("Celsius"), 1) != 0);

    openConfiguredPort();
    createSampleStore();
    // The timer starts last: creating the store may wait on a message box, and no tick comes
    // before port and store are settled.
    tickPlan_.restart();
    TimerSample->start(PollingCycle::TickMs);
}

void TMainWindow::openConfiguredPort() {
    if (PortNumber < 0)
        return;
    try {
        if (PortNumber > 9)
            throw Exception(QStringLiteral("Bad COM-ID-String."));
        // TComPort counts from zero: a setting of 3 becomes value 2 and is shown as COM3.
        SerComm.setComPort(static_cast<TSerComm::TComPort>(PortNumber - 1));
        SerComm.Open();
        ComPanel->setText(QStringLiteral("COM%1").arg(PortNumber));
        ComPanel->setToolTip(
            comPanelToolTip(PortNumber, platform_.serial.devicePathFor(PortNumber)));
    } catch (const Exception& e) {
        // A configured port that cannot be opened is treated as no port: the user picks
        // another one in the Interface dialog. The panel's tooltip keeps the reason.
        SerComm.Close();
        // Set before PortNumber is reset, because the text is made from the number that failed.
        ComPanel->setToolTip(
            comPanelToolTip(PortNumber, platform_.serial.devicePathFor(PortNumber), e.message()));
        PortNumber = -1;
        ComPanel->clear();
    }
}

// Repeats until the store is created or the user declines; only an InOutError leads to the
// question, other exceptions leave the loop.
void TMainWindow::createSampleStore() {
    for (;;) {
        try {
            files_.makeFolderFor(sampleStorePath());
            pipeline_.store().create(sampleStorePath());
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

void TMainWindow::writeSetting(const QString& key, int value) {
    files_.makeFolderFor(IniPath);
    IniFile(IniPath).writeInteger(SettingsSection, key, value);
}

// Answers through CanClose. The question comes only while recording; a data file that is open but
// not recording is closed without one. Answering No leaves the file open.
void TMainWindow::FormCloseQuery(bool& CanClose) {
    CanClose = true;
    if (pipeline_.recording() &&
        platform_.dialogs.message(QStringLiteral("Write in File! - Quit ?"), MessageIcon::Warning,
                                  MessageButtons::YesNo) == MessageResult::No)
        CanClose = false;
    if (CanClose && pipeline_.dataFile().isOpen())
        closeDataFile();
    if (views_.graph.isVisible())
        views_.graph.window->hide();
}

void TMainWindow::FormClose() {
    shutDown();
}

// The flag is set before anything is released, so a second call, such as the destructor's after a
// close, does nothing. The timer stops before the port and the store are closed, so that no tick
// works on them afterwards.
void TMainWindow::shutDown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    TimerSample->stop();
    publishing_.finish();
    if (pipeline_.dataFile().isOpen())
        closeDataFile();
    SerComm.Close();
    pipeline_.store().close();
    platform_.help.quit(HelpFile);
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    // closeForSessionEnd() gets here with the release done: the event is accepted without the
    // question, and closed() is left to that caller, so it is not emitted twice.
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
    if (!infoBox_)
        return;
    infoBox_->showLinkHealth(cycle_.health());
    platform_.dialogs.exec(*infoBox_);
}

void TMainWindow::PrinterSetup_MClick() {
    // printJobRunning_ may be unset, and calling an empty std::function throws, so it is tested
    // first.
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
