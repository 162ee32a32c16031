#pragma once

#include "core/Measurement.h"
#include "core/SampleRecord.h"

#include <QtGlobal>

#include <array>

// A table of the newest samples held as a ring: entering a sample writes one entry, and entry k
// is found from where the ring starts, so nothing is moved as samples arrive.
template <std::size_t N> class SampleRing {
public:
    static constexpr std::size_t size() { return N; }
    const SampleRecord& operator[](std::size_t k) const { return entries_[slot(k)]; }
    SampleRecord& operator[](std::size_t k) { return entries_[slot(k)]; }
    // Entry 0 becomes a new slot before the others, which each stand one entry further on.
    SampleRecord& pushFront() {
        start_ = start_ == 0 ? N - 1 : start_ - 1;
        return entries_[start_];
    }
    // Entry N - 1 becomes a new slot after the others, which each stand one entry nearer.
    SampleRecord& pushBack() {
        SampleRecord& slot = entries_[start_];
        start_ = start_ + 1 == N ? 0 : start_ + 1;
        return slot;
    }

private:
    std::size_t slot(std::size_t k) const {
        const std::size_t at = start_ + k;
        return at >= N ? at - N : at;
    }
    std::array<SampleRecord, N> entries_{};
    std::size_t start_ = 0;
};

// The sample count of the run and the two in-memory tables that spare the list and the graph
// reading the file for the newest samples. The main window owns the one instance; the list and
// graph windows read it, and the graph's reset and the replay restart the count.
class SampleTables {
public:
    static constexpr int RecentCount = 100;
    static constexpr int GraphCount = 400;

    // Index of the newest sample, -1 when there is none; the number of samples is one more.
    qint32 lastIndex() const { return LastIndex; }
    // The next sample is stored as sample 0 again. The tables and the store keep their contents.
    void restartCount() {
        enterCollected();
        LastIndex = -1;
    }
    // Makes room for a new sample and returns its index.
    qint32 advance() { return ++LastIndex; }

    // Enters the sample with index lastIndex(): it becomes entry 0 of the recent table, and entry
    // lastIndex() of the graph table while that is below 400, else entry 399 with the older ones
    // moved down. The graph entry carries `graphValue` instead of the record's value.
    void add(const SampleRecord& record, double graphValue);
    void add(SampleRecord&& record, double graphValue);
    // As add() with the record's bytes, for a file that loads: the record is made only when the
    // tables are looked at, and only for the samples they still hold then.
    void collect(const SampleRecord::Bytes& record, double graphValue);

    // Entry k is the sample with index lastIndex() - k; entries beyond lastIndex() are undefined.
    const SampleRing<RecentCount>& recentSamples() const {
        enterCollected();
        return RecentSamples;
    }
    // Entry n is sample n while lastIndex() < 400; afterwards entry k is the sample with index
    // lastIndex() - 399 + k.
    const SampleRing<GraphCount>& graphSamples() const {
        enterCollected();
        return GraphSamples;
    }

    // The value a sample shows in the graph: an overload stands at its range's full scale.
    static double graphValueOf(const Measurement& m);

private:
    void enter(SampleRecord&& record, double graphValue, qint32 index) const;
    void enterCollected() const;

    qint32 LastIndex = -1;
    // Entered by the readers' first look after a collect().
    mutable SampleRing<RecentCount> RecentSamples;
    mutable SampleRing<GraphCount> GraphSamples;
    struct Collected {
        SampleRecord::Bytes record;
        double graphValue;
        qint32 index;
    };
    // The newest collected samples, oldest first from collectedFirst_; GraphCount of them fill
    // both tables.
    mutable std::array<Collected, GraphCount> collected_{};
    mutable std::size_t collectedFirst_ = 0;
    mutable std::size_t collectedCount_ = 0;
};
