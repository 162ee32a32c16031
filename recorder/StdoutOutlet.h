/*
 * Declares the outlet that formats readings and leaves the writing, and the count of dropped
 * lines, to a LineWriter it does not own.
 */
#pragma once

#include "recorder/LineWriter.h"
#include "recorder/Messages.h"
#include "recorder/Outlet.h"
#include "recorder/ReadingFormats.h"

#include <chrono>

// The readings on standard output, one line each as they arrive.
class StdoutOutlet : public Outlet {
public:
    StdoutOutlet(OutputFormat format, LineWriter& writer, Messages& messages,
                 std::chrono::milliseconds patienceAtEnd = std::chrono::seconds(1));

    QString name() const override { return QStringLiteral("standard output"); }
    void begin() override;
    void take(const RecordedReading& reading) override;
    void status(const RecorderStatus& status) override;
    bool finish() override;
    quint64 dropped() const override { return writer_.droppedLines(); }

private:
    void closed();

    ReadingLines lines_;
    LineWriter& writer_;
    Messages& messages_;
    std::chrono::milliseconds patienceAtEnd_;
    // Set by a failed write, not by a reader that left, and never cleared; it makes finish()
    // return false.
    bool failed_ = false;
};
