#include "platform/File.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

FileCalls& calls() {
    return FileCalls::current();
}

QString systemReason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

[[noreturn]] void raiseError(int code = errno) {
    throw FileError(code);
}

bool isLinkRefusal(int code) {
    // What open reports for a final link with O_NOFOLLOW: ELOOP on Linux, EMLINK on FreeBSD.
    return code == ELOOP || code == EMLINK;
}

} // namespace

FileError::FileError(int code, qint64 done) : FileError(code, systemReason(code), done) {}

FileError::FileError(int code, QString reason, qint64 done)
    : InOutError(std::move(reason)), code_(code), done_(done) {}

File::~File() {
    release();
}

File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

File File::open(const QString& path, int flags, int mode) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = calls().open(name, flags, mode);
    if (fd < 0) {
        const int code = errno;
        FileStatus status;
        if ((flags & FileCalls::NoFollow) && isLinkRefusal(code) &&
            calls().pathStatus(name, status, false) == 0 && status.link)
            throw FileError(code, QStringLiteral("Is a symbolic link, which is not followed"));
        raiseError(code);
    }
    return File(fd, path);
}

void File::release() {
    if (fd_ >= 0)
        calls().close(fd_);
    fd_ = -1;
}

qint64 File::read(void* data, qint64 count, qint64 offset) const {
    auto* bytes = static_cast<char*>(data);
    qint64 done = 0;
    while (done < count) {
        const qint64 step =
            calls().read(fd_, bytes + done, count - done, offset < 0 ? -1 : offset + done);
        if (step < 0)
            raiseError();
        if (step == 0)
            break;
        done += step;
    }
    return done;
}

QByteArray File::readToEnd() const {
    // Sized by the file's length, one byte more to see the end in the same call; a file without a
    // length (a pipe) or one that grows meanwhile is read on in blocks.
    FileStatus status;
    const qint64 length = calls().status(fd_, status) == 0 ? status.size : 0;
    QByteArray bytes;
    qint64 block = length + 1;
    for (;;) {
        const qsizetype had = bytes.size();
        bytes.resize(had + block);
        const qint64 got = read(bytes.data() + had, block);
        bytes.resize(had + got);
        if (got < block)
            return bytes;
        block = 64 * 1024;
    }
}

void File::write(const void* data, qint64 count, qint64 offset) {
    const auto* bytes = static_cast<const char*>(data);
    qint64 done = 0;
    while (done < count) {
        const qint64 step =
            calls().write(fd_, bytes + done, count - done, offset < 0 ? -1 : offset + done);
        if (step < 0)
            throw FileError(errno, done);
        if (step == 0)
            throw FileError(ENOSPC, done);
        done += step;
    }
}

void File::truncate(qint64 size) {
    if (calls().truncate(fd_, size) != 0)
        raiseError();
}

void File::sync(bool dataOnly) {
    if (calls().sync(fd_, dataOnly) != 0)
        raiseError();
}

FileStatus File::status() const {
    FileStatus status;
    if (calls().status(fd_, status) != 0)
        raiseError();
    return status;
}

void File::lock() {
    if (calls().lock(fd_) != 0)
        raiseError();
}

void File::changeMode(int permissions) {
    if (calls().changeMode(fd_, permissions) != 0)
        raiseError();
}

void File::close() {
    if (fd_ < 0)
        return;
    const int fd = fd_;
    fd_ = -1;
    if (calls().close(fd) != 0)
        raiseError();
}

void File::removeAndClose() {
    if (fd_ < 0)
        return;
    const QByteArray name = QFile::encodeName(path_);
#ifdef _WIN32
    release();
    calls().remove(name);
#else
    calls().remove(name);
    release();
#endif
}

bool pathStatus(const QString& path, FileStatus& status, bool followLink) {
    return calls().pathStatus(QFile::encodeName(path), status, followLink) == 0;
}

namespace {

// The file the link leads to when the user's own link is to be followed (one that leads to no
// file yet, to where it points); the name itself for anything else.
QString resolvedTarget(const QString& target, ReplacementFile::Link link) {
    FileStatus status;
    if (link != ReplacementFile::Link::Follow || !pathStatus(target, status, false) || !status.link)
        return target;
    const QFileInfo info(target);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// A name beside the target that nobody has taken: the Exclusive open decides.
QString temporaryNameFor(const QString& target) {
    const QFileInfo info(target);
    const QString random =
        QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36);
    return QDir(info.path())
        .filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.') + random);
}

// The entry of the new name is on the disk only once its folder is synced. The file is in place
// by then; a folder that cannot be synced (no such operation on its file system) changes nothing
// the user could act on.
void syncFolderOf(const QString& path) {
    try {
        File folder = File::open(QFileInfo(path).path(), FileCalls::ReadOnly | FileCalls::Folder);
        folder.sync();
        folder.close();
    } catch (const FileError&) {
    }
}

} // namespace

ReplacementFile::ReplacementFile(const QString& target, int permissions, Link link)
    : target_(resolvedTarget(target, link)), permissions_(permissions) {
    FileStatus existing;
    if (permissions_ == TargetsPermissions && pathStatus(target_, existing, false) &&
        existing.regular)
        permissions_ = existing.permissions & 0777;
    // Readable by the user alone until its permissions are set; a file made with no stated
    // permissions keeps those of any new file (the umask's).
    const int creationMode = permissions_ == TargetsPermissions ? 0666 : 0600;
    for (int attempt = 0;; ++attempt) {
        temporary_ = temporaryNameFor(target_);
        try {
            file_ = File::open(temporary_,
                               FileCalls::WriteOnly | FileCalls::Create | FileCalls::Exclusive |
                                   FileCalls::NoFollow,
                               creationMode);
            return;
        } catch (const FileError& e) {
            if (e.code() != EEXIST || attempt == 100)
                throw;
        }
    }
}

ReplacementFile::~ReplacementFile() {
    discard();
}

void ReplacementFile::write(const char* data, qint64 count) {
    file_.write(data, count);
}

void ReplacementFile::commit() {
    try {
        if (permissions_ != TargetsPermissions)
            file_.changeMode(permissions_);
        file_.sync();
        file_.close();
        if (calls().rename(QFile::encodeName(temporary_), QFile::encodeName(target_)) != 0)
            raiseError();
    } catch (const FileError&) {
        discard();
        throw;
    }
    temporary_.clear();
    syncFolderOf(target_);
}

void ReplacementFile::discard() {
    if (temporary_.isEmpty())
        return;
    file_ = File();
    calls().remove(QFile::encodeName(temporary_));
    temporary_.clear();
}

void replaceFile(const QString& target, const QByteArray& bytes, int permissions,
                 ReplacementFile::Link link) {
    ReplacementFile file(target, permissions, link);
    file.write(bytes);
    file.commit();
}

void giveNewFilePermissions(QFileDevice& file) {
#ifdef _WIN32
    (void)file;
#else
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (calls().changeMode(file.handle(), int(0666 & ~mask)) != 0)
        raiseError();
#endif
}

void syncAndRename(QTemporaryFile& file, const QString& target) {
#ifdef _WIN32
    // Qt's handle is not a C run-time descriptor here: the file is synced through one of ours.
    // Qt keeps its own handle open until the rename, which it makes.
    {
        File synced = File::open(file.fileName(), FileCalls::ReadWrite);
        synced.sync();
        synced.close();
    }
    if (!file.rename(target))
        throw FileError(EACCES, file.errorString());
#else
    if (calls().sync(file.handle(), false) != 0)
        raiseError();
    if (calls().rename(QFile::encodeName(file.fileName()), QFile::encodeName(target)) != 0)
        raiseError();
#endif
}
