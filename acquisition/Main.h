#pragma once

#include "acquisition/Publishing.h"
#include "core/PollingCycle.h"
#include "core/ReadingPipeline.h"
#include "core/Replay.h"
#include "core/SerCommLink.h"
#include "core/TickPlan.h"
#include "platform/FileLocations.h"
#include "platform/Platform.h"
#include "ui/TextFit.h"
#include "ui/Views.h"
#include "ui/Widgets.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTimer;
class QToolButton;
class TInfoBox;
class TSampleTimeWindow;
class TSetupWindow;
class TTempWindow;
class TPublishWindow;

// The program's home: the current reading, the statistics, the link status and every command.
// The window wires its controls to the objects that hold the logic: the reply parser, the polling
// cycle, the serial component, the statistics and the sample storage.
class TMainWindow : public QMainWindow,
                    public ReplayTarget,
                    private PollingIndicators,
                    private OffsetFields {
    Q_OBJECT

public:
    // `programDir` holds TORVIK.INI and DATA.TMP. The dialogs are the program's single instances,
    // created after this window.
    TMainWindow(Platform& platform, const QString& programDir, QWidget* parent = nullptr);
    // The settings and the sample store where `files` puts them.
    TMainWindow(Platform& platform, FileLocations files, QWidget* parent = nullptr);
    ~TMainWindow() override;

    void setDialogs(TSetupWindow* setup, TSampleTimeWindow* sampleTime, TInfoBox* info,
                    TTempWindow* temp);
    void setViews(const ReadingViews& views) { views_ = views; }
    // Publishing to a message broker: the dialog that sets it and the publishers it uses. It
    // starts here when TORVIK.INI says where to (MainPublish.cpp).
    void setPublishing(TPublishWindow* dialog, PublisherFactory factory);
    // Printer Setup waits while a printout runs: its pages are laid out for the printer as it was.
    void setPrintJobRunning(std::function<bool()> running) {
        printJobRunning_ = std::move(running);
    }

    // State the other windows read.
    const Measurement& measurement() const { return pipeline_.measurement(); }
    const QString& displayUnit() const { return pipeline_.displayUnit(); }
    bool celsius() const { return pipeline_.celsius(); }
    int portNumber() const { return PortNumber; }
    int sampleTicks() const { return cycle_.sampleTicks(); }
    const QString& iniPath() const { return IniPath; }
    QString sampleStorePath() const;
    TSerComm& serComm() { return SerComm; }
    const SampleTables& sampleTables() const { return pipeline_.tables(); }
    // The graph's Reset restarts the sample count.
    SampleTables& sampleTables() { return pipeline_.tables(); }
    const SampleStore& sampleStore() const { return pipeline_.store(); }
    const Statistics& statistics() const { return pipeline_.statistics(); }
    bool recording() const { return pipeline_.recording(); }
    bool dataFileOpen() const { return pipeline_.dataFile().isOpen(); }
    const PollingCycle& pollingCycle() const { return cycle_; }
    Publishing& publishing() { return publishing_; }
    // The printer that list and graph printing use, as Printer Setup last chose it.
    QPrinter& printer();

    // Data file replay: each line runs through the processing of a reply, without a second
    // Fahrenheit conversion.
    void stopTransmission() override;
    void pauseRecording() override;
    void ResetForReplay() override;
    // While a file loads, the reading, the statistics and the list are shown by
    // showLoadedSamples (once per pass of the event loop) and when the load ends, as they would
    // stand had every line been shown.
    void setLoadingFile(bool loading) override;
    void showLoadedSamples() override;
    bool loadingFile() const { return pipeline_.loading(); }
    // Raises InOutError when the samples cannot be stored. While a file loads, a line goes from
    // its bytes to the store, the tables and the statistics; its texts become the reading's when
    // something shows it.
    void replayDataLine(QLatin1String line) override;

    // Ends the program as Exit does, without asking: the session is closing.
    void closeForSessionEnd();

signals:
    // The window has closed and released everything; the program ends.
    void closed();

public:
    // Handlers, named after their controls.
    // Start-up, shutdown and the commands that open other windows (Main.cpp).
    void FormCreate();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void ExitButtonClick();
    void Help_MClick();
    void About_MClick();
    void PrinterSetup_MClick();
    void DigitalButtonClick();
    void AnalogButtonClick();
    void ListButtonClick();
    void GraphButtonClick();
    // The link to the meter: polling, Trans, Sample Time, Interface, Temp (MainLink.cpp).
    void TimerSampleTimer();
    void SerCommNotify(TSerComm& Sender, quint16 NotifyStatus);
    void StartTrans_MClick();
    void StopTrans_MClick();
    void TransButtonClick();
    void TimeButtonClick();
    void ComButtonClick();
    void Temp_MClick();
    // Setup > Publish: the lab's message broker (MainPublish.cpp).
    void Publish_MClick();
    // The data file and the export (MainFile.cpp).
    void Name_MClick();
    void Start_MClick();
    void Pause_MClick();
    void End_MClick();
    void ExportCsv_MClick();
    // The statistics and the reference (MainReading.cpp).
    void ResetMinClick();
    void ResetMaxClick();
    void ResetAveClick();
    void OffsetValueChange(const QString& text);
    void OffsetEinheitChange(const QString& text);
    void OffsetAutoClick();

    // Readings, from the meter and from a loaded file (MainReading.cpp).
    // The reply hand-over: one complete line from the meter, without its carriage return.
    void handOverReply(const QByteArray& line);
    // The processing of one reading: the pipeline has run its steps; the window shows what they
    // left.
    void ProcessReply(const ReadingOutcome& outcome);

    // Controls, named by role and kind; built in MainControls.cpp.
    QWidget* Client;
    QFrame* Panel1; // the tool bar
    QToolButton* ExitButton;
    QToolButton* DigitalButton;
    QToolButton* AnalogButton;
    QToolButton* ListButton;
    QToolButton* GraphButton;
    QToolButton* TransButton;
    QToolButton* TimeButton;
    QToolButton* ComButton;

    QGroupBox* ActValueGroup;
    ui::FittedLabel* AktWertLabel; // the current value, smaller when too wide
    QLabel* BitmapTrans;           // in its place while transmission is off
    ui::FittedLabel* Panel2;       // the current unit, smaller when too wide
    QLabel* Image4;                // degrees Celsius
    QLabel* Image3;                // degrees Fahrenheit
    QGroupBox* FunctionGroup;
    QLabel* FunkLabel; // the meter's function

    QFrame* PanelCom; // the TxD and RxD lamps
    QLabel* TxDOff;
    QLabel* TxDOn;
    QLabel* RxDOff;
    QLabel* RxDOn;
    QFrame* PanelNotAck;
    QLabel* BitmapNotAck;

    QFrame* Panel5; // the reference and the readings relative to it
    QGroupBox* RelDeltaGroup;
    QLabel* RelDeltaLabel;
    QLabel* Image5; // degrees Celsius
    QLabel* Image6; // degrees Fahrenheit
    QGroupBox* RelProGroup;
    QLabel* RelProLabel;
    QLineEdit* OffsetValue;   // the reference value
    QLineEdit* OffsetEinheit; // the reference's prefix letter
    QPushButton* OffsetAuto;

    QGroupBox* MinGroup;
    QLabel* MinLabel;
    QLabel* Image8; // degrees Celsius
    QLabel* Image7; // degrees Fahrenheit
    QToolButton* ResetMin;
    QGroupBox* MaxGroup;
    QLabel* MaxLabel;
    QLabel* Image10; // degrees Celsius
    QLabel* Image9;  // degrees Fahrenheit
    QToolButton* ResetMax;
    QGroupBox* AveGroup;
    QLabel* AveLabel;
    QLabel* Image11; // degrees Celsius
    QLabel* Image12; // degrees Fahrenheit
    QToolButton* ResetAve;

    QLabel* FilePanel;
    QLabel* TimePanel;
    QLabel* ComPanel;

    QAction* Name_M;
    QAction* Start_M;
    QAction* Pause_M;
    QAction* End_M;
    QAction* ExportCsv_M;
    QAction* PrinterSetup_M;
    QAction* About_M;
    QAction* Exit_M;
    QAction* Digital_M;
    QAction* Analog_M;
    QAction* List_M;
    QAction* Graph_M;
    QAction* ResetMin_M;
    QAction* ResetMax_M;
    QAction* ResetAve_M;
    QAction* StartTrans_M;
    QAction* StopTrans_M;
    QAction* SampleTime_M;
    QAction* Interface_M;
    QAction* Temp_M;
    QAction* Publish_M;
    QAction* Help_M;

    QTimer* TimerSample; // the polling cycle's tick

protected:
    void closeEvent(QCloseEvent* event) override;
    // The lamps' tooltip: the link's health as of the moment it is asked for.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MainControls.cpp
    void buildControls();
    void buildMenus();
    void showPictures();
    QToolButton* toolButton(int x, const QString& hint);
    // Main.cpp
    void openConfiguredPort();
    void createSampleStore();
    void writeSetting(const QString& key, int value);
    void shutDown();
    // MainReading.cpp
    void showReading();
    void showStatistics();
    void refreshViews();
    void reportStorageError(const QString& message);
    void reportStorageOutage(const QString& message);
    // MainFile.cpp
    void showFilePanel();
    void closeDataFile();
    // MainLink.cpp
    void showTimePanel();
    // The cycle was changed between ticks: the timer wakes for the next one.
    void wakeForNextTick();
    // MainPublish.cpp
    void applyPublishSettings(const PublisherSettings& settings);
    QString defaultPublishTopic() const;

    // The polling cycle's lamps and beep (MainLink.cpp).
    void setTransmitLamp(bool on) override;
    void setReceiveLamp(bool on) override;
    void setNotAcknowledged(bool notAcknowledged) override;
    void beep() override;

    // The reference's fields (MainReading.cpp).
    void setOffsetValueText(const QString& text) override;
    void setOffsetEinheitText(const QString& text) override;
    void showOffsetError(const QString& message) override;

    Platform& platform_;
    FileLocations files_;

    TSerComm SerComm;
    SerCommLink link_;
    PollingCycle cycle_;
    TickPlan tickPlan_; // when TimerSample wakes
    ReadingPipeline pipeline_;
    ReadingViews views_;
    ui::QuietReadingLabels quietLabels_;
    std::unique_ptr<QPrinter> printer_;

    TSetupWindow* setupWindow_ = nullptr;
    TSampleTimeWindow* sampleTimeWindow_ = nullptr;
    TInfoBox* infoBox_ = nullptr;
    TTempWindow* tempWindow_ = nullptr;
    TPublishWindow* publishWindow_ = nullptr;
    Publishing publishing_;
    QLabel* publishPanel_ = nullptr; // in the status bar, shown while publishing is set

    QString IniPath;
    int PortNumber = -1;
    bool showingStorageError_ = false;
    std::function<bool()> printJobRunning_;
    bool shutDown_ = false;
};
