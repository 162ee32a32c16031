#include "support/RecordProcess.h"

#include "support/BrokerRig.h"
#include "support/TestMain.h"
#include "tools/SimulatorProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <set>

// torvik-record against the meter simulator, publishing to a mosquitto of the test's own.
class TestMqttRecord : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyReadingArrivesOnceInOrder();
    void theLastWillSaysOfflineAfterAKill();
    void aBrokerRestartLosesNothing();
    void pastTheQueueTheOldestAreDroppedAndCounted();
    void credentialsOverTls_data();
    void credentialsOverTls();

private:
    bool startMeter();
    QString path(const QString& name) const { return dir_->filePath(name); }
    QStringList recordTo(const QString& url, const QString& prefix) const {
        return {"--port", link_, "--sample-time", "0",   "--format", "jsonl",
                "--mqtt", url,   "--mqtt-topic",  prefix};
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<SimulatorProcess> meter_;
    QString link_;
};

namespace {

qint64 sequenceOf(const QByteArray& json) {
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    return object.value("seq").toInteger(-1);
}

QList<qint64> sequences(const QList<QByteArray>& payloads) {
    QList<qint64> found;
    for (const QByteArray& payload : payloads)
        found << sequenceOf(payload);
    return found;
}

QList<qint64> range(qint64 first, qint64 last) {
    QList<qint64> all;
    for (qint64 n = first; n <= last; ++n)
        all << n;
    return all;
}

// The readings on the recorder's standard output: the last sequence number there.
qint64 lastOnStdout(const RecordProcess& recorder) {
    const QList<QByteArray> lines = recorder.outLines();
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const qint64 seq = sequenceOf(lines[i]);
        if (seq > 0)
            return seq;
    }
    return 0;
}

} // namespace

void TestMqttRecord::init() {
    const QString missing = BrokerRig::missingTools(true);
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing + " is not installed (scripts/deps installs it)"));
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    link_ = path("meter");
}

void TestMqttRecord::cleanup() {
    meter_.reset();
    dir_.reset();
}

bool TestMqttRecord::startMeter() {
    meter_ = std::make_unique<SimulatorProcess>(QStringList{
        "--script", writeScript(path("replies.txt"), {"DC 1.234 V", "AC OL V", "RES 1.2 kohm"}),
        "--link", link_});
    return meter_->start();
}

// Each reading as its JSON line; the status online while it runs and offline after a clean end;
// the health retained with the publisher's counts.
void TestMqttRecord::everyReadingArrivesOnceInOrder() {
    BrokerRig broker(dir_->path(), {});
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    BrokerSubscriber subscriber(broker, "bench/#");
    QVERIFY(subscriber.waitUntilSubscribed());
    QVERIFY(startMeter());

    RecordProcess recorder(recordTo(broker.url(), "bench") + QStringList{"--samples", "12"});
    QVERIFY(recorder.start());
    QVERIFY(subscriber.waitFor(
        [&] { return subscriber.payloads("bench/status") == QList<QByteArray>{"online"}; }));
    QVERIFY(recorder.finish());
    QCOMPARE(recorder.exitCode(), 0);
    QVERIFY(subscriber.waitFor([&] { return subscriber.payloads("bench/status").size() == 2; }));
    QCOMPARE(subscriber.payloads("bench/status"), (QList<QByteArray>{"online", "offline"}));

    const QList<QByteArray> readings = subscriber.payloads("bench/reading");
    QCOMPARE(sequences(readings), range(1, 12));
    // The very line of standard output.
    QCOMPARE(readings, recorder.outLines());

    const QList<QByteArray> health = subscriber.payloads("bench/health");
    QVERIFY(!health.isEmpty());
    const QJsonObject last = QJsonDocument::fromJson(health.last()).object();
    QCOMPARE(last.value("status").toObject().value("readings").toInteger(), 12);
    QCOMPARE(last.value("mqtt").toObject().value("dropped").toInteger(), 0);
    QVERIFY(last.value("mqtt").toObject().value("sent").toInteger() >= 12);
}

// Killed without a word, the recorder leaves the broker to say offline, retained.
void TestMqttRecord::theLastWillSaysOfflineAfterAKill() {
    BrokerRig broker(dir_->path(), {});
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    BrokerSubscriber subscriber(broker, "will/status");
    QVERIFY(subscriber.waitUntilSubscribed());
    QVERIFY(startMeter());

    RecordProcess recorder(recordTo(broker.url(), "will") + QStringList{"--mqtt-keepalive", "5"});
    QVERIFY(recorder.start());
    QVERIFY(subscriber.waitFor(
        [&] { return subscriber.payloads("will/status") == QList<QByteArray>{"online"}; }));
    recorder.signal(SIGKILL);
    // One and a half keepalives.
    QVERIFY(
        subscriber.waitFor([&] { return subscriber.payloads("will/status").size() == 2; }, 15000));
    QCOMPARE(subscriber.payloads("will/status").last(), QByteArray("offline"));
    // Retained: a newcomer is told too.
    BrokerSubscriber late(broker, "will/status");
    QVERIFY(late.waitFor([&] { return !late.payloads("will/status").isEmpty(); }));
    QCOMPARE(late.payloads("will/status"), QList<QByteArray>{"offline"});
}

// The broker goes away for a while and comes back on its port: the readings of the meantime
// waited and arrive, none missing. (The broker keeps the subscriber's session across the
// restart, so that what the recorder sends before the subscriber is back reaches it too.)
void TestMqttRecord::aBrokerRestartLosesNothing() {
    BrokerRig broker(dir_->path(), {false, false, true});
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    BrokerSubscriber subscriber(broker, "restart/reading", "restart-test");
    QVERIFY(subscriber.waitUntilSubscribed());
    QVERIFY(startMeter());

    RecordProcess recorder(recordTo(broker.url(), "restart"));
    QVERIFY(recorder.start());
    QVERIFY(subscriber.waitFor([&] { return subscriber.payloads("restart/reading").size() >= 5; }));
    broker.stop();
    QVERIFY(recorder.waitForError("lost the broker"));
    const qint64 atStop = lastOnStdout(recorder);
    QVERIFY(recorder.waitFor([&] { return lastOnStdout(recorder) >= atStop + 15; }));
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    QVERIFY(recorder.waitForError("connected"));
    const qint64 later = lastOnStdout(recorder) + 5;
    QVERIFY(subscriber.waitFor(
        [&] { return sequences(subscriber.payloads("restart/reading")).contains(later); }));
    recorder.signal(SIGTERM);
    QVERIFY(recorder.finish());
    QCOMPARE(recorder.exitCode(), 0);

    // QoS 1 is at least once: a reading whose acknowledgement the restart took comes twice.
    const qint64 last = lastOnStdout(recorder);
    QVERIFY(subscriber.waitFor(
        [&] { return sequences(subscriber.payloads("restart/reading")).contains(last); }));
    const QList<qint64> got = sequences(subscriber.payloads("restart/reading"));
    const std::set<qint64> distinct(got.begin(), got.end());
    QCOMPARE(QList<qint64>(distinct.begin(), distinct.end()), range(1, last));
    QVERIFY2(got.size() - qsizetype(distinct.size()) <= 100, "more duplicates than were in flight");
    QCOMPARE(recorder.errorText().count("lost the broker"), 1);
}

// With the broker away from the start and room for five, the oldest readings give way; the
// drops are said once and counted in the health message once the broker is there.
void TestMqttRecord::pastTheQueueTheOldestAreDroppedAndCounted() {
    BrokerRig broker(dir_->path(), {});
    QVERIFY(startMeter());
    RecordProcess recorder(recordTo(broker.url(), "tiny") + QStringList{"--mqtt-queue", "5"});
    QVERIFY(recorder.start());
    QVERIFY(recorder.waitForError("cannot reach the broker"));
    QVERIFY(recorder.waitFor([&] { return lastOnStdout(recorder) >= 12; }));
    QVERIFY(recorder.errorText().contains("the oldest are dropped"));

    QVERIFY2(broker.start(), qPrintable(broker.log()));
    BrokerSubscriber subscriber(broker, "tiny/#");
    QVERIFY(subscriber.waitUntilSubscribed());
    QVERIFY(recorder.waitForError("connected", 40000));
    QVERIFY(subscriber.waitFor([&] { return !subscriber.payloads("tiny/health").isEmpty(); }));
    recorder.signal(SIGTERM);
    QVERIFY(recorder.finish());

    // The health retained from the connection: what was dropped before it.
    const QJsonObject health =
        QJsonDocument::fromJson(subscriber.payloads("tiny/health").first()).object();
    const qint64 dropped = health.value("mqtt").toObject().value("dropped").toInteger(-1);
    QVERIFY(dropped >= 7);
    // What the subscriber got comes after the dropped ones (all of it, unless the recorder was
    // back before the subscription), and from there on none is missing.
    const QList<qint64> got = sequences(subscriber.payloads("tiny/reading"));
    QVERIFY(!got.isEmpty());
    QVERIFY(got.first() > dropped);
    QCOMPARE(got, range(got.first(), got.last()));
    QCOMPARE(recorder.errorText().count("the oldest are dropped"), 1);
    QCOMPARE(recorder.errorText().count("cannot reach the broker"), 1);
    QVERIFY2(recorder.errorText().contains(broker.url() + ": ") &&
                 recorder.errorText().contains(" readings dropped"),
             recorder.err.constData());
}

void TestMqttRecord::credentialsOverTls_data() {
    QTest::addColumn<QByteArray>("file");        // empty: none
    QTest::addColumn<QByteArray>("environment"); // user:password, empty: none
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("file, lines") << QByteArray("meter\nsecret w\n") << QByteArray() << 0
                                 << QString();
    QTest::newRow("environment") << QByteArray() << QByteArray("meter:secret w") << 0 << QString();
    QTest::newRow("wrong password") << QByteArray("user=meter\npassword=guess\n") << QByteArray()
                                    << 5 << QString("the broker refused");
    QTest::newRow("none") << QByteArray() << QByteArray() << 5 << QString("the broker refused");
}

// Over TLS with the test's CA: the right password records, a wrong one or none ends the run at
// once with its own exit code and one line why.
void TestMqttRecord::credentialsOverTls() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, environment);
    BrokerRig broker(dir_->path(), {true, true, false});
    QVERIFY(broker.addUser("meter", "secret w"));
    QVERIFY2(broker.start(), qPrintable(broker.log()));
    BrokerSubscriber subscriber(broker, "tls/reading", {}, {"meter", "secret w"});
    QVERIFY(subscriber.waitUntilSubscribed());
    QVERIFY(startMeter());

    QStringList arguments = recordTo(broker.tlsUrl(), "tls") +
                            QStringList{"--mqtt-ca", broker.caFile(), "--samples", "3"};
    if (!file.isEmpty()) {
        QFile credentials(path("credentials"));
        QVERIFY(credentials.open(QIODevice::WriteOnly));
        credentials.write(file);
        credentials.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        arguments << "--mqtt-credentials" << credentials.fileName();
    }
    RecordProcess recorder(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TORVIK_MQTT_USERNAME");
    env.remove("TORVIK_MQTT_PASSWORD");
    if (!environment.isEmpty()) {
        env.insert("TORVIK_MQTT_USERNAME", environment.split(':').first());
        env.insert("TORVIK_MQTT_PASSWORD", environment.split(':').last());
    }
    recorder.process.setProcessEnvironment(env);
    QVERIFY(recorder.run(15000));
    QTEST(recorder.exitCode(), "code");
    QFETCH(QString, message);
    if (message.isEmpty()) {
        QVERIFY(subscriber.waitFor([&] { return subscriber.payloads("tls/reading").size() == 3; }));
        QCOMPARE(sequences(subscriber.payloads("tls/reading")), range(1, 3));
    } else {
        QVERIFY2(recorder.errorText().contains(broker.tlsUrl() + ": " + message),
                 recorder.err.constData());
        QVERIFY(!recorder.errorText().contains("secret"));
    }
}

TORVIK_TEST_MAIN(TestMqttRecord)

#include "test_mqttrecord.moc"
