/*
 * Keeps the newest samples in two rings for the list and the graph. collect() only queues encoded
 * bytes; a reader's first look, add() or restartCount() has the queue decoded, oldest first, and
 * entered into both tables.
 */
#include "core/SampleTables.h"

#include "core/Real48.h"

#include <algorithm>

void SampleTables::add(const SampleRecord& record, double graphValue) {
    add(SampleRecord(record), graphValue);
}

void SampleTables::add(SampleRecord&& record, double graphValue) {
    enterCollected();
    enter(std::move(record), graphValue, LastIndex);
}

void SampleTables::enter(SampleRecord&& record, double graphValue, qint32 index) const {
    // Samples 0 to 399 go to their own entries; from 400 on, each takes the slot of the oldest and
    // becomes entry 399.
    SampleRecord& entry = index < GraphCount ? GraphSamples[std::size_t(std::max(index, 0))]
                                             : GraphSamples.pushBack();
    entry = record;
    entry.Value = graphValue;
    // Moved last, since the graph entry is copied from it.
    RecentSamples.pushFront() = std::move(record);
}

void SampleTables::collect(const SampleRecord::Bytes& record, double graphValue) {
    if (collectedCount_ == collected_.size()) {
        // The newer ones overwrite every entry it would take: a ring's entries stand relative to
        // where it starts, so dropping it changes nothing a reader sees.
        collectedFirst_ = (collectedFirst_ + 1) % collected_.size();
        --collectedCount_;
    }
    // After a drop from a full queue that started at 0, this is (1 + 399) % 400 = 0, the slot just
    // freed.
    Collected& slot = collected_[(collectedFirst_ + collectedCount_) % collected_.size()];
    slot.record = record;
    slot.graphValue = graphValue;
    // Kept because LastIndex may have moved on by the time the sample is entered.
    slot.index = LastIndex;
    ++collectedCount_;
}

void SampleTables::enterCollected() const {
    for (; collectedCount_ > 0; --collectedCount_) {
        const Collected& next = collected_[collectedFirst_];
        enter(SampleRecord::decode(next.record), next.graphValue, next.index);
        collectedFirst_ = (collectedFirst_ + 1) % collected_.size();
    }
    collectedFirst_ = 0;
}

double SampleTables::graphValueOf(const Measurement& m) {
    if (m.isOverload())
        return roundedToReal48(m.PrefixFactor * m.FullScale);
    return roundedToReal48(m.Value);
}
