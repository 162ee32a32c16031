#include "platform/OutputStream.h"

#ifdef Q_OS_UNIX

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

struct OutputStream::Impl {
    int fd;
    QSocketNotifier* notifier = nullptr;
};

namespace {

bool pollWritable(int fd, int timeoutMs) {
    pollfd p{fd, POLLOUT, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n >= 0 || errno != EINTR)
            // An error or hang-up is found by the write that follows.
            return n > 0;
    }
}

} // namespace

OutputStream::OutputStream(int fd, QObject* parent) : QObject(parent), d_(new Impl{fd}) {}

OutputStream::~OutputStream() = default;

OutputStream::Outcome OutputStream::write(const char* data, qint64 size) {
    Outcome outcome;
    // Standard output blocks: a write is made only when the reader has room for it. A pipe with
    // room takes a line of up to PIPE_BUF bytes in one go.
    while (pollWritable(d_->fd, 0)) {
        const ssize_t n = ::write(d_->fd, data, std::size_t(size));
        if (n >= 0) {
            outcome.written = n;
            return outcome;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        outcome.failed = true;
        outcome.readerGone = errno == EPIPE;
        outcome.error = QString::fromLocal8Bit(std::strerror(errno));
        return outcome;
    }
    outcome.full = true;
    return outcome;
}

bool OutputStream::waitWritable(int timeoutMs) {
    return pollWritable(d_->fd, timeoutMs);
}

OutputStream::Outcome OutputStream::settle(int) {
    // What write() took is the system's already.
    return {};
}

void OutputStream::watch(bool on) {
    if (on && !d_->notifier) {
        d_->notifier = new QSocketNotifier(d_->fd, QSocketNotifier::Write, this);
        connect(d_->notifier, &QSocketNotifier::activated, this, &OutputStream::ready);
    }
    if (d_->notifier && d_->notifier->isEnabled() != on)
        d_->notifier->setEnabled(on);
}

#else

#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <io.h>
#include <mutex>
#include <utility>
#include <windows.h>

namespace {

// What the stream and its writing thread share; the thread keeps it as long as it runs, which
// may be longer than the stream when a write never returns.
struct Channel {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::mutex mutex;
    std::condition_variable changed;
    QByteArray chunk;
    bool busy = false; // a chunk is on its way
    bool stop = false;
    DWORD error = 0; // of the write that failed; nothing is written after it
    qint64 lost = 0;
    OutputStream* owner = nullptr; // null once the stream is gone
};

bool meansReaderGone(DWORD error) {
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
           error == ERROR_PIPE_NOT_CONNECTED;
}

QString systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = length ? QString::fromWCharArray(text, int(length)).trimmed()
                             : QStringLiteral("Windows error %1").arg(error);
    LocalFree(text);
    // "The pipe is being closed." reads as a reason within a sentence without its full stop.
    if (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    return message;
}

DWORD WINAPI writeChunks(void* parameter) {
    const std::shared_ptr<Channel> channel = *static_cast<std::shared_ptr<Channel>*>(parameter);
    delete static_cast<std::shared_ptr<Channel>*>(parameter);
    Channel& c = *channel;
    std::unique_lock<std::mutex> lock(c.mutex);
    for (;;) {
        c.changed.wait(lock, [&c] { return c.stop || c.busy; });
        if (c.stop)
            return 0;
        const QByteArray chunk = c.chunk;
        lock.unlock();
        qint64 done = 0;
        DWORD error = 0;
        while (done < chunk.size()) {
            DWORD n = 0;
            if (!WriteFile(c.handle, chunk.constData() + done, DWORD(chunk.size() - done), &n,
                           nullptr)) {
                error = GetLastError();
                break;
            }
            done += n;
            // Only a pipe that another program put into non-blocking mode takes nothing.
            if (n == 0)
                Sleep(20);
        }
        lock.lock();
        c.busy = false;
        c.chunk.clear();
        if (error != 0) {
            c.error = error;
            c.lost = chunk.size() - done;
        }
        c.changed.notify_all();
        if (OutputStream* owner = c.owner)
            QMetaObject::invokeMethod(
                owner, [owner] { emit owner->ready(); }, Qt::QueuedConnection);
        if (error != 0)
            return 0;
    }
}

} // namespace

struct OutputStream::Impl {
    std::shared_ptr<Channel> channel = std::make_shared<Channel>();
    HANDLE thread = nullptr;

    // Under the channel's lock.
    Outcome failure() {
        Outcome outcome;
        outcome.failed = true;
        outcome.readerGone = meansReaderGone(channel->error);
        outcome.error = systemMessage(channel->error);
        outcome.lost = std::exchange(channel->lost, 0);
        return outcome;
    }
};

OutputStream::OutputStream(int fd, QObject* parent) : QObject(parent), d_(new Impl) {
    d_->channel->handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    d_->channel->owner = this;
}

OutputStream::~OutputStream() {
    bool busy = false;
    {
        const std::lock_guard<std::mutex> lock(d_->channel->mutex);
        d_->channel->owner = nullptr;
        d_->channel->stop = true;
        busy = d_->channel->busy;
        d_->channel->changed.notify_all();
    }
    if (!d_->thread)
        return;
    // A write that a reader holds up forever is called off; if it does not return, the thread
    // is left to the end of the program.
    if (busy)
        CancelSynchronousIo(d_->thread);
    WaitForSingleObject(d_->thread, busy ? 100 : INFINITE);
    CloseHandle(d_->thread);
}

OutputStream::Outcome OutputStream::write(const char* data, qint64 size) {
    Channel& c = *d_->channel;
    const std::lock_guard<std::mutex> lock(c.mutex);
    Outcome outcome;
    if (c.error != 0 || c.handle == INVALID_HANDLE_VALUE || c.handle == nullptr) {
        if (c.error == 0)
            c.error = ERROR_INVALID_HANDLE;
        return d_->failure();
    }
    if (c.busy) {
        outcome.full = true;
        return outcome;
    }
    if (!d_->thread) {
        auto* handOver = new std::shared_ptr<Channel>(d_->channel);
        d_->thread = CreateThread(nullptr, 0, writeChunks, handOver, 0, nullptr);
        if (!d_->thread) {
            delete handOver;
            c.error = GetLastError();
            return d_->failure();
        }
    }
    c.chunk = QByteArray(data, size);
    c.busy = true;
    c.changed.notify_all();
    outcome.written = size;
    return outcome;
}

bool OutputStream::waitWritable(int timeoutMs) {
    Channel& c = *d_->channel;
    std::unique_lock<std::mutex> lock(c.mutex);
    c.changed.wait_for(lock, std::chrono::milliseconds(qMax(timeoutMs, 0)),
                       [&c] { return !c.busy; });
    return !c.busy;
}

OutputStream::Outcome OutputStream::settle(int timeoutMs) {
    waitWritable(timeoutMs);
    const std::lock_guard<std::mutex> lock(d_->channel->mutex);
    return d_->channel->error != 0 ? d_->failure() : Outcome();
}

void OutputStream::watch(bool) {
    // ready() follows every chunk the thread has written.
}

#endif

// The meta-object in this object file, not in the one the library's other classes share.
#include "moc_OutputStream.cpp"
