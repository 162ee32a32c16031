/*
 * Checks that a broker URL is split into TLS flag, host and port, and that a user name and
 * password are taken from a file or from two environment variables. The URL and file tests run
 * once per row of the _data method with the matching name. A marker in the row picks the branch:
 * port 0 or an empty user means the input must be refused and the message is checked instead of
 * the values. The environment test changes variables of the whole process, so it unsets them as it
 * goes.
 */
#include "platform/BrokerAddress.h"
#include "platform/BrokerCredentials.h"
#include "support/TestMain.h"

#include <QTemporaryDir>

#include <sys/stat.h>

// The broker's address and credentials as the user gives them.
class TestBrokerSettings : public QObject {
    Q_OBJECT

private slots:
    void addresses_data();
    void addresses();
    void credentialsFiles_data();
    void credentialsFiles();
    void credentialsFromTheEnvironment();
};

void TestBrokerSettings::addresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");    // 0: refused
    QTest::addColumn<QString>("why"); // part of the message
    QTest::newRow("plain default port")
        << "mqtt://broker.lab" << false << "broker.lab" << 1883 << "";
    // A lone trailing slash is accepted as no path, while "/topic" further down is refused. The
    // default port follows the scheme: 1883 for mqtt, 8883 for mqtts.
    QTest::newRow("tls default port")
        << "mqtts://broker.lab/" << true << "broker.lab" << 8883 << "";
    // The scheme is matched without regard to case, and a given port replaces the default.
    QTest::newRow("port given") << "MQTT://10.0.0.5:1884" << false << "10.0.0.5" << 1884 << "";
    // The brackets only delimit the address in the URL, so the host comes back without them.
    QTest::newRow("ipv6 in brackets") << "mqtts://[::1]:8884" << true << "::1" << 8884 << "";
    QTest::newRow("other scheme") << "http://broker" << false << "" << 0 << "mqtt://HOST[:PORT]";
    QTest::newRow("no scheme") << "broker:1883" << false << "" << 0 << "mqtt://HOST[:PORT]";
    QTest::newRow("no host") << "mqtt://:1883" << false << "" << 0 << "no host";
    QTest::newRow("empty port") << "mqtt://broker:" << false << "" << 0 << "no port";
    // Port 0 and 65536 sit just outside the two ends of the accepted range.
    QTest::newRow("port zero") << "mqtt://broker:0" << false << "" << 0 << "1 to 65535";
    QTest::newRow("port too big") << "mqtt://broker:65536" << false << "" << 0 << "1 to 65535";
    // QString's number conversion would read "+12" as 12, so this row needs the parser to be
    // stricter than a plain conversion.
    QTest::newRow("port not a number") << "mqtt://broker:+12" << false << "" << 0 << "1 to 65535";
    QTest::newRow("password in the url")
        << "mqtt://user:pw@broker" << false << "" << 0 << "credentials file";
    QTest::newRow("a path") << "mqtt://broker/topic" << false << "" << 0 << "no path";
    // Without brackets the colons of the address cannot be told from the one before a port.
    QTest::newRow("bare ipv6") << "mqtt://::1" << false << "" << 0 << "brackets";
    // The message starts with the URL, but this URL has no closing bracket, so the match has to
    // come from the reason after it.
    QTest::newRow("unclosed bracket") << "mqtt://[::1" << false << "" << 0 << "]";
    QTest::newRow("space in host") << "mqtt://my broker" << false << "" << 0 << "space";
}

void TestBrokerSettings::addresses() {
    QFETCH(QString, url);
    QFETCH(int, port);
    QString error;
    const std::optional<BrokerAddress> address = BrokerAddress::parse(url, &error);
    // Refused rows hold dummy values for tls and host, which are not compared.
    if (port == 0) {
        QVERIFY(!address);
        QVERIFY2(error.startsWith(url + ": "), qPrintable(error));
        QFETCH(QString, why);
        QVERIFY2(error.contains(why), qPrintable(error));
        return;
    }
    QVERIFY2(address, qPrintable(error));
    QTEST(address->tls, "tls");
    QTEST(address->host, "host");
    // QCOMPARE wants the same type on both sides, hence the conversion of the port to int.
    QCOMPARE(int(address->port), port);
}

void TestBrokerSettings::credentialsFiles_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("user"); // empty: refused
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // part of the error or the warning
    // Only the line end is taken off a password: the spaces around "s3cret=" belong to it. The "="
    // on the second line does not turn the file into the key form either.
    QTest::newRow("two lines") << QByteArray("meter\n s3cret= \n") << 0600 << "meter"
                               << " s3cret= "
                               << "";
    QTest::newRow("crlf lines") << QByteArray("meter\r\npw\r\n") << 0600 << "meter"
                                << "pw"
                                << "";
    QTest::newRow("user only") << QByteArray("meter\n") << 0600 << "meter"
                               << ""
                               << "";
    // The value runs from the first "=" to the end of the line, so "password=a=b" gives "a=b". The
    // keys may come in either order and the "#" line is skipped.
    QTest::newRow("keys with comment")
        << QByteArray("# lab broker\npassword=a=b\nuser=meter\n") << 0600 << "meter"
        << "a=b"
        << "";
    QTest::newRow("username key") << QByteArray("username=m\n") << 0600 << "m"
                                  << ""
                                  << "";
    // One unknown key refuses the whole file, although user=m alone would do. The expected text
    // closes the quote right after "host", so the value is not quoted with the key.
    QTest::newRow("unknown key") << QByteArray("user=m\nhost=x\n") << 0600 << ""
                                 << ""
                                 << "unknown line \"host\"";
    QTest::newRow("keys without user") << QByteArray("password=x\n") << 0600 << ""
                                       << ""
                                       << "no user= line";
    QTest::newRow("empty") << QByteArray() << 0600 << ""
                           << ""
                           << "no user name";
    // Permissions that let others read give a warning, not a refusal: the credentials are still
    // returned.
    QTest::newRow("readable by others") << QByteArray("meter\npw\n") << 0644 << "meter"
                                        << "pw"
                                        << "others can read";
}

void TestBrokerSettings::credentialsFiles() {
    QFETCH(QByteArray, text);
    QFETCH(int, mode);
    QFETCH(QString, user);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath("credentials");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // The mode a new file gets depends on the umask of whoever runs the test, so the row's mode is
    // set explicitly.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

    const CredentialsFromFile read = BrokerCredentials::readFile(path);
    if (user.isEmpty()) {
        QVERIFY(!read.credentials);
        QVERIFY2(read.error.startsWith(path) && read.error.contains(message),
                 qPrintable(read.error));
        return;
    }
    QVERIFY2(read.credentials, qPrintable(read.error));
    QCOMPARE(read.credentials->user, user);
    QTEST(read.credentials->password, "password");
    // Needed beside the next check, because contains() with an empty message is true for whatever
    // warning there is. This line catches a warning in a row that expects none.
    QCOMPARE(read.warning.isEmpty(), message.isEmpty());
    QVERIFY(read.warning.contains(message));

    const CredentialsFromFile missing = BrokerCredentials::readFile(dir.filePath("none"));
    QVERIFY(!missing.credentials);
    QVERIFY(missing.error.contains("cannot read"));
}

void TestBrokerSettings::credentialsFromTheEnvironment() {
    qputenv("TORVIK_MQTT_USERNAME", "meter");
    qputenv("TORVIK_MQTT_PASSWORD", "pw");
    const std::optional<BrokerCredentials> both = BrokerCredentials::fromEnvironment();
    QVERIFY(both);
    QCOMPARE(both->user, QString("meter"));
    QCOMPARE(both->password, QString("pw"));
    qunsetenv("TORVIK_MQTT_USERNAME");
    // The password is still set here, so this shows that a password without a user name gives no
    // credentials.
    QVERIFY(!BrokerCredentials::fromEnvironment());
    qunsetenv("TORVIK_MQTT_PASSWORD");
}

TORVIK_TEST_MAIN(TestBrokerSettings)

#include "test_brokersettings.moc"
