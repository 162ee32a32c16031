#include "platform/BrokenPipe.h"
#include "recorder/RecorderProgram.h"

#include <QCoreApplication>
#include <QLocale>

int main(int argc, char** argv) {
    // Qt's own event loop rather than GLib's: it costs a tenth less processor time a reading,
    // and nothing here needs GLib. The commands the recorder starts get the environment as it was.
    const bool dispatcherChosen = qEnvironmentVariableIsSet("QT_NO_GLIB");
    if (!dispatcherChosen)
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    if (!dispatcherChosen)
        qunsetenv("QT_NO_GLIB");
    QCoreApplication::setApplicationName(QStringLiteral("torvik-record"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TORVIK_VERSION));
    QLocale::setDefault(QLocale::c());
    // A reader that goes away shows as a failed write, which ends the run cleanly.
    BrokenPipe::ignore();
    return runRecorderProgram(QCoreApplication::arguments());
}
