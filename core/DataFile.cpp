#include "core/DataFile.h"

#include "platform/Exception.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Latin-1, as QString::toLatin1 gives it ('?' for what it cannot hold), with line ends blanked.
char* putLineText(char* out, const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        char latin = u < 256 ? char(u) : '?';
        if (latin == '\r' || latin == '\n')
            latin = ' ';
        *out++ = latin;
    }
    return out;
}

#ifdef _WIN32

int createFile(const QString& path, DataFile::Existing existing) {
    int flags = _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT;
    if (existing == DataFile::Existing::Overwrite)
        flags |= _O_TRUNC;
    else if (existing == DataFile::Existing::Refuse)
        flags |= _O_EXCL;
    else
        flags |= _O_APPEND;
    int fd = -1;
    const errno_t error = _wsopen_s(&fd, reinterpret_cast<const wchar_t*>(path.utf16()), flags,
                                    _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (error != 0)
        raiseOsError(error);
    return fd;
}

qint64 fileSize(int fd) {
    return _lseeki64(fd, 0, SEEK_END);
}

// The file is open for writing only; its end is taken as it is.
bool endsWithLineFeed(int, qint64) {
    return true;
}

int writeSome(int fd, const char* data, int count) {
    return _write(fd, data, count);
}

bool syncFile(int fd) {
    return _commit(fd) == 0;
}

void truncateTo(int fd, qint64 size) {
    _chsize_s(fd, size);
    _lseeki64(fd, size, SEEK_SET);
}

int closeFile(int fd) {
    return _close(fd);
}

#else

// Locked as the sample store is, and emptied only once the lock is held: a name that is the
// store's own file, or a file another program records to, must not be wiped (the share mode does
// the same on Windows).
int createFile(const QString& path, DataFile::Existing existing) {
    int flags = O_CREAT | O_CLOEXEC;
    if (existing == DataFile::Existing::Refuse)
        flags |= O_WRONLY | O_EXCL; // refuses a link too, even one that leads nowhere
    else if (existing == DataFile::Existing::Append)
        flags |= O_RDWR | O_APPEND | O_NOFOLLOW; // reads its last byte
    else
        flags |= O_WRONLY;
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            throw InOutError(QStringLiteral("%1 exists already").arg(path));
        if (errno == ELOOP && existing == DataFile::Existing::Append)
            throw InOutError(QStringLiteral("%1 is a symbolic link").arg(path));
        raiseOsError(errno);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        throw InOutError(QStringLiteral("%1 is in use").arg(QFileInfo(path).fileName()));
    }
    if (existing == DataFile::Existing::Append)
        return fd;
    // Devices such as /dev/full cannot be truncated and need not be.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        raiseOsError(error);
    }
    return fd;
}

qint64 fileSize(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? qint64(info.st_size) : 0;
}

bool endsWithLineFeed(int fd, qint64 size) {
    char last = 0;
    return ::pread(fd, &last, 1, size - 1) == 1 && last == '\n';
}

int writeSome(int fd, const char* data, int count) {
    for (;;) {
        const ssize_t done = ::write(fd, data, count);
        if (done >= 0 || errno != EINTR)
            return int(done);
    }
}

bool syncFile(int fd) {
#ifdef __linux__
    return ::fdatasync(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

void truncateTo(int fd, qint64 size) {
    // Devices such as /dev/full refuse both; there is nothing to take back there.
    if (::ftruncate(fd, size) == 0)
        ::lseek(fd, size, SEEK_SET);
}

int closeFile(int fd) {
    return ::close(fd);
}

#endif

} // namespace

namespace {

qsizetype lineSize(const QString& timeText, const QString& functionCode, const QString& valueText,
                   const QString& unitText) {
    const qsizetype padding = std::max<qsizetype>(0, 5 - functionCode.size());
    return timeText.size() + 3 + padding + functionCode.size() + 3 + valueText.size() + 1 +
           unitText.size() + 2;
}

// Into `out`, which has room for lineSize().
void putLine(char* out, const QString& timeText, const QString& functionCode,
             const QString& valueText, const QString& unitText) {
    const qsizetype padding = std::max<qsizetype>(0, 5 - functionCode.size());
    out = putLineText(out, timeText);
    out = std::fill_n(out, 3 + padding, ' ');
    out = putLineText(out, functionCode);
    out = std::fill_n(out, 3, ' ');
    out = putLineText(out, valueText);
    *out++ = ' ';
    out = putLineText(out, unitText);
    *out++ = '\r';
    *out = '\n';
}

} // namespace

QByteArray formatDataFileLine(const QString& timeText, const QString& functionCode,
                              const QString& valueText, const QString& unitText) {
    QByteArray line(lineSize(timeText, functionCode, valueText, unitText), Qt::Uninitialized);
    putLine(line.data(), timeText, functionCode, valueText, unitText);
    return line;
}

DataFile::DataFile(std::chrono::milliseconds syncDelay) {
    syncTimer_.setSingleShot(true);
    syncTimer_.setInterval(syncDelay);
    syncTimer_.callOnTimeout([this] { syncFromTimer(); });
}

DataFile::~DataFile() {
    try {
        flushAndClose();
    } catch (const InOutError&) {
        // Nobody is left to tell; the lines are with the system already.
    }
}

void DataFile::create(const QString& path, Existing existing) {
    flushAndClose();
    const int fd = createFile(path, existing);
    qint64 size = existing == Existing::Append ? fileSize(fd) : 0;
    // A last line without its end (written by hand, or cut short) stays a line of its own.
    if (size > 0 && !endsWithLineFeed(fd, size)) {
        const int done = writeSome(fd, "\r\n", 2);
        if (done != 2) {
            const int error = done < 0 ? errno : ENOSPC;
            closeFile(fd);
            raiseOsError(error);
        }
        size += 2;
    }
    fd_ = fd;
    path_ = path;
    size_ = size;
}

void DataFile::writeLine(const Measurement& m) {
    if (!isOpen())
        return;
    raisePendingError();
    // A reading's line fits on the stack; only an odd one takes the heap.
    const qsizetype size = lineSize(m.TimeText, m.FunctionCode, m.ValueText, m.UnitText);
    char onStack[128];
    QByteArray onHeap;
    char* line = onStack;
    if (size > qsizetype(sizeof onStack)) {
        onHeap.resize(size);
        line = onHeap.data();
    }
    putLine(line, m.TimeText, m.FunctionCode, m.ValueText, m.UnitText);
    int done = 0;
    while (done < size) {
        const int step = writeSome(fd_, line + done, int(size) - done);
        if (step <= 0) {
            const int error = step < 0 ? errno : ENOSPC;
            if (done > 0)
                truncateTo(fd_, size_);
            raiseOsError(error);
        }
        done += step;
    }
    size_ += size;
    unsynced_ = true;
    if (!syncTimer_.isActive())
        syncTimer_.start();
}

void DataFile::sync() {
    if (!isOpen())
        return;
    raisePendingError();
    syncTimer_.stop();
    if (!unsynced_)
        return;
    if (!syncFile(fd_))
        raiseOsError(errno);
    unsynced_ = false;
}

void DataFile::flushAndClose() {
    if (!isOpen())
        return;
    syncTimer_.stop();
    int error = 0;
    if (unsynced_ && !syncFile(fd_))
        error = errno;
    if (closeFile(fd_) != 0 && error == 0)
        error = errno;
    fd_ = -1;
    path_.clear();
    unsynced_ = false;
    const QString pending = pendingError_;
    pendingError_.clear();
    if (!pending.isEmpty())
        throw InOutError(pending);
    if (error != 0)
        raiseOsError(error);
}

void DataFile::syncFromTimer() {
    try {
        sync();
    } catch (const InOutError& e) {
        // A timer has nobody to report to; the next write or the close does.
        pendingError_ = e.message();
    }
}

void DataFile::raisePendingError() {
    if (pendingError_.isEmpty())
        return;
    const QString message = pendingError_;
    pendingError_.clear();
    throw InOutError(message);
}
