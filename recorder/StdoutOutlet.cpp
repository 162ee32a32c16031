/*
 * Turns readings and status into text lines and passes them to a LineWriter, whose closing is
 * reported back through a callback. A failed write is remembered until finish(), while a reader
 * that left does not count as failure.
 */
#include "recorder/StdoutOutlet.h"

StdoutOutlet::StdoutOutlet(OutputFormat format, LineWriter& writer, Messages& messages,
                           std::chrono::milliseconds patienceAtEnd)
    : lines_(format), writer_(writer), messages_(messages), patienceAtEnd_(patienceAtEnd) {
    // The callback keeps this object's address, so the outlet must not be moved or destroyed while
    // the writer may still call it.
    writer_.onClosed = [this] { closed(); };
}

void StdoutOutlet::closed() {
    // A reader that has gone is the user ending the run (`| head`); a failed write is a fault.
    if (writer_.readerGone()) {
        if (onGone)
            onGone();
        return;
    }
    failed_ = true;
    messages_.say(
        QStringLiteral("standard output: %1; no more readings go there").arg(writer_.error()));
}

void StdoutOutlet::begin() {
    const QByteArray header = lines_.header();
    if (!header.isEmpty())
        writer_.write(header);
}

void StdoutOutlet::take(const RecordedReading& reading) {
    writer_.write(lines_.line(reading));
}

void StdoutOutlet::status(const RecorderStatus& status) {
    const QByteArray line = lines_.statusLine(status);
    if (!line.isEmpty())
        writer_.write(line);
}

bool StdoutOutlet::finish() {
    writer_.flush(patienceAtEnd_);
    return !failed_;
}
