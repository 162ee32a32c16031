#pragma once

#ifdef _WIN32

#include "platform/FileCalls.h"

#include <cerrno>
#include <io.h>

// While it lives, files made through the file layer may not grow beyond `bytes`: writes past it
// store what fits and then fail with EFBIG, as on a full disk. Windows has no limit of a
// process's file sizes, so the limit sits in the file calls.
class FileSizeLimit : public FileCalls {
public:
    explicit FileSizeLimit(qint64 bytes) : limit_(bytes), previous_(replaceCurrent(this)) {}
    ~FileSizeLimit() override { replaceCurrent(previous_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    qint64 write(int fd, const void* data, qint64 count, qint64 offset) override {
        const qint64 at = offset >= 0 ? offset : _lseeki64(fd, 0, SEEK_CUR);
        const qint64 room = limit_ - at;
        if (room <= 0) {
            errno = EFBIG;
            return -1;
        }
        return calls().write(fd, data, qMin(count, room), offset);
    }
    int open(const QByteArray& path, int flags, int mode) override {
        return calls().open(path, flags, mode);
    }
    qint64 read(int fd, void* data, qint64 count, qint64 offset) override {
        return calls().read(fd, data, count, offset);
    }
    int truncate(int fd, qint64 size) override { return calls().truncate(fd, size); }
    int sync(int fd, bool dataOnly) override { return calls().sync(fd, dataOnly); }
    int close(int fd) override { return calls().close(fd); }
    int rename(const QByteArray& from, const QByteArray& to) override {
        return calls().rename(from, to);
    }
    int remove(const QByteArray& path) override { return calls().remove(path); }
    int status(int fd, FileStatus& status) override { return calls().status(fd, status); }
    int pathStatus(const QByteArray& path, FileStatus& status, bool followLink) override {
        return calls().pathStatus(path, status, followLink);
    }
    int changeMode(int fd, int permissions) override { return calls().changeMode(fd, permissions); }
    int makeFolder(const QByteArray& path, int permissions) override {
        return calls().makeFolder(path, permissions);
    }
    int lock(int fd) override { return calls().lock(fd); }
    uint userId() const override { return previous().userId(); }

private:
    FileCalls& calls() { return previous(); }
    FileCalls& previous() const { return previous_ ? *previous_ : system_; }

    qint64 limit_;
    FileCalls* previous_;
    mutable SystemFileCalls system_;
};

#else

#include <csignal>
#include <sys/resource.h>

// While it lives, files of this process may not grow beyond `bytes`: writes past it fail with
// EFBIG, as on a full disk, without a small file system to mount.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

#endif
