#include "core/SampleTables.h"

#include "core/DataFile.h"
#include "core/Real48.h"
#include "core/SampleStore.h"

#include <algorithm>

void SampleTables::add(const SampleRecord& record, double graphValue) {
    add(SampleRecord(record), graphValue);
}

void SampleTables::add(SampleRecord&& record, double graphValue) {
    SampleRecord& entry = LastIndex < GraphCount ? GraphSamples[std::size_t(std::max(LastIndex, 0))]
                                                 : GraphSamples.pushBack();
    entry = record;
    entry.Value = graphValue;
    RecentSamples.pushFront() = std::move(record);
}

double SampleTables::graphValueOf(const Measurement& m) {
    if (m.isOverload())
        return roundedToReal48(m.PrefixFactor * m.FullScale);
    return roundedToReal48(m.Value);
}

void SampleStorage::store(const Measurement& m, bool recording, DataFile* dataFile) {
    SampleRecord record = SampleRecord::fromMeasurement(m);
    const qint32 index = tables_.advance();
    try {
        if (store_.isOpen())
            store_.write(index, record);
        if (recording && dataFile && dataFile->isOpen())
            dataFile->writeLine(m);
    } catch (...) {
        // The count has advanced, so the tables must take the sample too: otherwise every older
        // entry would stand one index too high and the list and graph would show each sample
        // under its neighbour's number.
        tables_.add(std::move(record), SampleTables::graphValueOf(m));
        throw;
    }
    tables_.add(std::move(record), SampleTables::graphValueOf(m));
}
