#include "core/SampleStore.h"

#include "platform/Exception.h"

#include <cerrno>
#include <cstring>

namespace {

[[noreturn]] void raiseInUse(const QString& path) {
    throw InOutError(QStringLiteral("%1 is in use by another program").arg(path));
}

[[noreturn]] void raiseFor(const QString& path, const QString& reason) {
    throw InOutError(QStringLiteral("%1: %2").arg(path, reason));
}

// Opened without following a link and without waiting on a named pipe, so that nothing planted
// under the name in a folder that others can write is written through; created for the user
// alone. The lock is taken before the file is emptied: a second program must not wipe the first
// one's samples.
File openLocked(const QString& path) {
    try {
        File file = File::open(path,
                               FileCalls::ReadWrite | FileCalls::Create | FileCalls::NoFollow |
                                   FileCalls::NonBlocking,
                               0600);
        const FileStatus opened = file.status();
        if (!opened.regular)
            raiseFor(path, QStringLiteral("Is not a plain file"));
        if (opened.links > 1)
            raiseFor(path, QStringLiteral("Has another name (a hard link), so it is not written"));
        file.lock();
        // The program that held the lock may have deleted the file between our open and our
        // lock; the lock would then guard a file that nobody else can see.
        FileStatus named;
        if (!pathStatus(path, named, false) || named.link || opened.device != named.device ||
            opened.inode != named.inode)
            raiseInUse(path);
        return file;
    } catch (const FileError& e) {
        if (e.code() == EWOULDBLOCK)
            raiseInUse(path);
        raiseFor(path, e.message());
    }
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
    File file = openLocked(path);
    try {
        file.truncate(0);
    } catch (const FileError& e) {
        raiseFor(path, e.message());
    }
    file_ = std::move(file);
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
    const qint64 offset = offsetOf(index);
    if (blockWrites_) {
        if (!pending_.empty() && offset != pendingOffset_ + qint64(pending_.size()))
            writePending();
        if (pending_.empty())
            pendingOffset_ = offset;
        pending_.insert(pending_.end(), record.begin(), record.end());
        if (pending_.size() >= BlockBytes)
            writePending();
        return;
    }
    writePending();
    try {
        file_.write(record.data(), SampleRecord::Size, offset);
    } catch (const FileError&) {
        if (offset >= size_)
            takeBack(size_);
        throw;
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
    const qint64 count = qint64(pending_.size());
    qint64 done = count;
    QString error;
    try {
        file_.write(pending_.data(), count, offset);
    } catch (const FileError& e) {
        done = e.done();
        error = e.message();
    }
    pending_.clear();
    const qint64 kept = offset + done / SampleRecord::Size * SampleRecord::Size;
    if (done < count && offset + done > size_ && kept >= size_)
        takeBack(kept); // a record that got only partly written
    size_ = qMax(size_, kept);
    if (!error.isEmpty())
        throw InOutError(error);
}

void SampleStore::takeBack(qint64 size) const {
    try {
        file_.truncate(size);
    } catch (const FileError&) {
        // Best effort: the size this store keeps bounds what it reads as records anyway.
    }
}

std::optional<SampleRecord> SampleStore::read(qint32 index) const {
    if (!isOpen() || index < 0)
        return std::nullopt;
    if (!pending_.empty())
        writePending();
    SampleRecord::Bytes bytes{};
    const qint64 got = file_.read(bytes.data(), SampleRecord::Size, offsetOf(index));
    if (got == 0)
        return std::nullopt;
    if (got < SampleRecord::Size)
        throw InOutError(QStringLiteral("Record %1 of %2 is incomplete").arg(index).arg(FileName));
    return SampleRecord::decode(bytes);
}

void SampleStore::readBlock(qint32 first, qint32 count, std::vector<SampleRecord>& out) const {
    out.clear();
    std::vector<std::uint8_t> bytes;
    readBlockBytes(first, count, bytes);
    const std::size_t whole = bytes.size() / SampleRecord::Size;
    out.reserve(whole);
    SampleRecord::Bytes record{};
    for (std::size_t i = 0; i < whole; ++i) {
        std::memcpy(record.data(), bytes.data() + i * SampleRecord::Size, SampleRecord::Size);
        out.push_back(SampleRecord::decode(record));
    }
}

void SampleStore::readBlockBytes(qint32 first, qint32 count, std::vector<std::uint8_t>& out) const {
    out.clear();
    if (!isOpen() || first < 0 || count <= 0)
        return;
    out.resize(std::size_t(count) * SampleRecord::Size);
    const qint64 got = file_.read(out.data(), qint64(out.size()), offsetOf(first));
    const qint64 whole = got / SampleRecord::Size;
    if (got % SampleRecord::Size != 0)
        throw InOutError(QStringLiteral("Record %1 of %2 is incomplete")
                             .arg(qint64(first) + whole)
                             .arg(FileName));
    out.resize(std::size_t(got));
}

qint64 SampleStore::recordCount() const {
    if (!isOpen())
        return 0;
    if (!pending_.empty())
        writePending();
    return file_.status().size / SampleRecord::Size;
}

void SampleStore::clear() {
    if (!isOpen())
        return;
    pending_.clear();
    try {
        file_.truncate(0);
    } catch (const FileError& e) {
        raiseFor(path_, e.message());
    }
    size_ = 0;
}

void SampleStore::close() {
    if (!isOpen())
        return;
    // Deleted while still locked, so no program that starts now can take over the old file.
    file_.removeAndClose();
    pending_.clear();
    blockWrites_ = false;
    path_.clear();
    size_ = 0;
}
