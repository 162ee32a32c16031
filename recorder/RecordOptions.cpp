/*
 * Turns the program's argument list into a RecordOptions value, or into one line of text that says
 * what is wrong with it. The constructor declares the options and their help; parse() splits the
 * arguments with QCommandLineParser, deals with help and version, and then has the values read in
 * a fixed order, the broker's last. A check that fails stores its message through fail() and hands
 * false back up the chain, so the first bad value found ends the reading. Fields read before a
 * failure stay filled in, so the options are complete only after Outcome::Run. File names are
 * taken as text here; the files themselves are not opened.
 */
#include "recorder/RecordOptions.h"

#include "core/SampleTime.h"
#include "platform/BrokerAddress.h"
#include "recorder/OptionValues.h"

namespace {

// How the system lets a run be signalled, and how it names a serial device.
#ifdef Q_OS_WIN
const char* const SignalsText = "Ctrl+Break prints the link's health; Ctrl+C and closing the "
                                "console end the recording cleanly.";
// Fills the %1 in the help of --port and in the message for an empty --port, so that both show a
// device name of the kind this system uses.
const char* const DeviceExample = "COM12";
#else
const char* const SignalsText =
    "SIGUSR1 prints the link's health; SIGINT, SIGTERM and SIGHUP end the recording cleanly.";
const char* const DeviceExample = "/dev/ttyUSB0";
#endif

// The value name does more than label the help: QCommandLineOption expects a value only when that
// name is not empty. Switches such as --append are therefore built directly, without one, and can
// only be set or not set.
QCommandLineOption valued(const QString& name, const QString& description,
                          const QString& valueName) {
    return QCommandLineOption(name, description, valueName);
}

} // namespace

// parser_ is declared before the options in the class and so exists by the time help_ and version_
// are made from calls on it. The options are kept as members so that the reading methods look them
// up by object instead of spelling each name a second time.
RecordCommandLine::RecordCommandLine()
    : help_(parser_.addHelpOption()), version_(parser_.addVersionOption()),
      port_(valued(QStringLiteral("port"),
                   QStringLiteral("The meter's port: COM1 to COM9 as TORVIK names them, or a "
                                  "device such as %1. Default: the port TORVIK uses.")
                       .arg(QLatin1String(DeviceExample)),
                   QStringLiteral("port"))),
      listPorts_(QStringLiteral("list-ports"),
                 QStringLiteral("List the serial ports present, as TORVIK's Interface dialog "
                                "does, and end.")),
      waitForPort_(QStringLiteral("wait-for-port"),
                   QStringLiteral("Wait for a port that cannot be opened yet, instead of ending.")),
      sampleTime_(valued(QStringLiteral("sample-time"),
                         QStringLiteral("Seconds between readings, in whole and half seconds "
                                        "(default 1.0); 0 reads as fast as the meter answers."),
                         QStringLiteral("seconds"))),
      samples_(valued(QStringLiteral("samples"), QStringLiteral("End after <n> readings."),
                      QStringLiteral("n"))),
      duration_(valued(QStringLiteral("duration"),
                       QStringLiteral("End after this long, such as 90s, 15m or 8h."),
                       QStringLiteral("time"))),
      output_(valued(QStringLiteral("output"),
                     QStringLiteral("Record to this data file, in the format TORVIK records and "
                                    "loads. An existing file is refused unless --append is given."),
                     QStringLiteral("file"))),
      append_(QStringLiteral("append"), QStringLiteral("Add to the end of an existing data file.")),
      format_(valued(QStringLiteral("format"),
                     QStringLiteral("Readings on standard output as text (the data file's "
                                    "lines, the default), csv or jsonl."),
                     QStringLiteral("format"))),
      fahrenheit_(QStringLiteral("fahrenheit"),
                  QStringLiteral("Temperatures in degrees Fahrenheit.")),
      quiet_(QStringLiteral("quiet"),
             QStringLiteral("No readings on standard output and no summary at the end; "
                            "warnings and errors still go to standard error.")),
      startAt_(valued(QStringLiteral("start-at"),
                      QStringLiteral("Record from this time of day on (HH:MM or HH:MM:SS)."),
                      QStringLiteral("time"))),
      startAbove_(valued(QStringLiteral("start-above"),
                         QStringLiteral("Record from the first reading above <value>, in the "
                                        "reading's base unit (V, A, Ohm, ...)."),
                         QStringLiteral("value"))),
      startBelow_(valued(QStringLiteral("start-below"),
                         QStringLiteral("Record from the first reading below <value>."),
                         QStringLiteral("value"))),
      stopAbove_(valued(QStringLiteral("stop-above"),
                        QStringLiteral("End after the first recorded reading above <value>."),
                        QStringLiteral("value"))),
      stopBelow_(valued(QStringLiteral("stop-below"),
                        QStringLiteral("End after the first recorded reading below <value>."),
                        QStringLiteral("value"))),
      exec_(valued(QStringLiteral("exec-on-threshold"),
                   QStringLiteral("Run <command> each time a reading crosses one of the "
                                  "thresholds above; split into words as a shell would, but run "
                                  "by none."),
                   QStringLiteral("command"))),
      statusEvery_(valued(QStringLiteral("status-every"),
                          QStringLiteral("With --format jsonl: a status line of the link's "
                                         "health every <n> seconds."),
                          QStringLiteral("n"))),
      mqtt_(
          valued(QStringLiteral("mqtt"),
                 QStringLiteral("Publish each reading to the message broker at mqtt://HOST[:PORT] "
                                "(port 1883) or mqtts://HOST[:PORT] (TLS, port 8883). A broker "
                                "out of reach is tried again; the readings wait for it."),
                 QStringLiteral("url"))),
      mqttTopic_(valued(QStringLiteral("mqtt-topic"),
                        QStringLiteral("The topics' prefix: PREFIX/reading, PREFIX/status, "
                                       "PREFIX/health. Default: torvik/<host name>/<port name>."),
                        QStringLiteral("prefix"))),
      mqttQos_(valued(QStringLiteral("mqtt-qos"),
                      QStringLiteral("0 (at most once) or 1 (kept until the broker acknowledges "
                                     "it, the default)."),
                      QStringLiteral("qos"))),
      mqttClientId_(valued(QStringLiteral("mqtt-client-id"),
                           QStringLiteral("The client id to give the broker. Default: one made "
                                          "up."),
                           QStringLiteral("id"))),
      mqttCa_(valued(QStringLiteral("mqtt-ca"),
                     QStringLiteral("With mqtts://: the certificates (PEM) to trust the broker "
                                    "by. Default: the system's."),
                     QStringLiteral("file"))),
      mqttCredentials_(
          valued(QStringLiteral("mqtt-credentials"),
                 QStringLiteral("The broker's user name on the first line of <file> and the "
                                "password on the second (or lines user=... and password=...). "
                                "Default: TORVIK_MQTT_USERNAME and TORVIK_MQTT_PASSWORD."),
                 QStringLiteral("file"))),
      mqttQueue_(valued(QStringLiteral("mqtt-queue"),
                        QStringLiteral("Readings kept while the broker is away (default 10000); "
                                       "past them the oldest are dropped and counted."),
                        QStringLiteral("n"))),
      mqttKeepAlive_(valued(QStringLiteral("mqtt-keepalive"),
                            QStringLiteral("Seconds between signs of life to the broker (default "
                                           "60, at least 5); it says \"offline\" for us about 1.5 "
                                           "times this long after losing us."),
                            QStringLiteral("seconds"))) {
    // The exit codes in this text are written out by hand and have to agree with the enum
    // RecorderExit in Recorder.h, for instance 3 with ExitPort and 5 with ExitBroker.
    parser_.setApplicationDescription(
        QStringLiteral("Records the readings of the meter without a window: polls it as TORVIK "
                       "does, writes each reading to standard output and to a data file, and "
                       "rides out a meter that is unplugged and put back. ") +
        QLatin1String(SignalsText) +
        QStringLiteral("\n\nExit codes: 0 done, 2 a bad option, 3 the port, 4 the data file or "
                       "standard output, 5 the broker refused the user name, password or "
                       "client."));
    // A new option must be entered here as well as in the initialiser list, or the parser reports
    // it as unknown when it is given. Help and version are absent because addHelpOption() and
    // addVersionOption() have registered them already.
    parser_.addOptions(
        {port_,       listPorts_,    waitForPort_, sampleTime_,   samples_, duration_,
         output_,     append_,       format_,      fahrenheit_,   quiet_,   startAt_,
         startAbove_, startBelow_,   stopAbove_,   stopBelow_,    exec_,    statusEvery_,
         mqtt_,       mqttTopic_,    mqttQos_,     mqttClientId_, mqttCa_,  mqttCredentials_,
         mqttQueue_,  mqttKeepAlive_});
}

// Help and version are answered before any value is checked, so --help beside a bad --samples
// still gives Help. An option the parser does not know is an Error even beside --help, because the
// parser's own failure is looked at first.
RecordCommandLine::Outcome RecordCommandLine::parse(const QStringList& arguments) {
    // Going back to the defaults first means that a second call inherits nothing from an earlier
    // one, neither values nor an error.
    options_ = RecordOptions();
    error_.clear();
    // QCommandLineParser::parse() only reports a failure, where process() would print the message
    // and end the program itself. The caller thus decides what to print and with which code to
    // end.
    if (!parser_.parse(arguments)) {
        error_ = parser_.errorText();
        return Outcome::Error;
    }
    if (parser_.isSet(help_))
        return Outcome::Help;
    if (parser_.isSet(version_))
        return Outcome::Version;
    // Values are taken only through options, so a bare COM1 without --port in front of it is
    // refused. Just the first such word is named.
    if (!parser_.positionalArguments().isEmpty()) {
        error_ =
            QStringLiteral("unexpected argument \"%1\"").arg(parser_.positionalArguments().first());
        return Outcome::Error;
    }
    return readValues() ? Outcome::Run : Outcome::Error;
}

// The result is false in every case, so a check can store its message and leave in one statement,
// return fail(...).
bool RecordCommandLine::fail(const QString& text) {
    error_ = text;
    return false;
}

// An option that was not given counts as success and leaves the target empty. That is how no
// threshold stays distinct from a threshold of 0.
bool RecordCommandLine::readThreshold(const QCommandLineOption& option,
                                      std::optional<double>& target) {
    if (!parser_.isSet(option))
        return true;
    double value = 0;
    const QString text = parser_.value(option);
    if (!parseThreshold(text, value))
        return fail(QStringLiteral("--%1 takes a number such as 1.5, 250m or 2k, not \"%2\"")
                        .arg(option.names().first(), text));
    // Reached only with a number that parsed, so after a failure the target is still empty and not
    // half set.
    target = value;
    return true;
}

// The order of the blocks matters where one option leans on another: the output path is read
// before --append is checked, the four thresholds before --exec-on-threshold, and the format
// before --status-every. The order on the command line does not matter, as the parser has seen all
// of it by now.
bool RecordCommandLine::readValues() {
    RecordOptions& o = options_;
    // value() gives an empty text for an option that is absent, and an empty port stands for the
    // one TORVIK uses. The check of isSet() below is what tells that case from a --port given with
    // nothing but blanks.
    o.port = parser_.value(port_).trimmed();
    if (parser_.isSet(port_) && o.port.isEmpty())
        return fail(QStringLiteral("--port needs a port such as COM1 or %1")
                        .arg(QLatin1String(DeviceExample)));
    o.listPorts = parser_.isSet(listPorts_);
    o.waitForPort = parser_.isSet(waitForPort_);
    o.append = parser_.isSet(append_);
    o.fahrenheit = parser_.isSet(fahrenheit_);
    o.quiet = parser_.isSet(quiet_);

    // The text must pass the verdict and also convert, or it is refused. The result counts half
    // seconds, so 2.5 stands for 5 ticks and 0.5 for 1; without the option the default of 2 ticks,
    // one second, remains.
    if (parser_.isSet(sampleTime_)) {
        const QString text = parser_.value(sampleTime_).trimmed();
        if (judgeSampleTimeText(text) != SampleTimeVerdict::Enable ||
            !sampleTicksFromText(text, o.sampleTicks))
            return fail(QStringLiteral("--sample-time takes whole and half seconds, such as 0, "
                                       "0.5, 1 or 2.5, not \"%1\"")
                            .arg(text));
    }
    // isSet() comes first so that the empty text of an absent option is not parsed and refused.
    // The field then keeps its 0, which means no limit.
    if (parser_.isSet(samples_) && !parseCount(parser_.value(samples_), o.samples))
        return fail(QStringLiteral("--samples takes a whole number of 1 or more, not \"%1\"")
                        .arg(parser_.value(samples_)));
    // The result is in milliseconds, the unit in which Recorder compares and times it: 90s stands
    // for 90000.
    if (parser_.isSet(duration_) && !parseDuration(parser_.value(duration_), o.durationMs))
        return fail(QStringLiteral("--duration takes a time such as 90s, 15m or 8h, not \"%1\"")
                        .arg(parser_.value(duration_)));

    // Taken exactly as given, unlike the port, because blanks can be part of a file name.
    o.outputPath = parser_.value(output_);
    if (parser_.isSet(output_) && o.outputPath.isEmpty())
        return fail(QStringLiteral("--output needs a file name"));
    if (o.append && o.outputPath.isEmpty())
        return fail(QStringLiteral("--append needs --output FILE"));

    // Case and surrounding blanks do not count, so CSV is as good as csv. The error message quotes
    // the text as it was typed, not the lowered copy.
    if (parser_.isSet(format_)) {
        const QString format = parser_.value(format_).trimmed().toLower();
        if (format == QLatin1String("text"))
            o.format = OutputFormat::Text;
        else if (format == QLatin1String("csv"))
            o.format = OutputFormat::Csv;
        else if (format == QLatin1String("jsonl"))
            o.format = OutputFormat::JsonLines;
        else
            return fail(QStringLiteral("--format is text, csv or jsonl, not \"%1\"")
                            .arg(parser_.value(format_)));
    }

    if (parser_.isSet(startAt_)) {
        QTime at;
        if (!parseClockTime(parser_.value(startAt_), at))
            return fail(QStringLiteral("--start-at takes a time of day such as 08:30 or "
                                       "08:30:15, not \"%1\"")
                            .arg(parser_.value(startAt_)));
        // Assigning makes the optional hold a value, so midnight, 00:00, counts as a given time
        // and not as none.
        o.startAt = at;
    }
    // The chain stops at the first value that does not parse. readThreshold() has stored the
    // message by then, so a plain false is enough here.
    if (!readThreshold(startAbove_, o.startAbove) || !readThreshold(startBelow_, o.startBelow) ||
        !readThreshold(stopAbove_, o.stopAbove) || !readThreshold(stopBelow_, o.stopBelow))
        return false;

    if (parser_.isSet(exec_)) {
        if (!splitCommandLine(parser_.value(exec_), o.thresholdCommand))
            return fail(QStringLiteral("--exec-on-threshold: a quote is not closed in \"%1\"")
                            .arg(parser_.value(exec_)));
        // Quotes may all be closed and still leave no words, as with a blank text. Later code
        // takes the first word as the program's name, so an empty list must not get through.
        if (o.thresholdCommand.isEmpty())
            return fail(QStringLiteral("--exec-on-threshold needs a command"));
        // The command is run for crossings of these four limits only, so without one of them it
        // would never run. --start-at is not a threshold and does not count here.
        if (!o.startAbove && !o.startBelow && !o.stopAbove && !o.stopBelow)
            return fail(QStringLiteral("--exec-on-threshold needs a threshold: --start-above, "
                                       "--start-below, --stop-above or --stop-below"));
    }

    if (parser_.isSet(statusEvery_)) {
        qint64 seconds = 0;
        // The count arrives as a qint64, and the upper limit keeps the cast to int exact. It also
        // leaves room for Recorder's conversion to milliseconds: 86400 times 1000 is 86400000,
        // well below the largest 32-bit int.
        if (!parseCount(parser_.value(statusEvery_), seconds) || seconds > 86400)
            return fail(QStringLiteral("--status-every takes whole seconds from 1 to 86400, not "
                                       "\"%1\"")
                            .arg(parser_.value(statusEvery_)));
        // Only JSON lines carry a status line. As the default format is text, --status-every
        // without any --format is refused too.
        if (o.format != OutputFormat::JsonLines)
            return fail(QStringLiteral("--status-every needs --format jsonl"));
        o.statusEverySeconds = int(seconds);
    }
    return readBrokerValues();
}

// Without --mqtt the broker's URL stays empty, which means that nothing is published. Any other
// broker option would then have no effect, so it is refused by name instead of being passed over
// silently.
bool RecordCommandLine::readBrokerValues() {
    PublisherSettings& m = options_.mqtt;
    if (!parser_.isSet(mqtt_)) {
        // A new option that depends on --mqtt belongs in this list too, or it would be accepted
        // without a broker and ignored.
        for (const QCommandLineOption* option : {&mqttTopic_, &mqttQos_, &mqttClientId_, &mqttCa_,
                                                 &mqttCredentials_, &mqttQueue_, &mqttKeepAlive_}) {
            if (parser_.isSet(*option))
                return fail(QStringLiteral("--%1 needs --mqtt URL").arg(option->names().first()));
        }
        return true;
    }
    m.brokerUrl = parser_.value(mqtt_).trimmed();
    QString error;
    // The parsed address serves only to check the URL and to learn whether it asks for TLS; the
    // settings carry the URL on as text.
    const std::optional<BrokerAddress> address = BrokerAddress::parse(m.brokerUrl, &error);
    if (!address)
        return fail(QStringLiteral("--mqtt: ") + error);

    if (parser_.isSet(mqttTopic_)) {
        m.topicPrefix = parser_.value(mqttTopic_).trimmed();
        // Topics are formed as PREFIX/reading, so a slash left at the end would put an empty level
        // in between: lab/bench1// becomes lab/bench1. A prefix of slashes alone ends up empty and
        // is refused below, because an empty one stands for the default.
        while (m.topicPrefix.endsWith(QLatin1Char('/')))
            m.topicPrefix.chop(1);
        // MQTT reserves + and # as wildcards for subscriptions and does not allow them in a topic
        // that is published to.
        if (m.topicPrefix.isEmpty() || m.topicPrefix.contains(QLatin1Char('+')) ||
            m.topicPrefix.contains(QLatin1Char('#')))
            return fail(QStringLiteral("--mqtt-topic takes a prefix such as lab/bench1, without "
                                       "+ or #, not \"%1\"")
                            .arg(parser_.value(mqttTopic_)));
    }
    if (parser_.isSet(mqttQos_)) {
        const QString qos = parser_.value(mqttQos_).trimmed();
        // Compared as text so that 01 or +1, which toInt() would accept, are refused. MQTT also
        // has a level 2, which is not offered here.
        if (qos != QLatin1String("0") && qos != QLatin1String("1"))
            return fail(QStringLiteral("--mqtt-qos is 0 or 1, not \"%1\"").arg(qos));
        m.qos = qos.toInt();
    }
    m.clientId = parser_.value(mqttClientId_);
    // An empty id is what an absent option gives, so an explicit empty one could not be told from
    // it later on.
    if (parser_.isSet(mqttClientId_) && m.clientId.isEmpty())
        return fail(QStringLiteral("--mqtt-client-id needs an id"));
    m.caFile = parser_.value(mqttCa_);
    if (parser_.isSet(mqttCa_) && !address->tls)
        return fail(QStringLiteral("--mqtt-ca needs an mqtts:// broker"));
    m.credentialsFile = parser_.value(mqttCredentials_);
    if (parser_.isSet(mqttCredentials_) && m.credentialsFile.isEmpty())
        return fail(QStringLiteral("--mqtt-credentials needs a file name"));
    if (parser_.isSet(mqttQueue_)) {
        qint64 bound = 0;
        // The upper limit fits an int, so the cast below loses nothing.
        if (!parseCount(parser_.value(mqttQueue_), bound) || bound > 10000000)
            return fail(QStringLiteral("--mqtt-queue takes a whole number from 1 to 10000000, "
                                       "not \"%1\"")
                            .arg(parser_.value(mqttQueue_)));
        m.queueBound = int(bound);
    }
    if (parser_.isSet(mqttKeepAlive_)) {
        qint64 seconds = 0;
        // MQTT sends the keep-alive time as a 16-bit number of seconds, hence the upper end of
        // 65535.
        if (!parseCount(parser_.value(mqttKeepAlive_), seconds) || seconds < 5 || seconds > 65535)
            return fail(QStringLiteral("--mqtt-keepalive takes whole seconds from 5 to 65535, not "
                                       "\"%1\"")
                            .arg(parser_.value(mqttKeepAlive_)));
        m.keepAliveSeconds = int(seconds);
    }
    return true;
}
