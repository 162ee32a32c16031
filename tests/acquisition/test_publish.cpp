/*
 * Checks the window's publishing of readings to an MQTT broker, with fake publishers in place of
 * network connections. The rig gives the window a factory, and each publisher made there is noted
 * in a list before the window takes it over, so a test can change its state and read its messages.
 * Settings come in through the ini text or through a queued handler that fills in the dialog.
 * Results are read from the ini, the publishers, the status bar and the dialog's test button.
 */
#include "support/MainWindowRig.h"

#include "acquisition/Publish.h"
#include "fakes/FakeMessagePublisher.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QToolTip>

// Setup > Publish and the readings on their way to the broker, over a scripted publisher.
class TestPublish : public QObject {
    Q_OBJECT

private slots:
    void settingsAreWrittenAndReadBack();
    void offLeavesTheWindowAsItWas();
    void liveReadingsAndHealthArePublished();
    void panelShowsTheBrokersState();
    void testButtonSaysWhatTheBrokerAnswered_data();
    void testButtonSaysWhatTheBrokerAnswered();
};

namespace {

// A main window whose publishers the test reaches.
struct PublishRig : MainWindowRig {
    // The window gets this dialog's address, so the tests see the same widgets that the window
    // fills and reads.
    TPublishWindow publish;
    // Every one made, newest last; owned by the window, which deletes one it has stopped.
    QList<QPointer<FakeMessagePublisher>> publishers;
    // Runs on every publisher before the window gets it. To affect the one made at the start it
    // must be set before startPublishing().
    std::function<void(FakeMessagePublisher&)> prepare;

    using MainWindowRig::MainWindowRig;

    // Starts the window first and then hands it the dialog and the factory. With a broker in the
    // ini, a publisher exists when this returns; without one, the list is still empty.
    TMainWindow& startPublishing() {
        TMainWindow& w = start();
        // The factory keeps a pointer to this rig, so the rig must stay where it is for as long as
        // the window may make publishers.
        w.setPublishing(&publish, [this] {
            auto made = std::make_unique<FakeMessagePublisher>();
            // Noted while the unique_ptr still holds it, since ownership leaves with the return.
            // The QPointer turns null on deletion but keeps its place, so the list's size goes on
            // counting all that were made.
            publishers.append(made.get());
            if (prepare)
                prepare(*made);
            return made;
        });
        return w;
    }
    // Needs a list that is not empty and a last publisher that still exists; after one has been
    // stopped and deleted, look at the QPointer instead.
    FakeMessagePublisher& newest() { return *publishers.last(); }
};

const QByteArray PublishingIni = "[DEFAULT]\nComPort=1\n[Publish]\nBroker=mqtt://broker.lab\n"
                                 "Topic=lab/bench1\nQoS=0\n";

// A payload that is not a JSON object gives an empty object. Missing numbers then read as 0 and a
// missing key is not null, so the checks below fail instead of passing by accident.
QJsonObject json(const QByteArray& payload) {
    return QJsonDocument::fromJson(payload).object();
}

} // namespace

// Follows the settings round: typed into the dialog, written to the ini, read by a second window,
// cancelled, and at last switched off.
void TestPublish::settingsAreWrittenAndReadBack() {
    PublishRig rig("[DEFAULT]\r\nComPort=1\r\nCelsius=0\r\n");
    TMainWindow& w = rig.startPublishing();
    QVERIFY(rig.publishers.isEmpty()); // off until set

    rig.dialogs.onNextDialog([](QDialog& d) {
        auto& p = static_cast<TPublishWindow&>(d);
        // The blanks around the address are there to be trimmed: neither the ini nor the
        // publisher's settings may have them.
        p.BrokerEdit->setText(" mqtts://broker.lab:8884 ");
        p.TopicEdit->setText("lab/bench1");
        p.QosBox->setCurrentIndex(0);
        p.CaFileEdit->setText("/etc/lab/ca.pem");
        p.CredentialsEdit->setText("/home/u/.config/torvik/broker");
        return int(QDialog::Accepted);
    });
    w.Publish_MClick();
    // Compares the whole file, since the older entries and the CR LF line ends must survive and
    // the new section must follow after one blank line.
    QCOMPARE(rig.ini(), QByteArray("[DEFAULT]\r\nComPort=1\r\nCelsius=0\r\n\r\n[Publish]\r\n"
                                   "Broker=mqtts://broker.lab:8884\r\nTopic=lab/bench1\r\nQoS=0\r\n"
                                   "CAFile=/etc/lab/ca.pem\r\n"
                                   "Credentials=/home/u/.config/torvik/broker\r\n"));
    QCOMPARE(rig.publishers.size(), 1);
    const PublisherSettings& s = rig.newest().settings();
    QCOMPARE(s.brokerUrl, QString("mqtts://broker.lab:8884"));
    QCOMPARE(s.qos, 0);
    QVERIFY(s.announceStatus);

    // The next start publishes as set, and the dialog shows it; Cancel changes nothing.
    PublishRig again(rig.ini());
    // This rig starts from the text the first one wrote, so the reading is tested against real
    // output and not against a copy typed in here.
    again.startPublishing();
    QCOMPARE(again.publishers.size(), 1);
    QCOMPARE(again.newest().settings().caFile, QString("/etc/lab/ca.pem"));
    again.dialogs.onNextDialog([](QDialog& d) {
        auto& p = static_cast<TPublishWindow&>(d);
        // QCOMPARE leaves its function with a bare return, which does not compile in a lambda that
        // returns int; the inner lambda returns nothing.
        [&] {
            QCOMPARE(p.BrokerEdit->text(), QString("mqtts://broker.lab:8884"));
            QCOMPARE(p.QosBox->currentIndex(), 0);
            QCOMPARE(p.CredentialsEdit->text(), QString("/home/u/.config/torvik/broker"));
        }();
        // A change made just before Cancel, which the unchanged ini and the publisher still
        // running show to be dropped.
        p.BrokerEdit->clear();
        return int(QDialog::Rejected);
    });
    again.window->Publish_MClick();
    QCOMPARE(again.ini(), rig.ini());
    QCOMPARE(again.newest().stops(), 0);

    // An empty broker turns publishing off: the publisher stopped and gone.
    again.dialogs.onNextDialog([](QDialog& d) {
        static_cast<TPublishWindow&>(d).BrokerEdit->clear();
        return int(QDialog::Accepted);
    });
    again.window->Publish_MClick();
    // Still one: switching off makes no new publisher, and the old one's entry has turned null.
    // The key stays in the ini with an empty value.
    QCOMPARE(again.publishers.size(), 1);
    QVERIFY(again.publishers.last().isNull());
    QVERIFY(again.ini().contains("Broker=\r\n"));
}

// Compares with a window that was given no publishing at all. Both are shown before their sizes
// are compared, so a status bar taking up room would be noticed.
void TestPublish::offLeavesTheWindowAsItWas() {
    MainWindowRig plain("[DEFAULT]\nComPort=1\n");
    plain.start().show();
    PublishRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.startPublishing();
    w.show();
    QCOMPARE(w.size(), plain.window->size());
    rig.reading("DC 1.234 V");
    QVERIFY(rig.publishers.isEmpty());
}

// Sends three readings, checks their messages, then drops those and checks one health message by
// itself.
void TestPublish::liveReadingsAndHealthArePublished() {
    PublishRig rig(PublishingIni);
    TMainWindow& w = rig.startPublishing();
    FakeMessagePublisher& broker = rig.newest();
    QCOMPARE(broker.settings().topicPrefix, QString("lab/bench1"));
    rig.clock.setTimeOfDay(QTime(12, 0, 1));
    rig.reading("DC 1.234 V");
    rig.reading("OHM 12.5 kOhm");
    rig.reading("DC OL V");

    QCOMPARE(broker.messages().size(), 3);
    // Two values for three readings: 12.5 kOhm goes out in the base unit as 12500, and the
    // overload has no number, so the loop expects null for it.
    const QList<double> values{1.234, 12500};
    for (int i = 0; i < 3; ++i) {
        const FakeMessagePublisher::Message& m = broker.messages()[i];
        QCOMPARE(m.topic, QString("lab/bench1/reading"));
        QVERIFY(!m.retained);
        const QJsonObject reading = json(m.payload);
        QCOMPARE(reading["seq"].toInt(), i + 1);
        // The last digit of the seconds is left open, so any time from 12:00:00 to 12:00:09
        // passes.
        QVERIFY2(reading["time"].toString().startsWith(rig.clock.today().toString(Qt::ISODate) +
                                                       "T12:00:0"),
                 m.payload.constData());
        if (i < 2)
            QCOMPARE(reading["value"].toDouble(), values[i]);
        else
            QVERIFY(reading["value"].isNull());
    }

    // Cleared so that the health message asked for below is the only one in the list.
    broker.clearMessages();
    QVERIFY(rig.tickUntilRequest(100));
    QVERIFY(rig.tickUntilRequest(81)); // the meter went silent
    // The arguments come back below as queued 4, sent 10 and dropped 2; three different numbers
    // show up any mix-up of the fields.
    broker.setCounts(4, 10, 2);
    w.publishing().publishHealth();
    QCOMPARE(broker.messages().size(), 1);
    const FakeMessagePublisher::Message& m = broker.messages().first();
    QCOMPARE(m.topic, QString("lab/bench1/health"));
    // Retained, unlike the readings: a broker hands a retained message to those who subscribe
    // later, so they learn the state at once.
    QVERIFY(m.retained);
    // As torvik-record publishes it.
    const QJsonObject health = json(m.payload)["status"].toObject();
    // The overload counts as a reading too, which makes three.
    QCOMPARE(health["readings"].toInt(), 3);
    QCOMPARE(health["replies_handed_over"].toInt(), 3);
    QCOMPARE(health["went_silent"].toInt(), 1);
    QCOMPARE(health["silent"].toBool(), true);
    const QJsonObject counts = json(m.payload)["mqtt"].toObject();
    QCOMPARE(counts["queued"].toInt(), 4);
    QCOMPARE(counts["sent"].toInt(), 10);
    QCOMPARE(counts["dropped"].toInt(), 2);
}

// The panel's text must follow each change of state at once, as no event loop runs between the
// change and the check.
void TestPublish::panelShowsTheBrokersState() {
    PublishRig rig(PublishingIni);
    TMainWindow& w = rig.startPublishing();
    w.show();
    QVERIFY(w.statusBar()->isVisible());
    auto* panel = w.statusBar()->findChild<QLabel*>();
    QVERIFY(panel);
    QCOMPARE(panel->text(), QString("MQTT: connecting"));
    FakeMessagePublisher& broker = rig.newest();
    broker.enter(MessagePublisher::State::Connected);
    QCOMPARE(panel->text(), QString("MQTT: connected"));
    broker.setCounts(7, 100, 3);
    broker.enter(MessagePublisher::State::Waiting, "connection refused");

    // Sends the tooltip event by hand instead of waiting for the mouse to rest. The counts were
    // set before the change of state, so the tip has to show them along with the reason.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), panel->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(panel, &help);
    const QString tip = QToolTip::text();
    QVERIFY2(tip.contains("Broker: mqtt://broker.lab") && tip.contains("away, trying again") &&
                 tip.contains("connection refused") && tip.contains("Queued: 7") &&
                 tip.contains("Dropped: 3"),
             qPrintable(tip));
    QToolTip::hideText();

    // Settings that cannot work: said in the panel, nothing published.
    PublishRig wrong("[Publish]\nBroker=http://broker.lab\n");
    // Makes start() fail for the window's own publisher. The window must still come up and say so
    // in the panel.
    wrong.prepare = [](FakeMessagePublisher& p) { p.failNextStart("not a broker address"); };
    TMainWindow& v = wrong.startPublishing();
    QCOMPARE(v.statusBar()->findChild<QLabel*>()->text(), QString("MQTT: settings wrong"));
}

// The answer is a plain int so that -1, which is no state of a publisher, can stand for a start
// that fails.
void TestPublish::testButtonSaysWhatTheBrokerAnswered_data() {
    QTest::addColumn<int>("answer"); // -1: start() fails
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("connected") << int(MessagePublisher::State::Connected) << QString()
                               << "Connected: the broker takes the readings.";
    QTest::newRow("refused") << int(MessagePublisher::State::Refused) << "not authorised"
                             << "Refused: not authorised";
    QTest::newRow("away") << int(MessagePublisher::State::Waiting) << "connection refused"
                          << "Cannot reach the broker: connection refused";
    QTest::newRow("bad settings") << -1 << "cannot read /x/ca.pem"
                                  << "cannot read /x/ca.pem";
}

void TestPublish::testButtonSaysWhatTheBrokerAnswered() {
    QFETCH(int, answer);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    PublishRig rig(PublishingIni);
    // This also makes the window's own publisher fail, which does no harm here: only the count of
    // publishers is taken from it.
    if (answer < 0)
        rig.prepare = [text](FakeMessagePublisher& p) { p.failNextStart(text); };
    rig.startPublishing();
    const int running = rig.publishers.size();
    TPublishWindow& d = rig.publish;
    // Empty settings with a suggested topic: the topic is left alone below, so the tester's prefix
    // has to be the suggestion.
    d.showSettings(PublisherSettings{}, "torvik/host/ttyUSB0");
    d.BrokerEdit->setText("mqtt://broker.lab");
    d.TestBtnClick();
    QCOMPARE(rig.publishers.size(), running + 1);
    FakeMessagePublisher& tester = rig.newest();
    // A test speaks for nobody: no status of its own, no client name of a running one.
    QCOMPARE(tester.settings().topicPrefix, QString("torvik/host/ttyUSB0"));
    QVERIFY(!tester.settings().announceStatus);
    // After a failed start there is no waiting phase, and the result must be there already when
    // the click returns.
    if (answer >= 0) {
        QCOMPARE(d.TestResult->text(), QString("Connecting ..."));
        QVERIFY(!d.TestBtn->isEnabled());
        tester.enter(MessagePublisher::State(answer), text);
    }
    QCOMPARE(d.TestResult->text(), shown);
    QVERIFY(d.TestBtn->isEnabled());
    // Each outcome, the failed start included, ends with one stop, so a tester does not stay
    // connected beside the running publisher.
    QCOMPARE(tester.stops(), 1);
}

TORVIK_TEST_MAIN(TestPublish)
#include "test_publish.moc"
