#include "recorder/LineWriter.h"

#include <QDeadlineTimer>

LineWriter::LineWriter(int fd, qsizetype bound, QObject* parent)
    : QObject(parent), stream_(new OutputStream(fd, this)), bound_(bound) {
    connect(stream_, &OutputStream::ready, this, [this] {
        // A line that left while nothing else waited may have failed on its way.
        if (queue_.empty() && !closed_) {
            const OutputStream::Outcome outcome = stream_->settle(0);
            if (outcome.failed)
                close(outcome);
        }
        drain();
    });
}

void LineWriter::write(const QByteArray& line) {
    if (closed_)
        return;
    if (queuedBytes_ + line.size() > bound_ && !queue_.empty()) {
        ++dropped_;
        return;
    }
    queue_.push_back(line);
    queuedBytes_ += line.size();
    drain();
}

void LineWriter::drain() {
    // Readiness is asked for each line, as the reader may have stopped taking any.
    while (!queue_.empty() && !closed_) {
        const QByteArray& line = queue_.front();
        const OutputStream::Outcome outcome =
            stream_->write(line.constData() + frontWritten_, line.size() - frontWritten_);
        if (outcome.failed) {
            close(outcome);
            break;
        }
        if (outcome.full)
            break;
        frontWritten_ += outcome.written;
        if (frontWritten_ == line.size()) {
            queuedBytes_ -= line.size();
            queue_.pop_front();
            frontWritten_ = 0;
        }
    }
    if (!closed_)
        stream_->watch(!queue_.empty());
}

void LineWriter::flush(std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    while (!queue_.empty() && !closed_) {
        if (!stream_->waitWritable(int(deadline.remainingTime())))
            break;
        drain();
    }
    if (!closed_) {
        const OutputStream::Outcome outcome = stream_->settle(int(deadline.remainingTime()));
        if (outcome.failed)
            close(outcome);
    }
    dropped_ += quint64(queue_.size());
    queue_.clear();
    queuedBytes_ = 0;
    frontWritten_ = 0;
    stream_->watch(false);
}

void LineWriter::close(const OutputStream::Outcome& failure) {
    closed_ = true;
    readerGone_ = failure.readerGone;
    error_ = failure.error;
    // A reader that went away took all it wanted: nothing is lost to it. A line on its way when
    // the stream failed is lost like those still queued.
    if (!readerGone_)
        dropped_ += quint64(queue_.size()) + (failure.lost > 0 ? 1 : 0);
    queue_.clear();
    queuedBytes_ = 0;
    frontWritten_ = 0;
    stream_->watch(false);
    if (onClosed)
        onClosed();
}
