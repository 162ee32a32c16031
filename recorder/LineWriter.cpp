#include "recorder/LineWriter.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

LineWriter::LineWriter(int fd, qsizetype bound, QObject* parent)
    : QObject(parent), fd_(fd), bound_(bound) {}

bool LineWriter::writable(int timeoutMs) const {
    pollfd p{fd_, POLLOUT, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n >= 0 || errno != EINTR)
            // An error or hang-up is found by the write that follows.
            return n > 0;
    }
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
    // A pipe with room takes a line of up to PIPE_BUF bytes in one go; a reading's line is far
    // shorter. Readiness is asked for each line, as the reader may have stopped taking any.
    while (!queue_.empty() && !closed_ && writable(0)) {
        const QByteArray& line = queue_.front();
        const ssize_t n = ::write(fd_, line.constData() + frontWritten_,
                                  std::size_t(line.size() - frontWritten_));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            close(errno);
            break;
        }
        frontWritten_ += n;
        if (frontWritten_ == line.size()) {
            queuedBytes_ -= line.size();
            queue_.pop_front();
            frontWritten_ = 0;
        }
    }
    watch(!queue_.empty() && !closed_);
}

void LineWriter::watch(bool on) {
    if (on && !notifier_) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
    }
    if (notifier_ && notifier_->isEnabled() != on)
        notifier_->setEnabled(on);
}

void LineWriter::flush(std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    while (!queue_.empty() && !closed_) {
        if (!writable(int(deadline.remainingTime())))
            break;
        drain();
    }
    dropped_ += quint64(queue_.size());
    queue_.clear();
    queuedBytes_ = 0;
    frontWritten_ = 0;
    watch(false);
}

void LineWriter::close(int error) {
    closed_ = true;
    readerGone_ = error == EPIPE;
    error_ = QString::fromLocal8Bit(std::strerror(error));
    // A reader that went away took all it wanted: nothing is lost to it.
    if (!readerGone_)
        dropped_ += quint64(queue_.size());
    queue_.clear();
    queuedBytes_ = 0;
    frontWritten_ = 0;
    watch(false);
    if (onClosed)
        onClosed();
}
