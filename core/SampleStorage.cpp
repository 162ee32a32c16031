/*
 * Takes each sample through the tables, the store and the data file, and queues what cannot be
 * written. Both store() overloads end in one path: the tables first, then the queue, then the
 * sample's own record and line. On a held-back sample, recordDue and lineTo tell what is still to
 * be written; an entry with neither leaves the queue.
 */
#include "core/SampleStorage.h"

#include "core/DataFile.h"
#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "platform/Exception.h"

#include <algorithm>

namespace {

QString outageMessage(const InOutError& error, const QString& path, std::size_t limit) {
    return error.message() + QLatin1Char('\n') +
           QStringLiteral("%1: the readings are kept in memory and written as soon as there is "
                          "room again (the newest %2 readings at most).")
               .arg(path)
               .arg(limit);
}

} // namespace

StorageEvent SampleStorage::store(const Measurement& m, bool recording, DataFile* dataFile) {
    return store(SampleRecord::fromMeasurement(m).encode(), SampleTables::graphValueOf(m),
                 recording ? dataFile : nullptr, &m);
}

StorageEvent SampleStorage::store(const SampleRecord::Bytes& record, double graphValue,
                                  DataFile* dataFile, const Measurement* reading) {
    // The tables take every sample, so their entries keep matching the count.
    const qint32 index = tables_.advance();
    // collect() stamps the sample with the index advance() has just set. It comes before the
    // writes, so a full disk does not keep a sample from the tables.
    tables_.collect(record, graphValue);
    const bool toFile = dataFile && reading && dataFile->isOpen();
    HeldBack sample{index, record, store_.isOpen(), toFile ? dataFile : nullptr, {}};
    const auto holdSample = [&] {
        // The line is made only when it has to wait.
        if (sample.lineTo)
            sample.line = formatDataFileLine(reading->TimeText, reading->FunctionCode,
                                             reading->ValueText, reading->UnitText);
        hold(std::move(sample));
    };

    StorageEvent event;
    if (!heldBack_.empty()) {
        if (!writeHeldBack()) {
            // Goes behind the older ones to keep the order. The event stays empty, because this
            // outage was reported when it began.
            holdSample();
            return event;
        }
        event.recovered = true;
    }
    try {
        if (sample.recordDue) {
            store_.write(index, record);
            sample.recordDue = false;
        }
        if (sample.lineTo) {
            sample.lineTo->writeLine(*reading);
            sample.lineTo = nullptr;
        }
    } catch (const InOutError& e) {
        // The marks tell which write threw: recordDue still set means the store, otherwise the
        // data file.
        event.outage = outageMessage(e, sample.recordDue ? store_.path() : sample.lineTo->path(),
                                     heldBackLimit_);
        event.recovered = false;
        holdSample();
    }
    return event;
}

bool SampleStorage::writeHeldBack() {
    try {
        while (!heldBack_.empty()) {
            HeldBack& next = heldBack_.front();
            if (next.recordDue) {
                if (store_.isOpen())
                    store_.write(next.index, next.record);
                // Cleared at once, so that a retry after a failed line does not write the record
                // again. A store closed in the meantime counts as done.
                next.recordDue = false;
            }
            if (next.lineTo) {
                next.lineTo->writeLine(next.line.constData(), next.line.size());
                next.lineTo = nullptr;
            }
            heldBack_.pop_front();
        }
    } catch (const InOutError&) {
        return false;
    }
    return true;
}

void SampleStorage::releaseLinesOf(const DataFile& dataFile) {
    writeHeldBack();
    for (HeldBack& sample : heldBack_) {
        if (sample.lineTo == &dataFile) {
            // The file is about to be closed, so no entry may keep a pointer to it.
            sample.lineTo = nullptr;
            ++lost_;
        }
    }
    heldBack_.erase(std::remove_if(heldBack_.begin(), heldBack_.end(),
                                   [](const HeldBack& s) { return !s.recordDue && !s.lineTo; }),
                    heldBack_.end());
}

void SampleStorage::dropStoreRecords() {
    for (HeldBack& sample : heldBack_)
        sample.recordDue = false;
    heldBack_.erase(std::remove_if(heldBack_.begin(), heldBack_.end(),
                                   [](const HeldBack& s) { return !s.lineTo; }),
                    heldBack_.end());
}

void SampleStorage::hold(HeldBack&& sample) {
    // With a limit of 3 and 3 held, the oldest goes and the new one enters, so 3 remain. lost_
    // grows by one even if both the record and the line were due.
    if (heldBack_.size() >= heldBackLimit_) {
        heldBack_.pop_front();
        ++lost_;
    }
    heldBack_.push_back(std::move(sample));
}
