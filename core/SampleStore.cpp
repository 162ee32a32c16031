#include "core/SampleStore.h"

#include "platform/Exception.h"

#include <QFile>
#include <QFileInfo>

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

[[noreturn]] void raiseInUse(const QString& path) {
    throw InOutError(
        QStringLiteral("%1 is in use by another program").arg(QFileInfo(path).fileName()));
}

#ifdef _WIN32

// The share mode denies writing to every other opener, which locks the file as soon as it is open.
int openLocked(const QString& path) {
    int fd = -1;
    const errno_t error =
        _wsopen_s(&fd, reinterpret_cast<const wchar_t*>(path.utf16()),
                  _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (error == EACCES)
        raiseInUse(path);
    if (error != 0)
        raiseOsError(error);
    return fd;
}

bool truncateTo(int fd, qint64 size) {
    return _chsize_s(fd, size) == 0;
}

qint64 transfer(int fd, void* buffer, int count, qint64 offset, bool writing) {
    if (_lseeki64(fd, offset, SEEK_SET) < 0)
        return -1;
    return writing ? _write(fd, buffer, count) : _read(fd, buffer, count);
}

qint64 fileSize(int fd) {
    return _filelengthi64(fd);
}

void removeAndClose(int fd, const QString& path) {
    // An open file cannot be deleted here; the gap between the two is harmless since a new
    // program would empty the file anyway.
    _close(fd);
    _wunlink(reinterpret_cast<const wchar_t*>(path.utf16()));
}

#else

int openLocked(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        raiseOsError(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            raiseInUse(path);
        raiseOsError(error);
    }
    // The program that held the lock may have deleted the file between our open and our lock;
    // the lock would then guard a file that nobody else can see.
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0 || ::stat(name.constData(), &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        ::close(fd);
        raiseInUse(path);
    }
    return fd;
}

bool truncateTo(int fd, qint64 size) {
    return ::ftruncate(fd, size) == 0;
}

qint64 transfer(int fd, void* buffer, int count, qint64 offset, bool writing) {
    for (;;) {
        const ssize_t done =
            writing ? ::pwrite(fd, buffer, count, offset) : ::pread(fd, buffer, count, offset);
        if (done >= 0 || errno != EINTR)
            return done;
    }
}

qint64 fileSize(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? qint64(info.st_size) : -1;
}

void removeAndClose(int fd, const QString& path) {
    // Deleted while still locked, so no program that starts now can take over the old file.
    ::unlink(QFile::encodeName(path).constData());
    ::close(fd);
}

#endif

// Reads or writes the whole count, continuing after a short transfer. Returns the bytes moved
// before the end of the file (reading) or the first failure (-1 with errno set, writing).
qint64 transferAll(int fd, std::uint8_t* buffer, int count, qint64 offset, bool writing) {
    int done = 0;
    while (done < count) {
        const qint64 step = transfer(fd, buffer + done, count - done, offset + done, writing);
        if (step < 0)
            return -1;
        if (step == 0)
            break;
        done += int(step);
    }
    return done;
}

constexpr std::size_t BlockBytes = 64 * 1024;

qint64 offsetOf(qint32 index) {
    return qint64(index) * SampleRecord::Size;
}

} // namespace

SampleStore::~SampleStore() {
    close();
}

void SampleStore::create(const QString& path) {
    close();
    const int fd = openLocked(path);
    if (!truncateTo(fd, 0)) {
        const int error = errno;
#ifdef _WIN32
        _close(fd);
#else
        ::close(fd);
#endif
        raiseOsError(error);
    }
    fd_ = fd;
    path_ = path;
    size_ = 0;
}

void SampleStore::write(qint32 index, const SampleRecord& record) {
    write(index, record.encode());
}

void SampleStore::write(qint32 index, const SampleRecord::Bytes& record) {
    if (!isOpen())
        throw InOutError(QStringLiteral("%1 is not open").arg(FileName));
    if (index < 0)
        throw InOutError(QStringLiteral("Record %1 is outside %2").arg(index).arg(FileName));
    SampleRecord::Bytes bytes = record;
    const qint64 offset = offsetOf(index);
    if (blockWrites_) {
        if (!pending_.empty() && offset != pendingOffset_ + qint64(pending_.size()))
            writePending();
        if (pending_.empty())
            pendingOffset_ = offset;
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        if (pending_.size() >= BlockBytes)
            writePending();
        return;
    }
    writePending();
    const qint64 written = transferAll(fd_, bytes.data(), SampleRecord::Size, offset, true);
    if (written != SampleRecord::Size) {
        const int error = written < 0 ? errno : ENOSPC;
        if (offset >= size_)
            truncateTo(fd_, size_); // best effort: take back the part that did get written
        raiseOsError(error);
    }
    size_ = qMax(size_, offset + SampleRecord::Size);
}

void SampleStore::setBlockWrites(bool on) {
    blockWrites_ = on;
    if (!on)
        writePending();
}

void SampleStore::writePending() const {
    if (pending_.empty())
        return;
    const qint64 offset = pendingOffset_;
    const int count = int(pending_.size());
    int done = 0;
    int error = 0;
    while (done < count) {
        const qint64 step =
            transfer(fd_, pending_.data() + done, count - done, offset + done, true);
        if (step <= 0) {
            error = step < 0 ? errno : ENOSPC;
            break;
        }
        done += int(step);
    }
    pending_.clear();
    const qint64 kept = offset + done / SampleRecord::Size * SampleRecord::Size;
    if (done < count && offset + done > size_ && kept >= size_)
        truncateTo(fd_, kept); // best effort: a record that got only partly written is taken back
    size_ = qMax(size_, kept);
    if (error != 0)
        raiseOsError(error);
}

std::optional<SampleRecord> SampleStore::read(qint32 index) const {
    if (!isOpen() || index < 0)
        return std::nullopt;
    if (!pending_.empty())
        writePending();
    SampleRecord::Bytes bytes{};
    const qint64 got = transferAll(fd_, bytes.data(), SampleRecord::Size, offsetOf(index), false);
    if (got < 0)
        raiseOsError(errno);
    if (got == 0)
        return std::nullopt;
    if (got < SampleRecord::Size)
        throw InOutError(QStringLiteral("Record %1 of %2 is incomplete").arg(index).arg(FileName));
    return SampleRecord::decode(bytes);
}

void SampleStore::readBlock(qint32 first, qint32 count, std::vector<SampleRecord>& out) const {
    out.clear();
    if (!isOpen() || first < 0 || count <= 0)
        return;
    std::vector<std::uint8_t> bytes(std::size_t(count) * SampleRecord::Size);
    const qint64 got = transferAll(fd_, bytes.data(), int(bytes.size()), offsetOf(first), false);
    if (got < 0)
        raiseOsError(errno);
    const qint64 whole = got / SampleRecord::Size;
    if (got % SampleRecord::Size != 0)
        throw InOutError(QStringLiteral("Record %1 of %2 is incomplete")
                             .arg(qint64(first) + whole)
                             .arg(FileName));
    out.reserve(std::size_t(whole));
    SampleRecord::Bytes record{};
    for (qint64 i = 0; i < whole; ++i) {
        std::memcpy(record.data(), bytes.data() + i * SampleRecord::Size, SampleRecord::Size);
        out.push_back(SampleRecord::decode(record));
    }
}

qint64 SampleStore::recordCount() const {
    if (!isOpen())
        return 0;
    if (!pending_.empty())
        writePending();
    const qint64 size = fileSize(fd_);
    if (size < 0)
        raiseOsError(errno);
    return size / SampleRecord::Size;
}

void SampleStore::close() {
    if (!isOpen())
        return;
    removeAndClose(fd_, path_);
    pending_.clear();
    blockWrites_ = false;
    fd_ = -1;
    path_.clear();
    size_ = 0;
}
