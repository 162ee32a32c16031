#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The command line of a program with no options of its own: --help and --version answer on
// standard output and end it with 0; anything else is refused with one line on standard error
// and exit code 2. Qt's own options (-platform, -style, ...) belong to the application object,
// which takes them out of argv.
class ProgramOptions {
public:
    // `name` as it is typed, `summary` one line of what the program does, `versionNotes` lines
    // --version prints after its own (what this build leaves out).
    ProgramOptions(QString name, QString summary, QStringList versionNotes = {});

    // The exit code after answering --help or --version anywhere in `arguments` (argv without the
    // program's name); nothing when neither is there. Asked before the application object is
    // made, so that the answer needs no display.
    std::optional<int> answerInfo(const QStringList& arguments) const;
    // The exit code after refusing what the application object left of argv; nothing when it left
    // nothing.
    std::optional<int> refuseOthers(const QStringList& arguments) const;

    // "NAME VERSION", the line --version prints first.
    QString versionLine() const;
    QString helpText() const;

    // argv without the program's name.
    static QStringList arguments(int argc, char** argv);

private:
    QString name_;
    QString summary_;
    QStringList versionNotes_;
};
