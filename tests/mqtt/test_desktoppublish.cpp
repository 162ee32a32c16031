/*
 * Checks the desktop side of MQTT publishing by giving its windows a factory for the real
 * publisher and running a broker for each test. The first test tries the login through the dialog
 * and reads the result text. The second subscribes before it starts the main window, feeds in
 * meter replies, and looks at the payloads that come back from the broker. Publisher and windows
 * share the test's event loop, so results are awaited with the QTRY_ macros.
 */
#include "support/BrokerRig.h"
#include "support/MainWindowRig.h"

#include "acquisition/Publish.h"
#include "platform/mqtt/MosquittoPublisher.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

// TORVIK's own publishing, over the real publisher to a broker of the test's own: the Publish
// dialog's Test button and the live readings.
class TestDesktopPublish : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void testButtonAgainstTheBroker_data();
    void testButtonAgainstTheBroker();
    void liveReadingsReachTheBroker();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

namespace {

PublisherFactory realPublishers() {
    return [] { return std::make_unique<MosquittoPublisher>(); };
}

// Writes the user name and password lines, leaves the file readable and writable by its owner
// alone, and returns the path for direct use in the edit.
QString writeCredentials(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

} // namespace

// A skip here skips all the tests, so none of them has to look for the broker's tools again.
void TestDesktopPublish::initTestCase() {
    const QString missing = BrokerRig::missingTools(false);
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    dir_ = std::make_unique<QTemporaryDir>();
}

// `result` is only the beginning of the expected text; whatever follows it is free.
void TestDesktopPublish::testButtonAgainstTheBroker_data() {
    QTest::addColumn<QByteArray>("credentials");
    QTest::addColumn<QString>("result");
    QTest::newRow("right password") << QByteArray("lab\nsecret\n") << "Connected";
    QTest::newRow("wrong password") << QByteArray("lab\nguess\n") << "Refused";
}

void TestDesktopPublish::testButtonAgainstTheBroker() {
    QFETCH(QByteArray, credentials);
    QFETCH(QString, result);
    // A directory of its own for each data row keeps the broker's files and the login file apart.
    QTemporaryDir dir;
    BrokerRig broker(dir.path(), {true, false, false});
    QVERIFY(broker.addUser("lab", "secret"));
    QVERIFY2(broker.start(), qPrintable(broker.log()));

    TPublishWindow dialog;
    dialog.setServices(nullptr, realPublishers());
    dialog.showSettings(PublisherSettings{}, "torvik/test/ttyS0");
    dialog.BrokerEdit->setText(broker.url());
    dialog.CredentialsEdit->setText(writeCredentials(dir.filePath("login"), credentials));
    dialog.TestBtnClick();
    // The attempt ends in the event loop. The button being enabled again marks the end, and the
    // result is read only after that.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.TestBtn->isEnabled(), 15000);
    QVERIFY2(dialog.TestResult->text().startsWith(result), qPrintable(dialog.TestResult->text()));
}

void TestDesktopPublish::liveReadingsReachTheBroker() {
    BrokerRig broker(dir_->path(), {});
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    // Subscribed before the main window starts, so that the first messages are not missed.
    BrokerSubscriber subscriber(broker, "desk/#");
    QVERIFY(subscriber.waitUntilSubscribed());

    MainWindowRig rig("[DEFAULT]\nComPort=1\n[Publish]\nBroker=" + broker.url().toUtf8() +
                      "\nTopic=desk\n");
    TPublishWindow dialog;
    TMainWindow& w = rig.start();
    w.setPublishing(&dialog, realPublishers());
    QTRY_COMPARE_WITH_TIMEOUT(w.statusBar()->findChild<QLabel*>()->text(),
                              QString("MQTT: connected"), 10000);
    for (const char* reply : {"DC 1.234 V", "AC OL V", "OHM 1.2 kOhm"})
        rig.reading(reply);
    // The publisher runs on this test's event loop, which QTRY_ turns.
    QTRY_COMPARE_WITH_TIMEOUT(subscriber.payloads("desk/reading").size(), 3, 10000);
    const QList<QByteArray> readings = subscriber.payloads("desk/reading");
    // The numbers start at 1 and follow the order in which the replies were fed in.
    for (int i = 0; i < readings.size(); ++i)
        QCOMPARE(QJsonDocument::fromJson(readings[i]).object().value("seq").toInt(), i + 1);
    QCOMPARE(subscriber.payloads("desk/status"), QList<QByteArray>{"online"});
    QVERIFY(!subscriber.payloads("desk/health").isEmpty()); // on connecting
}

TORVIK_TEST_MAIN(TestDesktopPublish)
#include "test_desktoppublish.moc"
