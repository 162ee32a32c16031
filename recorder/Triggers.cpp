/*
 * Judges each reading against the thresholds, reporting crossings once but start and stop by where
 * the value stands now.
 */
#include "recorder/Triggers.h"

Triggers::Triggers(QList<Threshold> thresholds, bool startAtTime) {
    for (const Threshold& t : thresholds) {
        watches_ << Watch{t};
        startThresholds_ = startThresholds_ || isStart(t.kind);
    }
    waits_ = startAtTime || startThresholds_;
}

QString Triggers::name(Kind kind) {
    switch (kind) {
    case Kind::StartAbove:
        return QStringLiteral("start-above");
    case Kind::StartBelow:
        return QStringLiteral("start-below");
    case Kind::StopAbove:
        return QStringLiteral("stop-above");
    case Kind::StopBelow:
        return QStringLiteral("stop-below");
    }
    return {};
}

Triggers::Verdict Triggers::judge(std::optional<double> value, bool timeReached, bool recording) {
    Verdict verdict;
    bool pastStart = false;
    bool pastStop = false;
    // An overload or a damaged value is neither past a threshold nor short of it.
    if (value) {
        for (Watch& w : watches_) {
            const Threshold& t = w.threshold;
            const bool above = t.kind == Kind::StartAbove || t.kind == Kind::StopAbove;
            const bool past = above ? *value > t.limit : *value < t.limit;
            if (past && !w.past)
                verdict.crossings << Crossing{t.kind, t.limit, *value};
            // The limit itself is not past: above 5, the values 4, 6, 7, 5, 6 cross twice, at each
            // 6. A reading without a value leaves this as it was, so 6, none, 7 cross once.
            w.past = past;
            (isStart(t.kind) ? pastStart : pastStop) |= past;
        }
    }
    if (!recording)
        verdict.start = timeReached && (!startThresholds_ || pastStart);
    // One reading can both start and stop a recording, when it also lies past a stop threshold.
    verdict.stop = (recording || verdict.start) && pastStop;
    return verdict;
}
