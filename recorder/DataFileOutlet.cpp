/*
 * Opens the data file, writes the lines the pipeline has not handled itself, and reports each
 * storage outage once when it starts and once when it ends. open() comes before take(), and
 * finish() closes through the pipeline, not the file directly. The flags set on the way decide
 * whether the file may be removed again and what finish() returns.
 */
#include "recorder/DataFileOutlet.h"

#include "platform/Clock.h"
#include "platform/Exception.h"

#include <QFile>
#include <QFileInfo>

DataFileOutlet::DataFileOutlet(ReadingPipeline& pipeline, QString path, DataFile::Existing existing,
                               Messages& messages, const Clock& clock)
    : pipeline_(pipeline), file_(pipeline.dataFile()), path_(std::move(path)), existing_(existing),
      messages_(messages), clock_(clock) {}

void DataFileOutlet::open() {
    // Asked before create(), which would make the answer true. exists() follows links and is false
    // for a dangling one, so the link itself is tested too; otherwise it would count as made here
    // and removeIfUntouched() could delete it.
    const bool existed = QFileInfo::exists(path_) || QFileInfo(path_).isSymLink();
    try {
        file_.create(path_, existing_);
    } catch (const InOutError& e) {
        // The message of a refusal names the file already; the system's does not.
        if (e.message().contains(path_))
            throw;
        throw InOutError(QStringLiteral("%1: %2").arg(path_, e.message()));
    }
    created_ = !existed;
}

bool DataFileOutlet::untouched() const {
    return created_ && !written_;
}

void DataFileOutlet::removeIfUntouched() {
    if (!untouched())
        return;
    file_.flushAndClose();
    QFile::remove(path_);
    // A second call then finds nothing to remove.
    created_ = false;
}

void DataFileOutlet::take(const RecordedReading& reading) {
    // Set before the write is tried, so even a failed one rules out removal.
    written_ = true;
    if (reading.pipelineWroteLine) {
        outcome(reading.outcome.storageError, reading.outcome.storageRecovered);
        return;
    }
    // Processed before the recording began: its line is written here.
    try {
        file_.writeLine(*reading.measurement);
    } catch (const InOutError& e) {
        // Starts an outage just as a failed pipeline write does; a later reading's outcome reports
        // the recovery.
        outcome(e.message(), false);
    }
}

void DataFileOutlet::outcome(const QString& storageError, bool recovered) {
    const auto now = [this] { return clock_.timeOfDay().toString(QStringLiteral("HH:mm:ss")); };
    if (!storageError.isEmpty() && !inOutage_) {
        // The reason is the message's first line; the rest is the window's wording.
        messages_.say(QStringLiteral("%1 cannot write %2: %3; the readings wait in memory")
                          .arg(now(), path_, storageError.section(QLatin1Char('\n'), 0, 0)));
        inOutage_ = true;
    } else if (recovered && inOutage_) {
        messages_.say(QStringLiteral("%1 %2 is written again").arg(now(), path_));
        inOutage_ = false;
    }
}

bool DataFileOutlet::finish() {
    try {
        // The lines that still wait go first.
        pipeline_.closeDataFile();
    } catch (const InOutError& e) {
        messages_.say(QStringLiteral("cannot close %1: %2").arg(path_, e.message()));
        failed_ = true;
    }
    return !failed_ && !inOutage_;
}
