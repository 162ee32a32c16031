/*
 * Puts the simulator program together: it parses the options, picks a script or the seeded
 * generator as the source of replies, opens the pty with an optional link to it, announces the
 * device and hands control to SimServer. Standard output carries the device path, or the help or
 * version text, while messages go to standard error. The exit code is 2 for a bad command line, 1
 * for a script, pty or link that failed, and otherwise what the server returns.
 */
#include "tools/DeviceLink.h"
#include "tools/MeterPty.h"
#include "tools/MeterSimulator.h"
#include "tools/ReplyGenerator.h"
#include "tools/ReplyScript.h"
#include "tools/SimCommandLine.h"
#include "tools/SimServer.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

// Control characters in a noisy reply would garble the terminal the messages go to.
QString printable(const QByteArray& reply) {
    QString text;
    for (const char byte : reply) {
        // Where char is signed, bytes from 0x80 up are negative; the cast gives the code from 0 to
        // 255. A line feed comes out as \x0a.
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7f)
            text += QLatin1Char(byte);
        else
            text += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    // From here on a stop signal stays pending until the server first waits, so one that comes
    // during the setup still ends the program through the normal return.
    StopSignals::install();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("torvik-meter-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TORVIK_VERSION));

    SimCommandLine commandLine;
    if (!commandLine.parse(QCoreApplication::arguments())) {
        simNote(commandLine.errorText() + QStringLiteral(" (see --help)"));
        return 2;
    }
    if (commandLine.helpRequested()) {
        std::fputs(commandLine.helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (commandLine.versionRequested()) {
        std::printf("torvik-meter-sim %s\n", TORVIK_VERSION);
        return 0;
    }
    const SimOptions& options = commandLine.options();

    std::unique_ptr<ReplySource> source;
    if (options.scriptPath.isEmpty()) {
        source = std::make_unique<ReplyGenerator>(options.seed);
    } else {
        QString error;
        std::optional<ReplyScript> script = ReplyScript::load(options.scriptPath, &error);
        if (!script) {
            simNote(error);
            return 1;
        }
        source = std::make_unique<ReplyScript>(std::move(*script));
    }

    MeterPty pty;
    // Declared after the pty and so destroyed before it: the link does not outlive the device it
    // names.
    DeviceLink link;
    QString error;
    if (!pty.open(&error) ||
        (!options.linkPath.isEmpty() && !link.create(options.linkPath, pty.slavePath(), &error))) {
        simNote(error);
        return 1;
    }

    // The first line of standard output is the device, for whoever started us.
    std::printf("%s\n", pty.slavePath().toLocal8Bit().constData());
    // Into a pipe, standard output is buffered in blocks; unflushed, the path would not reach a
    // waiting reader while the server runs.
    std::fflush(stdout);
    simNote(QStringLiteral("meter on %1%2, %3 baud, replies from %4")
                .arg(pty.slavePath(), options.linkPath.isEmpty()
                                          ? QString()
                                          : QStringLiteral(" (link %1)").arg(options.linkPath))
                .arg(LinePacer::lineBaud)
                .arg(options.scriptPath.isEmpty()
                         ? QStringLiteral("the built-in sequence, seed %1").arg(options.seed)
                         : options.scriptPath));

    // The noise draws from its own sequence, so that it does not shift the readings.
    MeterSimulator simulator(std::move(source), options.faults, options.seed ^ 0x9e3779b9U);
    if (options.verbose) {
        simulator.setReplyObserver([](const QByteArray& reply) {
            simNote(QStringLiteral("reply %1").arg(printable(reply)));
        });
    }
    SimServer server(simulator, pty, options.verbose);
    return server.run();
}
