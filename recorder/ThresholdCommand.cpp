/*
 * Starts the user's command when a reading crosses a threshold. ThresholdCommand describes the
 * crossing as "NAME=value" entries, and the launcher adds these to the inherited environment and
 * starts the program detached.
 */
#include "recorder/ThresholdCommand.h"

#include "core/CsvExport.h"
#include "core/Measurement.h"
#include "platform/BrokenPipe.h"
#include "recorder/ReadingFormats.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Twelve significant digits hide binary rounding: 0.1 + 0.2 becomes "0.3". Larger numbers turn to
// exponents, so 1e12 gives "1e+12".
QString number(double value) {
    return QString::number(value, 'g', 12);
}

} // namespace

bool DetachedLauncher::launch(const QString& program, const QStringList& arguments,
                              const QStringList& environment, QString& error) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        // Splits at the first equals sign only, so a value may hold more of them: "A=b=c" sets A
        // to "b=c". An inherited variable of the same name is replaced.
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    process.setProcessEnvironment(env);
    // Standard input and output stay away from the readings on ours.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    // The command gets the broken pipe signal as any program would; the recorder ignores it.
    const bool started = BrokenPipe::startDetached(process);
    if (!started)
        error = process.errorString();
    return started;
}

ThresholdCommand::ThresholdCommand(QStringList command, CommandLauncher& launcher)
    : command_(std::move(command)), launcher_(launcher) {}

QStringList ThresholdCommand::environmentFor(const Triggers::Crossing& crossing,
                                             const Measurement& m) {
    return {
        QStringLiteral("TORVIK_THRESHOLD=") + Triggers::name(crossing.kind),
        QStringLiteral("TORVIK_LIMIT=") + number(crossing.limit),
        QStringLiteral("TORVIK_VALUE=") + number(crossing.value),
        QStringLiteral("TORVIK_UNIT=") + CsvRows::baseUnitOf(m.UnitText),
        QStringLiteral("TORVIK_READING=") + shownReading(m),
        QStringLiteral("TORVIK_FUNCTION=") + m.FunctionCode,
        QStringLiteral("TORVIK_TIME=") + m.TimeText,
    };
}

bool ThresholdCommand::run(const Triggers::Crossing& crossing, const Measurement& m,
                           QString& error) {
    // No command set counts as success, and error is left as it was.
    if (command_.isEmpty())
        return true;
    return launcher_.launch(command_.first(), command_.mid(1), environmentFor(crossing, m), error);
}
