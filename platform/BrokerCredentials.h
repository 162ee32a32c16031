#pragma once

#include <QString>

#include <optional>

struct CredentialsFromFile;

// A user name and password for the broker, from a file or the environment, never from a
// command line.
struct BrokerCredentials {
    QString user;
    QString password; // may be empty

    // Either the user name on the first line and the password on the second, or the lines
    // user=NAME and password=SECRET (blank lines and lines starting with # skipped).
    static CredentialsFromFile readFile(const QString& path);
    // TORVIK_MQTT_USERNAME and TORVIK_MQTT_PASSWORD; nullopt without a user name.
    static std::optional<BrokerCredentials> fromEnvironment();
};

struct CredentialsFromFile {
    std::optional<BrokerCredentials> credentials; // nullopt: `error` says why
    QString error;
    QString warning; // a file that others may read
};
