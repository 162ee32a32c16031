#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A broker's address as the user writes it: mqtt://HOST[:PORT] (port 1883 unless given) or
// mqtts://HOST[:PORT] (TLS, 8883). An IPv6 address goes in brackets: mqtt://[::1]:1883.
struct BrokerAddress {
    bool tls = false;
    QString host;
    quint16 port = 0;

    // nullopt, with one line in `error` for the user, when `url` is no such address.
    static std::optional<BrokerAddress> parse(const QString& url, QString* error);
};
