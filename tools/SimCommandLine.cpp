/*
 * Declares the simulator's options and turns an argument list into a checked SimOptions. parse()
 * resets the earlier result, lets the Qt parser split the arguments, then converts and checks the
 * values one after another, stopping at the first failure with m_error set. Number options other
 * than the seed go through readCount(). After a failure the options may be partly filled, so they
 * are to be used only when parse() returned true.
 */
#include "tools/SimCommandLine.h"

// m_parser has to stay the first member: the help and version options are created by calls on it
// during initialisation. Those two are registered by these calls, the others by addOptions()
// below.
SimCommandLine::SimCommandLine()
    : m_help(m_parser.addHelpOption()), m_version(m_parser.addVersionOption()),
      m_script(QStringLiteral("script"),
               QStringLiteral("Send the reply lines of <file> in turn, from the top again after "
                              "the last."),
               QStringLiteral("file")),
      m_seed(QStringLiteral("seed"),
             QStringLiteral("Seed of the built-in reading sequence and of the line noise "
                            "(default 1)."),
             QStringLiteral("n")),
      m_silent(QStringLiteral("silent"), QStringLiteral("Read the requests but never answer.")),
      m_silentAfter(QStringLiteral("silent-after"),
                    QStringLiteral("Answer <n> requests, then fall silent."), QStringLiteral("n")),
      m_noise(QStringLiteral("noise"),
              QStringLiteral("Disturb <percent> of the replies with changed and added "
                             "characters."),
              QStringLiteral("percent")),
      m_slow(QStringLiteral("slow"),
             QStringLiteral("Wait <ms> milliseconds after a request before the reply starts."),
             QStringLiteral("ms")),
      m_hangupAfter(QStringLiteral("hangup-after"),
                    QStringLiteral("Close the line after <n> replies and end, like an unplugged "
                                   "adapter."),
                    QStringLiteral("n")),
      m_link(QStringLiteral("link"),
             QStringLiteral("Also make <path> a symbolic link to the device (an old link there "
                            "is replaced); removed at the end."),
             QStringLiteral("path")),
      m_count(QStringLiteral("count"), QStringLiteral("End after <n> replies."),
              QStringLiteral("n")),
      m_verbose(QStringLiteral("verbose"),
                QStringLiteral("Report every request and reply on standard error.")) {
    m_parser.setApplicationDescription(
        QStringLiteral("Plays the meter on a pseudo-terminal: prints the device path as the first "
                       "line, then answers each request byte \"M\" with one reply line at "
                       "1200 baud."));
    // An option missing from this list would be reported as unknown, so a new member has to be
    // added here too.
    m_parser.addOptions({m_script, m_seed, m_silent, m_silentAfter, m_noise, m_slow, m_hangupAfter,
                         m_link, m_count, m_verbose});
}

bool SimCommandLine::parse(const QStringList& arguments) {
    m_options = SimOptions();
    m_error.clear();
    // Unlike process(), the parser's parse() neither prints nor ends the program; the caller
    // decides what to do with the error.
    if (!m_parser.parse(arguments)) {
        m_error = m_parser.errorText();
        return false;
    }
    if (!m_parser.positionalArguments().isEmpty()) {
        m_error =
            QStringLiteral("Unexpected argument: %1").arg(m_parser.positionalArguments().first());
        return false;
    }
    // Leaves before the values are checked, so --help together with a bad --seed still succeeds.
    // The options then hold their defaults.
    if (helpRequested() || versionRequested())
        return true;

    // value() gives an empty string for an option that was not given, which matches the meaning of
    // empty in SimOptions.
    m_options.scriptPath = m_parser.value(m_script);
    m_options.linkPath = m_parser.value(m_link);
    m_options.verbose = m_parser.isSet(m_verbose);
    m_options.faults.silent = m_parser.isSet(m_silent);
    // isSet() tells an empty value, as in --script=, from an absent option; without this test the
    // former would quietly select the built-in sequence.
    if (m_parser.isSet(m_script) && m_options.scriptPath.isEmpty()) {
        m_error = QStringLiteral("--script needs a file name");
        return false;
    }
    if (m_parser.isSet(m_link) && m_options.linkPath.isEmpty()) {
        m_error = QStringLiteral("--link needs a path");
        return false;
    }
    if (m_parser.isSet(m_seed)) {
        bool ok = false;
        // Not read with readCount(), whose int ends at 2147483647, while a seed may use all 32
        // bits. Text such as "-1" or "4294967296" fails the conversion.
        const uint seed = m_parser.value(m_seed).toUInt(&ok);
        if (!ok) {
            m_error = QStringLiteral("--seed needs a whole number from 0 to 4294967295, not \"%1\"")
                          .arg(m_parser.value(m_seed));
            return false;
        }
        m_options.seed = seed;
    }
    // Read as a plain number first because the fault option holds a duration; it stays 0, no
    // delay, when --slow is absent.
    int slowMs = 0;
    if (!readCount(m_silentAfter, &m_options.faults.silentAfter) ||
        !readCount(m_noise, &m_options.faults.noisePercent) || !readCount(m_slow, &slowMs) ||
        !readCount(m_hangupAfter, &m_options.faults.hangupAfter) ||
        !readCount(m_count, &m_options.faults.count))
        return false;
    // Negative numbers were already refused by readCount(), so the upper end is all that is left
    // to test; 100 itself is accepted.
    if (m_options.faults.noisePercent > 100) {
        m_error = QStringLiteral("--noise takes a percentage from 0 to 100, not %1")
                      .arg(m_options.faults.noisePercent);
        return false;
    }
    m_options.faults.slow = std::chrono::milliseconds(slowMs);
    return true;
}

// Reflects the last parse(), so it has meaning only after that call.
bool SimCommandLine::helpRequested() const {
    return m_parser.isSet(m_help);
}

bool SimCommandLine::versionRequested() const {
    return m_parser.isSet(m_version);
}

// Leaves the target as it is when the option is not given.
bool SimCommandLine::readCount(const QCommandLineOption& option, int* target) {
    if (!m_parser.isSet(option))
        return true;
    // When an option is repeated, the last value counts: --count 5 --count 7 gives 7.
    const QString text = m_parser.value(option);
    bool ok = false;
    const int value = text.toInt(&ok);
    // "5x", an empty text and 2147483648 fail the conversion; "-1" converts and is refused by its
    // sign. Zero passes, so --count 0 is a real limit, not the same as no limit.
    if (!ok || value < 0) {
        m_error = QStringLiteral("--%1 needs a whole number of 0 or more, not \"%2\"")
                      .arg(option.names().first(), text);
        return false;
    }
    *target = value;
    return true;
}
