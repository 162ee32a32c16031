/*
 * Runs the installer: deals with the command line, builds the file access, menu and message boxes,
 * hands them to one SetupApplication and stays in the event loop until the first form closes. When
 * a script is named, the same installer runs, but SetupScript supplies the steps and message boxes
 * are printed. Once the options are dealt with, the exit code is the event loop's, except 2 for a
 * script that cannot be read or fails its check and 3 for one that runs out early.
 */
#include "installer/DesktopMenu.h"
#include "installer/FileSystem.h"
#include "installer/InstallPaths.h"
#include "installer/MessageBoxes.h"
#include "installer/Setmain.h"
#include "installer/SetupApplication.h"
#include "installer/SetupScript.h"
#include "installer/StartMenu.h"
#include "platform/ProgramOptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

// TORVIK_SETUP_SCRIPT names a file of user steps (see SetupScript): the installer then runs
// them unattended and prints every message box on standard output instead of waiting on it.
bool readScript(QStringList* steps) {
    const QString path = qEnvironmentVariable("TORVIK_SETUP_SCRIPT");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "setup: cannot read the script %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Blank lines are dropped; the others keep their spaces, so SetupScript sees them as
        // written.
        if (!line.trimmed().isEmpty())
            steps->append(line);
    }
    // The whole script is checked before setup is built, so a faulty step stops the run before the
    // first step.
    const QString problem = SetupScript::check(*steps);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "setup: %s in %s\n", qPrintable(problem), qPrintable(path));
        return false;
    }
    return true;
}

void printMessage(const ShownMessage& message) {
    std::fprintf(stdout, "%s\n", describe(message).toUtf8().constData());
    // Output to a pipe is buffered in blocks; the flush lets a waiting reader see each message at
    // once.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const ProgramOptions options(QStringLiteral("setup"),
                                 QStringLiteral("Installs TORVIK from the folder it lies in."));
    // Answered before QApplication exists, so these options need no display.
    if (const auto answered = options.answerInfo(ProgramOptions::arguments(argc, argv)))
        return *answered;
    QApplication app(argc, argv);
    // QApplication has by now taken its own options out of argc and argv, so only the rest are
    // judged.
    if (const auto refused = options.refuseOthers(ProgramOptions::arguments(argc, argv)))
        return *refused;
    QApplication::setApplicationName(QStringLiteral("Setup"));
    QApplication::setApplicationVersion(QStringLiteral(TORVIK_VERSION));

    const bool scripted = qEnvironmentVariableIsSet("TORVIK_SETUP_SCRIPT");
    QStringList steps;
    if (scripted && !readScript(&steps))
        return 2;

    DiskFileSystem files;
#ifdef _WIN32
    StartMenu menu = StartMenu::forUser();
    // As Windows programs were installed: C:\TORVIK, chosen from the drive's root.
    const QString base = QDir::rootPath();
#else
    XdgMenu menu = XdgMenu::fromEnvironment();
    const QString base = QDir::homePath();
#endif
    QtMessageBoxes boxes;
    ScriptedMessageBoxes scriptedBoxes(printMessage);
    MessageBoxes& messages = scripted ? static_cast<MessageBoxes&>(scriptedBoxes) : boxes;

    // The files lie beside setup, wherever it was started from.
    SetupApplication setup({files, messages, menu, QCoreApplication::applicationDirPath(),
                            InstallPaths::defaultDestination(base), base});
    QObject::connect(&setup.form1(), &TForm1::closed, &app, &QCoreApplication::quit);

    std::unique_ptr<SetupScript> script;
    if (scripted) {
        script = std::make_unique<SetupScript>(setup, steps);
        script->start();
    }
    setup.start();
    const int result = QApplication::exec();
    if (script && script->ranOut()) {
        std::fprintf(stderr, "setup: the script ended before the installer did\n");
        return 3;
    }
    return result;
}
