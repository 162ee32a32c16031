#include "recorder/RecorderProgram.h"

#include <QCoreApplication>
#include <QLocale>

#include <csignal>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("torvik-record"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TORVIK_VERSION));
    QLocale::setDefault(QLocale::c());
    // A reader that goes away shows as a failed write, which ends the run cleanly.
    std::signal(SIGPIPE, SIG_IGN);
    return runRecorderProgram(QCoreApplication::arguments());
}
