#pragma once

#include "core/DataFile.h"
#include "core/ReadingPipeline.h"
#include "recorder/Messages.h"
#include "recorder/Outlet.h"

class Clock;

// The data file, line for line as TORVIK records it. The pipeline writes each line, and holds the
// lines back in memory while the disk is full; this outlet opens and closes the file, writes the
// line of the reading that started a recording, and says once when the file cannot be written and
// once when the lines that waited are written.
class DataFileOutlet : public Outlet {
public:
    DataFileOutlet(ReadingPipeline& pipeline, QString path, DataFile::Existing existing,
                   Messages& messages, const Clock& clock);

    // Raises InOutError naming the file when it cannot be had.
    void open();
    // The file was made by open() and nothing has been written to it: it may go again.
    bool untouched() const;
    void removeIfUntouched();

    QString name() const override { return path_; }
    void take(const RecordedReading& reading) override;
    bool finish() override;
    // Readings that did not reach the file: given up past the memory's bound, or still waiting
    // when the file was closed.
    quint64 dropped() const override { return quint64(pipeline_.lostSamples()); }

    bool inOutage() const { return inOutage_; }

private:
    void outcome(const QString& storageError, bool recovered);

    ReadingPipeline& pipeline_;
    DataFile& file_;
    QString path_;
    DataFile::Existing existing_;
    Messages& messages_;
    const Clock& clock_;
    bool created_ = false;
    bool written_ = false;
    bool inOutage_ = false;
    bool failed_ = false;
};
