#pragma once

#include "recorder/Triggers.h"

#include <QStringList>

struct Measurement;

// Starts a program on its own, not through a shell, and leaves it to run.
class CommandLauncher {
public:
    virtual ~CommandLauncher() = default;
    // `environment`: "NAME=value" entries added to the recorder's own. False with `error` set
    // when the program cannot be started.
    virtual bool launch(const QString& program, const QStringList& arguments,
                        const QStringList& environment, QString& error) = 0;
};

class DetachedLauncher : public CommandLauncher {
public:
    bool launch(const QString& program, const QStringList& arguments,
                const QStringList& environment, QString& error) override;
};

// The user's command for a threshold crossing. It learns what was crossed from its environment:
// TORVIK_THRESHOLD (start-above, ...), TORVIK_LIMIT, TORVIK_VALUE (base units), TORVIK_UNIT,
// TORVIK_READING (as shown), TORVIK_FUNCTION and TORVIK_TIME.
class ThresholdCommand {
public:
    ThresholdCommand(QStringList command, CommandLauncher& launcher);

    bool isSet() const { return !command_.isEmpty(); }
    // False with `error` set when it could not be started.
    bool run(const Triggers::Crossing& crossing, const Measurement& m, QString& error);

    static QStringList environmentFor(const Triggers::Crossing& crossing, const Measurement& m);

private:
    QStringList command_;
    CommandLauncher& launcher_;
};
