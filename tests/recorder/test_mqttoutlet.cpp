/*
 * Opens an MqttOutlet on a fake publisher and checks what it hands over for publishing and which
 * lines it says to the user. Each test builds its own publisher, message collector and outlet,
 * then plays the broker's part through calls on the fake. The outlet is given the status function
 * itself, not a result, so the numbers set there come back in the health payload.
 */
#include "fakes/FakeMessagePublisher.h"
#include "recorder/MqttOutlet.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

class CollectedMessages : public Messages {
public:
    void say(const QString& line) override { lines << line; }
    QStringList lines;
};

} // namespace

// The broker outlet on a scripted publisher: what it publishes where, and what it tells the
// user about the broker, once each.
class TestMqttOutlet : public QObject {
    Q_OBJECT

private slots:
    void readingsAndHealthGoToTheirTopics();
    void theBrokerIsReportedOnceEach();
    void aSettingThatCannotWorkIsSaid();
};

namespace {

// The bound of 50 and the prefix come back in the expected texts, as "up to 50" and as the topics
// under lab/bench1, so they change together.
PublisherSettings settings() {
    PublisherSettings s;
    s.brokerUrl = "mqtt://broker";
    s.topicPrefix = "lab/bench1";
    s.queueBound = 50;
    return s;
}

// 7 and 8 differ from each other and from the publisher's counts 3, 12 and 2, so a number put
// under the wrong key fails the test.
RecorderStatus status() {
    RecorderStatus s;
    s.date = QDate(2026, 3, 14);
    s.timeText = "12:00:00";
    s.readings = 7;
    s.health.requestsSent = 8;
    return s;
}

} // namespace

void TestMqttOutlet::readingsAndHealthGoToTheirTopics() {
    FakeMessagePublisher publisher;
    CollectedMessages messages;
    MqttOutlet outlet(publisher, settings(), messages, status);
    QVERIFY(outlet.open());
    QCOMPARE(publisher.settings().topicPrefix, QString("lab/bench1"));

    Measurement m;
    m.FunctionCode = "DC";
    m.ValueText = "1.234";
    m.UnitText = "V";
    m.Value = 1.234;
    m.TimeText = "12:00:01";
    RecordedReading reading;
    reading.sequence = 1;
    reading.date = QDate(2026, 3, 14);
    // Only the address of m is stored, so m has to outlive the call to take.
    reading.measurement = &m;
    outlet.take(reading);
    // Set before the connection, because the health sent on connecting is expected to carry these
    // counts.
    publisher.setCounts(3, 12, 2);
    publisher.enter(MessagePublisher::State::Connected);

    QCOMPARE(publisher.messages().size(), 2);
    const auto& sent = publisher.messages()[0];
    QCOMPARE(sent.topic, QString("lab/bench1/reading"));
    QVERIFY(!sent.retained);
    // jsonLine ends its text with a newline; a message payload must not.
    QVERIFY(!sent.payload.endsWith('\n'));
    QCOMPARE(QJsonDocument::fromJson(sent.payload).object().value("seq").toInt(), 1);

    // On connecting: the health, retained, with the publisher's counts beside the link's.
    const auto& health = publisher.messages()[1];
    QCOMPARE(health.topic, QString("lab/bench1/health"));
    QVERIFY(health.retained);
    const QJsonObject object = QJsonDocument::fromJson(health.payload).object();
    QCOMPARE(object.value("status").toObject().value("readings").toInt(), 7);
    QCOMPARE(object.value("status").toObject().value("requests_sent").toInt(), 8);
    QCOMPARE(object.value("mqtt").toObject().value("queued").toInt(), 3);
    QCOMPARE(object.value("mqtt").toObject().value("sent").toInt(), 12);
    QCOMPARE(object.value("mqtt").toObject().value("dropped").toInt(), 2);

    QVERIFY(outlet.finish());
    QCOMPARE(publisher.stops(), 1);
    QCOMPARE(publisher.messages().last().topic, QString("lab/bench1/health"));
}

void TestMqttOutlet::theBrokerIsReportedOnceEach() {
    using State = MessagePublisher::State;
    FakeMessagePublisher publisher;
    CollectedMessages messages;
    MqttOutlet outlet(publisher, settings(), messages, status);
    int refused = 0;
    outlet.onRefused = [&] { ++refused; };
    QVERIFY(outlet.open());

    // Out of reach at the start and through later attempts: said once.
    publisher.enter(State::Waiting, "cannot reach the broker at mqtt://broker: refused");
    // The step through Connecting makes the second Waiting a new change of state, which still must
    // not bring a second line.
    publisher.enter(State::Connecting);
    publisher.enter(State::Waiting, "cannot reach the broker at mqtt://broker: refused");
    // The drop count rises from 1 to 9, yet only one line about dropping is expected.
    publisher.setCounts(50, 0, 1);
    publisher.setCounts(50, 0, 9);
    QCOMPARE(messages.lines.size(), 2);
    QVERIFY(messages.lines[0].startsWith("cannot reach the broker"));
    QVERIFY(messages.lines[0].contains("up to 50"));
    QVERIFY(messages.lines[1].contains("the oldest are dropped"));
    QVERIFY(messages.lines[1].contains("lab/bench1/health"));

    // Found, lost, found again: each said.
    publisher.enter(State::Connected);
    // The connection before it makes this loss news again, so it gets a line of its own.
    publisher.enter(State::Waiting, "lost the broker: connection lost");
    publisher.enter(State::Connected);
    QCOMPARE(messages.lines.mid(2),
             (QStringList{"mqtt://broker: connected",
                          "lost the broker: connection lost; readings wait for it (up to 50) and "
                          "it is tried again",
                          "mqtt://broker: connected"}));

    publisher.enter(State::Refused, "the broker refused the user name or password");
    QCOMPARE(refused, 1);
    QCOMPARE(messages.lines.last(),
             QString("mqtt://broker: the broker refused the user name or password"));
}

void TestMqttOutlet::aSettingThatCannotWorkIsSaid() {
    FakeMessagePublisher publisher;
    CollectedMessages messages;
    MqttOutlet outlet(publisher, settings(), messages, status);
    // The failure has to be scripted before open, which then returns false and passes the
    // publisher's text on without the broker's URL in front.
    publisher.failNextStart("/etc/creds: cannot read the credentials: no such file");
    QVERIFY(!outlet.open());
    QCOMPARE(messages.lines, QStringList{"/etc/creds: cannot read the credentials: no such file"});
}

TORVIK_TEST_MAIN(TestMqttOutlet)

#include "test_mqttoutlet.moc"
