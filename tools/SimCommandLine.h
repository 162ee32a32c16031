#pragma once

#include "tools/FaultOptions.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdint>

struct SimOptions {
    QString scriptPath; // empty: the built-in sequence
    std::uint32_t seed = 1;
    FaultOptions faults;
    QString linkPath; // empty: no link
    bool verbose = false;
};

// The simulator's command line. Kept apart from main() so that every option's checks can be
// tried without starting a program.
class SimCommandLine {
public:
    SimCommandLine();

    // False with errorText() set when an option is unknown or its value is not acceptable.
    bool parse(const QStringList& arguments);

    const SimOptions& options() const { return m_options; }
    QString errorText() const { return m_error; }
    bool helpRequested() const;
    bool versionRequested() const;
    QString helpText() const { return m_parser.helpText(); }

private:
    bool readCount(const QCommandLineOption& option, int* target);

    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_script;
    QCommandLineOption m_seed;
    QCommandLineOption m_silent;
    QCommandLineOption m_silentAfter;
    QCommandLineOption m_noise;
    QCommandLineOption m_slow;
    QCommandLineOption m_hangupAfter;
    QCommandLineOption m_link;
    QCommandLineOption m_count;
    QCommandLineOption m_verbose;
    SimOptions m_options;
    QString m_error;
};
