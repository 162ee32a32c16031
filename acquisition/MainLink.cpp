#include "acquisition/Main.h"

#include "acquisition/LinkHealthText.h"

#include "acquisition/SamTime.h"
#include "acquisition/Setup.h"
#include "acquisition/Temp.h"
#include "platform/Beeper.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"

#include <QAction>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

void TMainWindow::TimerSampleTimer() {
    tickPlan_.beforeTick();
    cycle_.tick();
    // Nearly every tick finds nothing to do, between a request and its reply as between a reply
    // and the next request: the timer sleeps through those instead of waking the program twenty
    // times a second.
    const qint64 interval = tickPlan_.afterTick();
    if (TimerSample->isActive() && TimerSample->interval() != interval)
        TimerSample->setInterval(int(interval));
}

void TMainWindow::wakeForNextTick() {
    if (TimerSample->isActive())
        TimerSample->start(int(tickPlan_.nextTick()));
}

void TMainWindow::SerCommNotify(TSerComm&, quint16) {
    tickPlan_.beforeArrival();
    cycle_.receive();
    const qint64 interval = tickPlan_.afterArrival();
    if (interval >= 0 && TimerSample->isActive())
        TimerSample->start(int(interval));
}

void TMainWindow::StopTrans_MClick() {
    StartTrans_M->setChecked(false);
    StopTrans_M->setChecked(true);
    AktWertLabel->hide();
    BitmapTrans->show();
    TransButton->setChecked(true);
    // The ticks slept through so far happened; the stop itself must not count as more.
    tickPlan_.stop();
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
    cycle_.restartPeriod();
    tickPlan_.restart();
    TimerSample->start(PollingCycle::TickMs);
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
    tickPlan_.catchUp();
    cycle_.setSampleTicks(ticks);
    showTimePanel();
    cycle_.restartPeriod();
    wakeForNextTick();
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
    // While no port is open the timer sleeps; with one it ticks again.
    tickPlan_.catchUp();
    SerComm.Close();
    SerComm.setComPort(static_cast<TSerComm::TComPort>(PortNumber - 1));
    const QString path = platform_.serial.devicePathFor(PortNumber);
    try {
        SerComm.Open(); // a failure reaches the error box; the settings keep the old port
    } catch (const Exception& e) {
        ComPanel->setToolTip(comPanelToolTip(PortNumber, path, e.message()));
        wakeForNextTick();
        throw;
    }
    wakeForNextTick();
    ComPanel->setText(QStringLiteral("COM%1").arg(PortNumber));
    ComPanel->setToolTip(comPanelToolTip(PortNumber, path));
    writeSetting(QStringLiteral("ComPort"), PortNumber);
}

void TMainWindow::Temp_MClick() {
    if (!tempWindow_)
        return;
    if (pipeline_.celsius())
        tempWindow_->TempCelsius->setChecked(true);
    else
        tempWindow_->TempFarad->setChecked(true);
    if (platform_.dialogs.exec(*tempWindow_) != QDialog::Accepted)
        return;
    pipeline_.setCelsius(tempWindow_->TempCelsius->isChecked());
    pipeline_.statistics().forgetFunction();
    writeSetting(QStringLiteral("Celsius"), pipeline_.celsius() ? 1 : 0);
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PanelCom && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(),
                           QStringLiteral("TxD: requests to the meter, RxD: its replies\n\n") +
                               linkHealthText(cycle_.health()),
                           PanelCom);
        return true;
    }
    if (watched == publishPanel_ && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), publishing_.details(), publishPanel_);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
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
