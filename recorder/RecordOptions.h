#pragma once

#include "platform/MessagePublisher.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

enum class OutputFormat { Text, Csv, JsonLines };

// What a run of the recorder is asked to do.
struct RecordOptions {
    QString port; // "COMn" or a device; empty: the port TORVIK uses
    bool listPorts = false;
    bool waitForPort = false;
    int sampleTicks = 2; // half seconds, as TORVIK's sample time
    qint64 samples = 0;  // 0: no limit
    qint64 durationMs = 0;
    QString outputPath; // the data file; empty: none
    bool append = false;
    OutputFormat format = OutputFormat::Text;
    bool fahrenheit = false;
    bool quiet = false;
    std::optional<QTime> startAt;
    std::optional<double> startAbove;
    std::optional<double> startBelow;
    std::optional<double> stopAbove;
    std::optional<double> stopBelow;
    QStringList thresholdCommand; // the program and its arguments
    int statusEverySeconds = 0;
    // Readings to a message broker: brokerUrl empty for none. An empty topic prefix stands for
    // torvik/<host name>/<port name>, which only the run knows.
    PublisherSettings mqtt;
};

// The recorder's command line, read without starting anything.
class RecordCommandLine {
public:
    enum class Outcome { Run, Help, Version, Error };

    RecordCommandLine();

    // `arguments` begins with the program's name.
    Outcome parse(const QStringList& arguments);
    const RecordOptions& options() const { return options_; }
    // One line, for an Error.
    const QString& errorText() const { return error_; }
    QString helpText() const { return parser_.helpText(); }

private:
    bool fail(const QString& text);
    bool readValues();
    bool readThreshold(const QCommandLineOption& option, std::optional<double>& target);
    bool readBrokerValues();

    QCommandLineParser parser_;
    QCommandLineOption help_;
    QCommandLineOption version_;
    QCommandLineOption port_;
    QCommandLineOption listPorts_;
    QCommandLineOption waitForPort_;
    QCommandLineOption sampleTime_;
    QCommandLineOption samples_;
    QCommandLineOption duration_;
    QCommandLineOption output_;
    QCommandLineOption append_;
    QCommandLineOption format_;
    QCommandLineOption fahrenheit_;
    QCommandLineOption quiet_;
    QCommandLineOption startAt_;
    QCommandLineOption startAbove_;
    QCommandLineOption startBelow_;
    QCommandLineOption stopAbove_;
    QCommandLineOption stopBelow_;
    QCommandLineOption exec_;
    QCommandLineOption statusEvery_;
    QCommandLineOption mqtt_;
    QCommandLineOption mqttTopic_;
    QCommandLineOption mqttQos_;
    QCommandLineOption mqttClientId_;
    QCommandLineOption mqttCa_;
    QCommandLineOption mqttCredentials_;
    QCommandLineOption mqttQueue_;
    QCommandLineOption mqttKeepAlive_;
    RecordOptions options_;
    QString error_;
};
