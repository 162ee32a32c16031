/*
 * Turns a typed broker address into host, port and TLS flag, or into one line of error text. The
 * scheme is taken off first and sets the default port; then forbidden parts are refused, host and
 * port are split, and both are checked. Parsing stops at the first problem, so only that one is
 * reported.
 */
#include "platform/BrokerAddress.h"

namespace {

// Returns the empty result itself, so that a check in parse() can report and leave in one
// statement. A null error pointer drops the text.
std::optional<BrokerAddress> failed(QString* error, const QString& text) {
    if (error)
        *error = text;
    return std::nullopt;
}

} // namespace

std::optional<BrokerAddress> BrokerAddress::parse(const QString& url, QString* error) {
    const QString mqtt = QStringLiteral("mqtt://");
    const QString mqtts = QStringLiteral("mqtts://");
    BrokerAddress address;
    QString rest;
    if (url.startsWith(mqtt, Qt::CaseInsensitive)) {
        rest = url.mid(mqtt.size());
        address.port = 1883;
    } else if (url.startsWith(mqtts, Qt::CaseInsensitive)) {
        rest = url.mid(mqtts.size());
        address.tls = true;
        address.port = 8883;
    } else {
        return failed(error, QStringLiteral("%1: not a broker address: give mqtt://HOST[:PORT] or "
                                            "mqtts://HOST[:PORT]")
                                 .arg(url));
    }
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    // Tested before the path, so that user:a/b@host gets the hint about credentials and not the
    // one about paths.
    if (rest.contains(QLatin1Char('@')))
        return failed(error, QStringLiteral("%1: no user name or password in the address: put "
                                            "them in a credentials file")
                                 .arg(url));
    if (rest.contains(QLatin1Char('/')) || rest.contains(QLatin1Char('?')))
        return failed(error, QStringLiteral("%1: a broker address has no path").arg(url));

    // Stays null when no colon is given, which keeps the default port. Empty but not null means a
    // colon with nothing after it, which is an error.
    QString portText;
    if (rest.startsWith(QLatin1Char('['))) {
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return failed(error, QStringLiteral("%1: no closing ] after the address").arg(url));
        // For [::1]:1884 the bracket closes at 4, so the host is the 3 characters ::1 and the rest
        // is :1884.
        address.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':')))
            return failed(error,
                          QStringLiteral("%1: a port follows the address after a colon").arg(url));
        if (!after.isEmpty())
            portText = after.mid(1);
        if (address.host.isEmpty())
            return failed(error, QStringLiteral("%1: no host").arg(url));
        if (!portText.isNull() && portText.isEmpty())
            return failed(error, QStringLiteral("%1: no port after the colon").arg(url));
    } else {
        const int colon = rest.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            // Without brackets a second colon leaves no way to tell the port from the address.
            if (rest.indexOf(QLatin1Char(':'), colon + 1) >= 0)
                return failed(error, QStringLiteral("%1: an IPv6 address goes in brackets, "
                                                    "mqtt://[ADDRESS]:PORT")
                                         .arg(url));
            portText = rest.mid(colon + 1);
            if (portText.isEmpty())
                return failed(error, QStringLiteral("%1: no port after the colon").arg(url));
            rest.truncate(colon);
        }
        address.host = rest;
    }
    if (address.host.isEmpty())
        return failed(error, QStringLiteral("%1: no host").arg(url));
    for (const QChar c : address.host) {
        if (c.isSpace() || c.unicode() < 0x20)
            return failed(error,
                          QStringLiteral("%1: the host has a space or control character").arg(url));
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        // toUInt also takes a leading plus sign or blank, so the first character must be a digit.
        // The range check keeps the cast below from losing bits.
        if (!ok || port == 0 || port > 65535 || !portText.front().isDigit())
            return failed(error,
                          QStringLiteral("%1: the port is a number from 1 to 65535").arg(url));
        address.port = static_cast<quint16>(port);
    }
    return address;
}
