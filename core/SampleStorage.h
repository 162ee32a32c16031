#pragma once

#include "core/Measurement.h"
#include "core/SampleRecord.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <deque>

class DataFile;
class SampleStore;
class SampleTables;

// What storing one sample changed about the files' state.
struct StorageEvent {
    // Set when a sample could not be written while none was held back: an outage begins. The
    // message of the error, and on a second line the file and what happens to the readings.
    QString outage;
    // Every sample held back is written now.
    bool recovered = false;
};

// Stores one processed reading everywhere it is kept, in this order: advances the count, writes
// the record to the store, appends the data file line while recording, enters the record into
// both tables.
//
// A write that fails (a full disk) never stops the logging: the sample is held back in memory,
// in order, with whatever of it is still to be written, and the held-back samples are written
// before the next one, so an outage that passes loses nothing and leaves no empty record. Past
// the limit (HeldBackLimit unless told) the oldest held back are given up and counted.
class SampleStorage {
public:
    static constexpr std::size_t HeldBackLimit = 200000;

    SampleStorage(SampleTables& tables, SampleStore& store,
                  std::size_t heldBackLimit = HeldBackLimit)
        : tables_(tables), store_(store), heldBackLimit_(heldBackLimit) {}

    // A store that is not open (its creation was given up at start-up) is skipped, as is a data
    // file that is not open; with `recording` false no line is written.
    StorageEvent store(const Measurement& m, bool recording, DataFile* dataFile);
    // The same for a record already encoded; the reading's line goes to `dataFile` when one is
    // given and open.
    StorageEvent store(const SampleRecord::Bytes& record, double graphValue,
                       DataFile* dataFile = nullptr, const Measurement* reading = nullptr);

    // Writes what is held back; false when something still is.
    bool writeHeldBack();
    // Before `dataFile` is closed: its lines still held back are written, or given up and
    // counted. Records for the store stay held back.
    void releaseLinesOf(const DataFile& dataFile);

    // The run the held-back records belong to is given up (a file is loaded in its place): they
    // are not written to the store any more. Their data file lines still are.
    void dropStoreRecords();

    qsizetype heldBack() const { return qsizetype(heldBack_.size()); }
    // Samples (records or lines) given up since the start.
    qint64 lost() const { return lost_; }

private:
    struct HeldBack {
        qint32 index;
        SampleRecord::Bytes record;
        bool recordDue;
        DataFile* lineTo; // nullptr once the line is written, or when there is none
        QByteArray line;
    };
    void hold(HeldBack&& sample);

    SampleTables& tables_;
    SampleStore& store_;
    std::size_t heldBackLimit_;
    std::deque<HeldBack> heldBack_;
    qint64 lost_ = 0;
};
