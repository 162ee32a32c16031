/*
 * Checks the main window's own behaviour: start-up from the settings, polling the meter, the
 * display, the setup dialogs and the commands that show other windows. The rig replaces port,
 * clock, dialogs, beeper and help with fakes; a test ticks until the window sends its request and
 * then plays back a reply, in pieces where the lamps matter. Replies can also be given straight to
 * handOverReply, which needs no port. What the fakes must answer, such as a failing open or a
 * dialog's outcome, is set before the action that uses it.
 */
#include "support/MainWindowRig.h"

#include "acquisition/LinkHealthText.h"

#include "platform/Exception.h"
#include "platform/qt/BrowserHelpEngine.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QToolTip>

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void firstStartInAnEmptyFolder();
    void hasAFixedSize();
    void opensTheConfiguredPort();
    void portZeroFailsSilently();
    void fahrenheitFromTheSettings();
    void showsTheReplyOfThePolledMeter();
    void aReplyOfTwentyCharactersIsStored();
    // Not a test of its own: Qt Test calls it to get the rows with which the slot of the same name
    // without _data is run.
    void wideValueAndUnitAreShownWhole_data();
    void wideValueAndUnitAreShownWhole();
    void silentMeterBeepsAndShowsTheCrossedCable();
    void lampsAndInfoBoxShowTheLinksHealth();
    void transOffAndOn();
    void transOffAndOnBetweenReadings();
    void timerWakesOnlyForTicksWithWork();
    void sampleTimeDialog();
    void comDialogOpensAndRemembersThePort();
    void comDialogFailureKeepsTheSettings();
    void tempDialogWritesTheUnit();
    void helpAndClose();
    void displayCommandsShowAndRaise();
};

void TestMainWindow::firstStartInAnEmptyFolder() {
    MainWindowRig rig;
    TMainWindow& w = rig.start();
    // With no settings the port number is -1, so the device is not touched at all. The timer runs
    // regardless and the display starts with Celsius and a sample time of one second.
    QCOMPARE(w.portNumber(), -1);
    QVERIFY(!w.serComm().Opened());
    QVERIFY(rig.serial.calls().isEmpty());
    QCOMPARE(w.ComPanel->text(), QString());
    QCOMPARE(w.TimePanel->text(), QString("1.0s"));
    QVERIFY(w.celsius());
    QVERIFY(w.TimerSample->isActive());
    QCOMPARE(w.pos(), QPoint(10, 10));
    QCOMPARE(w.Client->size(), QSize(420, 400));
    QCOMPARE(w.windowTitle(), QString("Zorvan"));
    QVERIFY(rig.ini().isNull()); // start-up never creates the settings file
    QVERIFY(rig.dialogs.asked().isEmpty());
}

void TestMainWindow::hasAFixedSize() {
    MainWindowRig rig;
    TMainWindow& w = rig.start();
    w.show();
    const QSize shown = w.size();
    // Minimum and maximum are both the shown size, so the resize below is cut back to it and the
    // client area keeps its measure.
    QCOMPARE(w.minimumSize(), shown);
    QCOMPARE(w.maximumSize(), shown);
    w.resize(shown + QSize(200, 150));
    QCOMPARE(w.size(), shown);
    QCOMPARE(w.Client->size(), QSize(420, 400));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

void TestMainWindow::opensTheConfiguredPort() {
    MainWindowRig rig("[DEFAULT]\nComPort=3\n");
    TMainWindow& w = rig.start();
    QVERIFY(w.serComm().Opened());
    // The setting counts ports from 1, so 3 opens COM3. The two 20s are the queue sizes in bytes
    // from the meter's port settings.
    QVERIFY(rig.serial.calls().first().startsWith("OpenComm COM3: 20 20"));
    QCOMPARE(w.ComPanel->text(), QString("COM3"));
    QCOMPARE(w.portNumber(), 3);
}

void TestMainWindow::portZeroFailsSilently() {
    MainWindowRig rig("[DEFAULT]\nComPort=0\n");
    // Scripted before start() because the port is opened during start-up. A setting of 0 is one
    // below COM1 and becomes the name COM0; the refused open puts the port number back to -1
    // without a message.
    rig.serial.scriptOpen(SerialDevice::BadId);
    TMainWindow& w = rig.start();
    QVERIFY(rig.serial.calls().first().startsWith("OpenComm COM0:"));
    QVERIFY(!w.serComm().Opened());
    QCOMPARE(w.portNumber(), -1);
    QCOMPARE(w.ComPanel->text(), QString());
    QVERIFY(rig.dialogs.asked().isEmpty());
}

void TestMainWindow::fahrenheitFromTheSettings() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\nCelsius=0\n");
    TMainWindow& w = rig.start();
    QVERIFY(!w.celsius());
    rig.reading("TEMP 25.0 ^C");
    // The conversion is done on the measurement itself, 25 * 9 / 5 + 32 = 77, and not just on the
    // label. The unit is shown as a picture, so the text panel for it stays empty.
    QCOMPARE(w.measurement().Value, 77.0);
    QCOMPARE(w.AktWertLabel->text(), QString(" 77.0"));
    QVERIFY(!w.Image3->isHidden());
    QVERIFY(w.Image4->isHidden());
    QCOMPARE(w.Panel2->text(), QString());
}

void TestMainWindow::showsTheReplyOfThePolledMeter() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    rig.clock.setTimeOfDay(QTime(12, 34, 56));
    QVERIFY(rig.tickUntilRequest());
    QCOMPARE(rig.serial.written(), QByteArray("M"));
    QVERIFY(!w.TxDOn->isHidden());
    // The reply comes in three pieces to catch the lamps between them: the first byte puts out the
    // transmit lamp, the receive lamp is lit while the reply is incomplete, and the CR ends it.
    rig.reply("D");
    QVERIFY(w.TxDOn->isHidden());
    rig.reply("C ");
    QVERIFY(!w.RxDOn->isHidden());
    rig.reply("12.34 mV\r");
    QVERIFY(w.RxDOn->isHidden());

    const Measurement& m = w.measurement();
    QCOMPARE(m.TimeText, QString("12:34:56"));
    // 12.34 mV is in the 40 mV range, so the full scale is 40, counted in the prefixed unit. The
    // display unit is the bare V, while the panel shows the prefix as well.
    QCOMPARE(m.FullScale, qint16(40));
    QCOMPARE(w.displayUnit(), QString("V"));
    QCOMPARE(w.AktWertLabel->text(), QString("12.34"));
    QCOMPARE(w.Panel2->text(), QString("mV"));
    QCOMPARE(w.FunkLabel->text(), QString("DC"));
    QVERIFY(w.pollingCycle().replyReceived());
}

void TestMainWindow::aReplyOfTwentyCharactersIsStored() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    rig.tickUntilRequest();
    // This piece is exactly 20 characters, as long as the queue asked of the port, and the CR
    // comes as the twenty-first. The reply must survive being read in two parts.
    rig.reply("DC 1.2345678901234 V");
    rig.reply("\r");
    QCOMPARE(w.AktWertLabel->text(), QString("1.2345678901234"));
    QVERIFY(w.sampleStore().read(0));
    QCOMPARE(w.sampleStore().read(0)->ReadingText, QString("1.2345678901234 V"));
    QVERIFY(w.pollingCycle().replyReceived());
}

namespace {

// The columns of a label that its blue text inks.
QPair<int, int> inkedColumns(QLabel* label) {
    const QImage image = label->grab().toImage();
    // The start values lie outside the image, so the first match replaces both. Without any match
    // the result is {width, -1}, with first greater than last.
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts only when it is clearly blue; the paler ones where a letter's edge
            // blends into a light background are left out.
            if (c.blue() > 160 && c.red() < 100 && c.green() < 100) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
        }
    return {first, last};
}

} // namespace

void TestMainWindow::wideValueAndUnitAreShownWhole_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("valuePixels");
    QTest::addColumn<int>("unitPixels");
    // 47 and 40 are the full pixel sizes of the value and unit labels. A 0 does not mean a size
    // but that the text must have been made smaller.
    QTest::newRow("a usual reading keeps its sizes") << "DC 1.234 V" << 47 << 40;
    QTest::newRow("mega-ohms") << "RES 1.234 MOhm" << 47 << 0;
    QTest::newRow("fifteen digits") << "DC 1.2345678901234 V" << 0 << 40;
    QTest::newRow("kilo-ohms overload") << "RES OL kOhm" << 47 << 0;
}

// A text wider than its centred label lost both ends; it is shown smaller, whole, and a usual
// reading afterwards is shown at full size again.
void TestMainWindow::wideValueAndUnitAreShownWhole() {
    QFETCH(QString, reply);
    QFETCH(int, valuePixels);
    QFETCH(int, unitPixels);
    MainWindowRig rig;
    TMainWindow& w = rig.start();
    w.show();
    // Given directly to the window, so neither a port nor a closing CR is needed.
    w.handOverReply(reply.toLatin1());
    for (QLabel* label : {w.AktWertLabel, w.Panel2}) {
        const QPair<int, int> ink = inkedColumns(label);
        // Text that is cut off would put ink into the first or last column, so both must stay
        // free.
        QVERIFY2(ink.first > 0 && ink.second < label->width() - 1,
                 qPrintable(QStringLiteral("%1 inks columns %2 to %3 of %4")
                                .arg(label->text())
                                .arg(ink.first)
                                .arg(ink.second)
                                .arg(label->width())));
    }
    const auto sizeIs = [](ui::FittedLabel* label, int pixels) {
        // For 0 the size must be below 40, which is smaller than the full size of either label.
        return pixels ? label->shownPixelSize() == pixels : label->shownPixelSize() < 40;
    };
    QVERIFY(sizeIs(w.AktWertLabel, valuePixels));
    QVERIFY(sizeIs(w.Panel2, unitPixels));

    w.handOverReply("DC 1.234 V");
    QCOMPARE(w.AktWertLabel->shownPixelSize(), 47);
    QCOMPARE(w.Panel2->shownPixelSize(), 40);
}

void TestMainWindow::silentMeterBeepsAndShowsTheCrossedCable() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    rig.tickUntilRequest();
    // The first request stays unanswered. After 81 ticks of 50 ms, about four seconds, the window
    // gives up on it and sends the next one, with one beep.
    QVERIFY(rig.tickUntilRequest(81));
    QCOMPARE(rig.beeper.beeps, 1);
    QVERIFY(!w.PanelNotAck->isHidden());
    QVERIFY(w.PanelCom->isHidden());
    // A reply to the later request is enough to end the silent state and swap the two cable
    // pictures back.
    rig.reply("DC 1.234 V\r");
    QVERIFY(w.PanelNotAck->isHidden());
    QVERIFY(!w.PanelCom->isHidden());
}

void TestMainWindow::lampsAndInfoBoxShowTheLinksHealth() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    w.show();
    rig.reading("DC 1.234 V");
    QVERIFY(rig.tickUntilRequest());
    // Three requests have gone out by now: one answered by the reading, one timed out and the one
    // just sent. The figures expected in the tooltip follow from this.
    QVERIFY(rig.tickUntilRequest(81)); // the second request timed out

    // Asked over a lamp, which has no tooltip of its own: the panel answers, with today's figures.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w.TxDOff->mapToGlobal(QPoint(2, 2)));
    // Qt passes a tooltip event that a widget does not handle on to its parent, which is how the
    // panel comes to answer for the lamp.
    QApplication::sendEvent(w.TxDOff, &help);
    QVERIFY(QToolTip::isVisible());
    const QString tip = QToolTip::text();
    QVERIFY2(tip.contains("The meter is silent.") && tip.contains("requests sent: 3") &&
                 tip.contains("replies handed over: 1") && tip.contains("replies timed out: 1") &&
                 tip.contains("went silent: 1"),
             qPrintable(tip));
    QToolTip::hideText();

    w.About_MClick();
    QCOMPARE(rig.info.LinkFigures->text(), linkHealthText(w.pollingCycle().health()));
    // This answers the third request, so the link counts as having come back. About is chosen
    // again so that the box takes the new figures.
    rig.reply("DC 1.234 V\r");
    w.About_MClick();
    QVERIFY(rig.info.LinkFigures->text().contains("came back: 1"));
}

void TestMainWindow::transOffAndOn() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    // The button and the two menu items show one state, so a change through any of them has to
    // update the others; the stop is made with the button and the start with the menu.
    w.TransButton->click();
    QVERIFY(w.StopTrans_M->isChecked());
    QVERIFY(!w.StartTrans_M->isChecked());
    QVERIFY(w.TransButton->isChecked());
    QVERIFY(w.AktWertLabel->isHidden());
    QVERIFY(!w.BitmapTrans->isHidden());
    QVERIFY(!w.TimerSample->isActive());

    // One hour in milliseconds, far more than the sample time, so a single tick after the start is
    // enough to send.
    rig.clock.advance(3600 * 1000);
    w.StartTrans_M->trigger();
    QVERIFY(w.StartTrans_M->isChecked());
    QVERIFY(!w.StopTrans_M->isChecked());
    QVERIFY(!w.TransButton->isChecked());
    QVERIFY(!w.AktWertLabel->isHidden());
    QVERIFY(w.TimerSample->isActive());
    // The last tick was before the stop, so the request is long overdue.
    rig.tick();
    QCOMPARE(rig.serial.written(), QByteArray("M"));
}

void TestMainWindow::transOffAndOnBetweenReadings() {
    // The timer sleeps between readings; a stop then counts from the last tick before it, as
    // when every tick woke, and the request after a long stop is overdue at once.
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    rig.reading("DC 1.234 V");
    rig.tick();
    // Nothing is due before the next request, so the timer sleeps for more than one tick of 50 ms.
    QVERIFY(w.TimerSample->interval() > 50);
    // 120 ms is two whole ticks and a part of a third, all within the sleep, so the stop happens
    // at a moment when the timer has not fired.
    rig.clock.advance(120);
    w.StopTrans_M->trigger();
    rig.clock.advance(3600 * 1000);
    w.StartTrans_M->trigger();
    // Starting again goes back to a single tick, so the overdue request is not held up by the old,
    // longer sleep.
    QCOMPARE(w.TimerSample->interval(), 50);
    const QByteArray sent = rig.serial.written();
    rig.tick();
    QCOMPARE(rig.serial.written(), sent + "M");
}

void TestMainWindow::timerWakesOnlyForTicksWithWork() {
    // After a request, at the timeout; after the reply, at the next request; with no port, once
    // an hour until the Interface dialog opens one.
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    rig.tickUntilRequest();
    // 81 ticks make 4050 ms, the time a reply may take. Once it has arrived, 20 ticks make 1000
    // ms, the sample time of one second.
    QCOMPARE(w.TimerSample->interval(), 81 * 50);
    rig.reply("DC 1.234 V\r");
    QCOMPARE(w.TimerSample->interval(), 20 * 50);

    MainWindowRig noPort;
    TMainWindow& idle = noPort.start();
    noPort.tick();
    // With the largest number of ticks slept over, the timer fires on the one after them, hence
    // the + 1.
    QCOMPARE(idle.TimerSample->interval(), (TickPlan::MaxSleepingTicks + 1) * 50);
    noPort.dialogs.onNextDialog([](QDialog& d) {
        static_cast<TSetupWindow&>(d).Port2->setChecked(true);
        return int(QDialog::Accepted);
    });
    // Opening a port must cut the long sleep short, or the first request would wait for its end;
    // here it comes within ten ticks.
    idle.ComButtonClick();
    QVERIFY(idle.TimerSample->interval() <= 50);
    QVERIFY(noPort.tickUntilRequest(10));
}

void TestMainWindow::sampleTimeDialog() {
    MainWindowRig rig;
    TMainWindow& w = rig.start();
    rig.dialogs.onNextDialog([](QDialog& d) {
        auto& dialog = static_cast<TSampleTimeWindow&>(d);
        // The dialog must open with the current time. If it shows something else it is cancelled,
        // and the checks after the call fail.
        if (dialog.TimeEdit->text() != "1.0")
            return int(QDialog::Rejected);
        dialog.TimeEdit->setText("1.5");
        return int(QDialog::Accepted);
    });
    w.TimeButtonClick();
    // The sample time is kept in steps of half a second, so 1.5 s gives 3. These are not the 50 ms
    // ticks of the timer.
    QCOMPARE(w.sampleTicks(), 3);
    QCOMPARE(w.TimePanel->text(), QString("1.5s"));

    rig.dialogs.onNextDialog([](QDialog& d) {
        static_cast<TSampleTimeWindow&>(d).TimeEdit->setText("9");
        return int(QDialog::Rejected);
    });
    w.TimeButtonClick();
    // The 9 was typed into a dialog that was then cancelled, so the time set before stays in
    // force.
    QCOMPARE(w.sampleTicks(), 3);
    QCOMPARE(w.TimePanel->text(), QString("1.5s"));
}

void TestMainWindow::comDialogOpensAndRemembersThePort() {
    MainWindowRig rig;
    TMainWindow& w = rig.start();
    rig.dialogs.onNextDialog([](QDialog& d) {
        auto& setup = static_cast<TSetupWindow&>(d);
        if (setup.checkedPort() != 0)
            return int(QDialog::Rejected); // nothing is preselected at the first use
        return int(QDialog::Accepted);
    });
    w.ComButtonClick();
    // Accepting without a choice leaves the port number at -1 and does not touch the device.
    QCOMPARE(w.portNumber(), -1);
    QVERIFY(rig.serial.calls().isEmpty());

    rig.dialogs.onNextDialog([](QDialog& d) {
        static_cast<TSetupWindow&>(d).Port4->setChecked(true);
        return int(QDialog::Accepted);
    });
    w.ComButtonClick();
    QVERIFY(w.serComm().Opened());
    QCOMPARE(w.ComPanel->text(), QString("COM4"));
    QCOMPARE(rig.ini(), QByteArray("[DEFAULT]\nComPort=4\n"));

    // The same port again: no reopen, nothing written.
    rig.serial.clearCalls();
    // The added comment line lets the comparison below notice if the settings are written again.
    rig.writeIni("[DEFAULT]\nComPort=4\n; untouched\n");
    rig.dialogs.onNextDialog([](QDialog& d) {
        return static_cast<TSetupWindow&>(d).Port4->isChecked() ? int(QDialog::Accepted)
                                                                : int(QDialog::Rejected);
    });
    w.ComButtonClick();
    QVERIFY(rig.serial.calls().isEmpty());
    QCOMPARE(rig.ini(), QByteArray("[DEFAULT]\nComPort=4\n; untouched\n"));
}

void TestMainWindow::comDialogFailureKeepsTheSettings() {
    MainWindowRig rig("[DEFAULT]\nComPort=2\n");
    TMainWindow& w = rig.start();
    // Set after start(), which has already opened COM2, so that the next open, the one for COM3,
    // is the one that fails.
    rig.serial.scriptOpen(SerialDevice::AlreadyOpen);
    rig.dialogs.onNextDialog([](QDialog& d) {
        static_cast<TSetupWindow&>(d).Port3->setChecked(true);
        return int(QDialog::Accepted);
    });
    QVERIFY_THROWS_EXCEPTION(Exception, w.ComButtonClick());
    // The new number stays in the window after the failure, but the panel and the settings file
    // change only when the open succeeds, so the next start uses COM2 again.
    QCOMPARE(w.portNumber(), 3);
    QVERIFY(!w.serComm().Opened());
    QCOMPARE(w.ComPanel->text(), QString("COM2"));
    QCOMPARE(rig.ini(), QByteArray("[DEFAULT]\nComPort=2\n"));
}

void TestMainWindow::tempDialogWritesTheUnit() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    rig.dialogs.onNextDialog([](QDialog& d) {
        auto& temp = static_cast<TTempWindow&>(d);
        if (!temp.TempCelsius->isChecked())
            return int(QDialog::Rejected);
        temp.TempFarad->setChecked(true);
        return int(QDialog::Accepted);
    });
    w.Temp_MClick();
    QVERIFY(!w.celsius());
    // The new key is added to the section and the port's line is kept. The window switches at
    // once, so the next reading is already converted.
    QCOMPARE(rig.ini(), QByteArray("[DEFAULT]\nComPort=1\nCelsius=0\n"));
    rig.reading("TEMP 25.0 ^C");
    QCOMPARE(w.AktWertLabel->text(), QString(" 77.0"));
}

void TestMainWindow::helpAndClose() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    w.Help_M->trigger();
    QCOMPARE(rig.help.calls, QStringList{"contents TORVIK.html"});
    // The program carries its help, for a folder without the help file.
    Q_INIT_RESOURCE(resources);
    QCOMPARE(BrowserHelpEngine::locate("TORVIK.html"), QString(":/help/TORVIK.html"));
    // The spy must exist before the click, since it counts only signals sent after its creation.
    QSignalSpy closed(&w, &TMainWindow::closed);
    w.ExitButton->click();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w.serComm().Opened());
    QCOMPARE(rig.help.calls.last(), QString("quit TORVIK.html"));
}

void TestMainWindow::displayCommandsShowAndRaise() {
    MainWindowRig rig;
    TMainWindow& w = rig.start();
    QWidget digital, analog, list, graph;
    int listUpdates = 0, graphUpdates = 0, digitalUpdates = 0;
    ReadingViews views;
    // A view is a window with a function that refreshes it; the analog one is given no function
    // and is never shown here.
    views.digital = {&digital, [&] { ++digitalUpdates; }};
    views.analog = {&analog, {}};
    views.list = {&list, [&] { ++listUpdates; }};
    views.graph = {&graph, [&] { ++graphUpdates; }};
    w.setViews(views);

    w.Digital_M->trigger();
    w.ListButton->click();
    QVERIFY(digital.isVisible() && list.isVisible());
    QVERIFY(!analog.isVisible() && !graph.isVisible());
    w.Digital_M->trigger(); // never hides
    QVERIFY(digital.isVisible());
    QCOMPARE(w.Digital_M->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(w.Graph_M->shortcut(), QKeySequence(Qt::Key_F5));

    // Hidden views are not refreshed, except the graph, which follows every reading.
    w.handOverReply("DC 1.234 V");
    // One reading gives one call, so showing a window does not refresh it by itself. The graph is
    // called although it is hidden.
    QCOMPARE(digitalUpdates, 1);
    QCOMPARE(listUpdates, 1);
    QCOMPARE(graphUpdates, 1);
    digital.hide();
    w.handOverReply("DC 1.234 V");
    QCOMPARE(digitalUpdates, 1);
    QCOMPARE(graphUpdates, 2);

    rig.dialogs.answerPrinterSetup(true);
    w.PrinterSetup_M->trigger();
    QCOMPARE(rig.dialogs.printerSetups(), 1);
    // Not while a printout runs: its pages are laid out for the printer as it is.
    w.setPrintJobRunning([] { return true; });
    w.PrinterSetup_M->trigger();
    // Still one setup: while a printout runs, the command gives a message instead of opening the
    // dialog.
    QCOMPARE(rig.dialogs.printerSetups(), 1);
    QCOMPARE(rig.dialogs.asked().size(), 1);
}

TORVIK_TEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
