/*
 * Answers or refuses a command line and hands the caller an exit code; nothing here ends the
 * program itself. The list from arguments() is what answerInfo() searches in order, while
 * refuseOthers() turns down whatever list it is given unless that is empty. An empty optional from
 * either means the program may go on. Both look for a console on Windows before they print.
 */
#include "platform/ProgramOptions.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// A Windows program with windows has no console of its own: its answer goes to the console it
// was started from, unless its output is sent elsewhere already.
void answerOnTheStartingConsole() {
#ifdef _WIN32
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // A usable handle means the output already has a place to go, and reopening stdout would take
    // the answer away from it.
    if (out != nullptr && out != INVALID_HANDLE_VALUE)
        return;
    // This fails when the starting process has no console; both streams then stay as they were.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        [[maybe_unused]] FILE* o = std::freopen("CONOUT$", "w", stdout);
        [[maybe_unused]] FILE* e = std::freopen("CONOUT$", "w", stderr);
    }
#endif
}

} // namespace

ProgramOptions::ProgramOptions(QString name, QString summary, QStringList versionNotes)
    : name_(std::move(name)), summary_(std::move(summary)), versionNotes_(std::move(versionNotes)) {
}

std::optional<int> ProgramOptions::answerInfo(const QStringList& arguments) const {
    // The first match decides: "--version --help" prints the version and no help.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            answerOnTheStartingConsole();
            std::fputs(helpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (argument == QLatin1String("--version")) {
            answerOnTheStartingConsole();
            for (const QString& line : QStringList{versionLine()} + versionNotes_)
                std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> ProgramOptions::refuseOthers(const QStringList& arguments) const {
    if (arguments.isEmpty())
        return std::nullopt;
    // Only the first argument is named, and first() needs the check for an empty list above.
    const QString& first = arguments.first();
    const QString what = first.startsWith(QLatin1Char('-'))
                             ? QStringLiteral("unknown option %1").arg(first)
                             : QStringLiteral("unexpected argument %1").arg(first);
    answerOnTheStartingConsole();
    std::fprintf(stderr, "%s: %s (see --help)\n", qPrintable(name_), qPrintable(what));
    return 2;
}

QString ProgramOptions::versionLine() const {
    return name_ + QLatin1Char(' ') + QStringLiteral(TORVIK_VERSION);
}

QString ProgramOptions::helpText() const {
    return QStringLiteral("Usage: %1 [options]\n%2\n\n"
                          "Options:\n"
                          "  -h, --help  Show this help and end.\n"
                          "  --version   Show the version and end.\n"
                          "Qt's own options (-platform NAME, -style NAME, ...) are taken too.\n")
        .arg(name_, summary_);
}

QStringList ProgramOptions::arguments(int argc, char** argv) {
    QStringList list;
    // With argc at 0 or 1 the loop never runs and the list stays empty.
    for (int i = 1; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}
