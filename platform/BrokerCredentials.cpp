/*
 * Gets a broker's user name and password from a file or from the environment. readFile() reads a
 * bounded amount, splits it into lines and lets the first line that is neither blank nor a comment
 * choose between the keyed and the plain form. The result holds either credentials, possibly with
 * a warning, or an error text.
 */
#include "platform/BrokerCredentials.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// Leaves the credentials unset, which is how a caller tells a failure from a success.
CredentialsFromFile failed(const QString& text) {
    CredentialsFromFile result;
    result.error = text;
    return result;
}

bool isKeyLine(const QString& line) {
    return line.startsWith(QLatin1String("user=")) || line.startsWith(QLatin1String("username=")) ||
           line.startsWith(QLatin1String("password="));
}

} // namespace

CredentialsFromFile BrokerCredentials::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(
            QStringLiteral("%1: cannot read the credentials: %2").arg(path, file.errorString()));
    // Nothing that long is a user name and a password.
    const QByteArray bytes = file.read(64 * 1024 + 1);
    // The read asks for one byte more than the limit, so 65536 bytes pass and a longer file is
    // noticed without loading all of it.
    if (bytes.size() > 64 * 1024)
        return failed(QStringLiteral("%1: too long for a credentials file").arg(path));

    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // With Windows line ends the carriage return would otherwise become part of the password.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    QString firstLine;
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            firstLine = line;
            break;
        }
    }

    BrokerCredentials credentials;
    if (isKeyLine(firstLine)) {
        bool haveUser = false;
        for (const QString& line : lines) {
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // Only the first equals sign splits, so password=a=b gives a=b. Without one, left(-1)
            // returns the whole line as the key.
            const int equals = line.indexOf(QLatin1Char('='));
            const QString key = line.left(equals).trimmed();
            const QString value = equals < 0 ? QString() : line.mid(equals + 1);
            if (key == QLatin1String("user") || key == QLatin1String("username")) {
                credentials.user = value.trimmed();
                haveUser = true;
            } else if (key == QLatin1String("password")) {
                credentials.password = value; // spaces may be part of it
            } else {
                return failed(QStringLiteral("%1: unknown line \"%2\": the keys are user= and "
                                             "password=")
                                  .arg(path, key));
            }
        }
        // The password line may be absent, but a user name is required. When a key is repeated,
        // the last line counts.
        if (!haveUser || credentials.user.isEmpty())
            return failed(QStringLiteral("%1: no user= line with a user name").arg(path));
    } else {
        // The user name on the first line, the password on the second (which may be missing).
        credentials.user = lines.value(0).trimmed();
        // Not trimmed, since blanks may belong to the password; value() gives an empty string when
        // there is no second line.
        credentials.password = lines.value(1);
        if (credentials.user.isEmpty())
            return failed(QStringLiteral("%1: no user name on the first line").arg(path));
    }

    CredentialsFromFile result;
    result.credentials = credentials;
#ifdef Q_OS_UNIX
    // Readable by group or others only adds a warning; the credentials are still returned.
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (QFileInfo(path).permissions() & others)
        result.warning =
            QStringLiteral("%1: others can read this password: chmod 600 %1").arg(path);
#endif
    return result;
}

std::optional<BrokerCredentials> BrokerCredentials::fromEnvironment() {
    const QString user = qEnvironmentVariable("TORVIK_MQTT_USERNAME");
    // An empty variable counts the same as an unset one.
    if (user.isEmpty())
        return std::nullopt;
    return BrokerCredentials{user, qEnvironmentVariable("TORVIK_MQTT_PASSWORD")};
}
