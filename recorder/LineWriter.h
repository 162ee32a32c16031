#pragma once

#include "platform/OutputStream.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>

// Writes lines to a file descriptor (standard output, through OutputStream) without ever waiting
// for its reader: a line goes out at once while the reader has room, else it waits in a queue of at
// most `bound` bytes, written as the reader takes more; what does not fit is dropped and counted.
// Each line is one write of its own, so a reader at the other end of a pipe sees it whole as soon
// as it is there.
class LineWriter : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype DefaultBound = 1024 * 1024;

    explicit LineWriter(int fd, qsizetype bound = DefaultBound, QObject* parent = nullptr);

    void write(const QByteArray& line);
    // Gives the reader at most `patience` to take what is queued; the rest is dropped.
    void flush(std::chrono::milliseconds patience);

    quint64 droppedLines() const { return dropped_; }
    qsizetype queuedBytes() const { return queuedBytes_; }
    // Nothing more is written: the reader went away, or a write failed (error() says why).
    bool closed() const { return closed_; }
    bool readerGone() const { return readerGone_; }
    const QString& error() const { return error_; }

    // Once, when the writer closes.
    std::function<void()> onClosed;

private:
    void drain();
    void close(const OutputStream::Outcome& failure);

    OutputStream* stream_;
    qsizetype bound_;
    std::deque<QByteArray> queue_;
    qsizetype queuedBytes_ = 0;
    qsizetype frontWritten_ = 0; // of the first queued line
    quint64 dropped_ = 0;
    bool closed_ = false;
    bool readerGone_ = false;
    QString error_;
};
