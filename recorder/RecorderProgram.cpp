/*
 * Carries out one run of the recorder from its parsed command line to an exit code. Help, version,
 * option errors and the port list return early, before a recorder exists. Otherwise the port is
 * chosen, the recorder is built, and the outlets are attached in the order data file, standard
 * output, broker; only then is the serial port opened, signals connected and the event loop
 * entered. Each failing step returns its own exit code. The objects are locals of one function, so
 * they last until the event loop has returned.
 */
#include "recorder/RecorderProgram.h"

#include "platform/BrokerCredentials.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/FileLocations.h"
#include "platform/IniFile.h"
#include "platform/TerminationSignals.h"
#include "platform/serialport/QtSerialDevice.h"
#include "recorder/DataFileOutlet.h"
#include "recorder/LineWriter.h"
#include "recorder/Messages.h"
#include "recorder/MqttOutlet.h"
#include "recorder/PortChoice.h"
#include "recorder/Recorder.h"
#include "recorder/StdoutOutlet.h"

#include <QCoreApplication>

#ifdef TORVIK_MQTT
#include "platform/mqtt/MosquittoPublisher.h"
#endif

#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Writes straight to the descriptor, so no buffer is left to flush before an early return. The
// text goes out in the encoding of the locale.
void print(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, bytes.constData(), bytes.size());
}

} // namespace

int runRecorderProgram(const QStringList& arguments) {
    StandardErrorMessages messages;
    RecordCommandLine commandLine;
    switch (commandLine.parse(arguments)) {
    case RecordCommandLine::Outcome::Help:
        print(commandLine.helpText());
        return ExitOk;
    case RecordCommandLine::Outcome::Version:
        print(QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                            QCoreApplication::applicationVersion()));
#ifndef TORVIK_MQTT
        // Built where no broker library was found, as for Windows.
        print(QStringLiteral("MQTT publishing: not in this build\n"));
#endif
        return ExitOk;
    case RecordCommandLine::Outcome::Error:
        messages.say(commandLine.errorText());
        return ExitBadOption;
    case RecordCommandLine::Outcome::Run:
        break;
    }
    // A reference into commandLine, which therefore has to stay alive for the whole run.
    const RecordOptions& options = commandLine.options();

    // The settings TORVIK itself reads from beside this program.
    const FileLocations files = FileLocations::forProgram(QCoreApplication::applicationDirPath());
    QtSerialDevice serial(files.iniPath, files.defaultsIniPath);
    if (options.listPorts) {
        const QStringList lines = portListLines(serial.presentPorts());
        // The notice goes through messages and not print(), so the printed list holds nothing but
        // ports. An empty list still counts as success.
        if (lines.isEmpty())
            messages.say(QStringLiteral("No serial port is present."));
        for (const QString& line : lines)
            print(line + QLatin1Char('\n'));
        return ExitOk;
    }
    // The -1 stands for no configured port when the ini files name none; PortChoice then weighs it
    // against the port option.
    const int configured =
        IniFile(files.iniPath, files.defaultsIniPath)
            .readInteger(QStringLiteral("DEFAULT"), QStringLiteral("ComPort"), -1);
    const PortChoice port = PortChoice::from(options.port, configured);
    if (!port.error.isEmpty()) {
        messages.say(port.error);
        return ExitPort;
    }
    // Pinning comes before devicePathFor() and openPort(), since both look the port up by the same
    // COM number.
    if (!port.pinnedDevice.isEmpty())
        serial.pinDevice(port.comNumber, port.pinnedDevice);

    SystemClock clock;
    DetachedLauncher launcher;
    // The four services are declared before the recorder, so they are destroyed after it.
    Recorder recorder(options, {serial, clock, messages, launcher});

    // The file first: a name that cannot be written is told at once, not once the meter is there.
    std::optional<DataFileOutlet> dataFile;
    if (!options.outputPath.isEmpty()) {
        // Without --append an existing file is refused rather than added to.
        dataFile.emplace(recorder.pipeline(), options.outputPath,
                         options.append ? DataFile::Existing::Append : DataFile::Existing::Refuse,
                         messages, clock);
        try {
            dataFile->open();
        } catch (const InOutError& e) {
            // The hint depends on the wording of the exception: only a message ending in "exists
            // already", in a run without --append, gets it. Changing that text where it is thrown
            // would silently drop the hint.
            messages.say(options.append || !e.message().endsWith(QLatin1String("exists already"))
                             ? e.message()
                             : e.message() + QStringLiteral(": give --append to add to it"));
            return ExitFile;
        }
        recorder.addOutlet(*dataFile);
    }
    LineWriter writer(STDOUT_FILENO);
    // Built even for a quiet run, but then never added to the recorder, so no readings reach it.
    StdoutOutlet standardOutput(options.format, writer, messages);
    if (!options.quiet)
        recorder.addOutlet(standardOutput);

    // The broker before the port: a refused password is told at once, and readings queue from the
    // first one while it is still being reached.
    std::unique_ptr<MessagePublisher> publisher;
    std::optional<MqttOutlet> broker;
    if (!options.mqtt.brokerUrl.isEmpty()) {
#ifdef TORVIK_MQTT
        // A copy, because the options are const and an empty topic prefix is filled in below.
        PublisherSettings settings = options.mqtt;
        // The default is derived from the device path as well as the COM number, so it needs the
        // port choice and any pinning to be settled.
        if (settings.topicPrefix.isEmpty())
            settings.topicPrefix =
                defaultTopicPrefix(serial.devicePathFor(port.comNumber), port.comNumber);
        if (!settings.credentialsFile.isEmpty()) {
            // Only the warning is used here; the settings passed on still carry the file's path.
            const QString warning = BrokerCredentials::readFile(settings.credentialsFile).warning;
            if (!warning.isEmpty())
                messages.say(warning);
        }
        publisher = std::make_unique<MosquittoPublisher>();
        // The broker outlet refers to the publisher, which is declared first and so destroyed
        // last.
        broker.emplace(*publisher, settings, messages,
                       [&recorder] { return recorder.statusNow(); });
        // Set before open(), so that a refusal finds its handler in place. It ends the recording
        // with the broker's exit code.
        broker->onRefused = [&recorder] { recorder.endWith(ExitBroker); };
        if (!broker->open()) {
            // The data file was opened before the broker was tried, so a start that fails here
            // takes back a file that got nothing.
            if (dataFile)
                dataFile->removeIfUntouched();
            return ExitBroker;
        }
        recorder.addOutlet(*broker);
#else
        messages.say(QStringLiteral("--mqtt: this build has no message broker support"));
        return ExitBadOption;
#endif
    }

    // Only Failed ends the run here; with any other state the recorder goes on to start.
    if (recorder.openPort(port.comNumber) == Recorder::PortState::Failed) {
        if (dataFile)
            dataFile->removeIfUntouched();
        return ExitPort;
    }

    TerminationSignals processSignals(TerminationSignals::Choice{true, true});
    QObject::connect(&processSignals, &TerminationSignals::terminationRequested, &recorder,
                     &Recorder::end);
    QObject::connect(&processSignals, &TerminationSignals::statusRequested, &recorder,
                     &Recorder::reportHealth);
    // The code carried by finished becomes the return value of exec(), and so of this function.
    QObject::connect(&recorder, &Recorder::finished, QCoreApplication::instance(),
                     [](int code) { QCoreApplication::exit(code); });
    recorder.start();
    return QCoreApplication::exec();
}
