#pragma once

#include <QByteArray>
#include <QtGlobal>

// What the system tells of a file (fstat, stat, lstat).
struct FileStatus {
    bool regular = false;
    bool folder = false;
    bool link = false; // only from a look that does not follow a final link
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 links = 0;
    uint owner = 0;
    int permissions = 0; // the mode's 07777 bits
};

// The operating system's file calls that the program's files are made with, one virtual each,
// so that a test can make any of them fail (platform/fakes/FaultyFileCalls.h). Each returns -1
// and sets errno on failure, as the system calls do; an interrupted call is repeated here.
// Paths are in the file system's encoding (QFile::encodeName).
class FileCalls {
public:
    // The flags of open(); a file is never inherited by a program started from ours.
    enum OpenFlag {
        ReadOnly = 0x1,
        WriteOnly = 0x2,
        ReadWrite = ReadOnly | WriteOnly,
        Create = 0x4,
        Exclusive = 0x8, // with Create: fails when the name exists, a link included
        Truncate = 0x10,
        NoFollow = 0x20, // a final symbolic link fails the open instead of being followed
        Append = 0x40,
        NonBlocking = 0x80, // a named pipe opens at once, without waiting for its other end
        Folder = 0x100,     // the path must be a folder (for syncing a folder's entries)
    };

    // The calls as a test counts and fails them.
    enum class Call {
        Open,
        Read,
        Write,
        Truncate,
        Sync,
        Close,
        Rename,
        Remove,
        Status, // of an open file and of a path alike
        ChangeMode,
        MakeFolder,
        Lock,
    };
    static constexpr int CallCount = int(Call::Lock) + 1;

    virtual ~FileCalls() = default;

    virtual int open(const QByteArray& path, int flags, int mode) = 0;
    // At `offset`, or at the file's position when it is -1. Returns the count moved, 0 at the end.
    virtual qint64 read(int fd, void* data, qint64 count, qint64 offset) = 0;
    virtual qint64 write(int fd, const void* data, qint64 count, qint64 offset) = 0;
    virtual int truncate(int fd, qint64 size) = 0;
    // The data and, unless dataOnly, the file's other attributes to the disk.
    virtual int sync(int fd, bool dataOnly) = 0;
    virtual int close(int fd) = 0;
    // Replaces `to`, a file or a link, in one step; a link there is replaced, not followed.
    virtual int rename(const QByteArray& from, const QByteArray& to) = 0;
    virtual int remove(const QByteArray& path) = 0;
    virtual int status(int fd, FileStatus& status) = 0;
    virtual int pathStatus(const QByteArray& path, FileStatus& status, bool followLink) = 0;
    virtual int changeMode(int fd, int permissions) = 0;
    virtual int makeFolder(const QByteArray& path, int permissions) = 0;
    // An exclusive lock held until the file is closed; fails with EWOULDBLOCK when another
    // holds one.
    virtual int lock(int fd) = 0;
    // The user the program acts as, whose files it makes (the effective user id).
    virtual uint userId() const = 0;

    // The calls the program uses: the system's, or a test's while it has put its own in place.
    static FileCalls& current();

protected:
    // For a test's calls: puts `calls` in place of the current ones and returns those.
    static FileCalls* replaceCurrent(FileCalls* calls);
};

// The real calls.
class SystemFileCalls : public FileCalls {
public:
    int open(const QByteArray& path, int flags, int mode) override;
    qint64 read(int fd, void* data, qint64 count, qint64 offset) override;
    qint64 write(int fd, const void* data, qint64 count, qint64 offset) override;
    int truncate(int fd, qint64 size) override;
    int sync(int fd, bool dataOnly) override;
    int close(int fd) override;
    int rename(const QByteArray& from, const QByteArray& to) override;
    int remove(const QByteArray& path) override;
    int status(int fd, FileStatus& status) override;
    int pathStatus(const QByteArray& path, FileStatus& status, bool followLink) override;
    int changeMode(int fd, int permissions) override;
    int makeFolder(const QByteArray& path, int permissions) override;
    int lock(int fd) override;
    uint userId() const override;
};
