#pragma once

#include <QObject>
#include <QString>

#include <memory>

// The end of a stream that the program writes to and must never wait on, given by its file
// descriptor: standard output, which may be a pipe whose reader stops taking anything, a
// terminal or a file. On Windows a thread of its own makes the writes, one chunk at a time, as
// neither an anonymous pipe nor a console tells when it would take more.
class OutputStream : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        qint64 written = 0; // bytes taken by this call
        bool full = false;  // the stream takes nothing now; ready() follows when it does
        // Nothing more can be written; readerGone when its reader went away.
        bool failed = false;
        bool readerGone = false;
        QString error;
        // Of the bytes taken earlier, those that never left (Windows: the chunk that failed).
        qint64 lost = 0;
    };

    explicit OutputStream(int fd, QObject* parent = nullptr);
    ~OutputStream() override;

    // Never waits.
    Outcome write(const char* data, qint64 size);
    // Waits at most timeoutMs (0: not at all) until the stream takes more; true when it does.
    bool waitWritable(int timeoutMs);
    // Waits at most timeoutMs until everything taken has left the program, and tells of a
    // failure found on the way.
    Outcome settle(int timeoutMs);
    // While on, ready() follows when the stream takes more again.
    void watch(bool on);

signals:
    // Also when a chunk on its way failed: write() or settle() then tell.
    void ready();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
