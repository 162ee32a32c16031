#pragma once

#include "platform/Exception.h"
#include "platform/FileCalls.h"

#include <QByteArray>
#include <QString>

class QFileDevice;
class QTemporaryFile;

// A failed file call; the message is the system's reason ("No space left on device").
class FileError : public InOutError {
public:
    explicit FileError(int code, qint64 done = 0);
    FileError(int code, QString reason, qint64 done = 0);
    int code() const { return code_; }
    // The bytes a failed write stored before it failed.
    qint64 done() const { return done_; }

private:
    int code_;
    qint64 done_;
};

// An open file, made through FileCalls::current(). Every call that fails raises FileError.
class File {
public:
    File() = default;
    // Closes a file still open; what the close reports is lost then, so a file whose data
    // matters is closed with close().
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // flags are FileCalls::OpenFlag; mode is the new file's permissions, less the umask. With
    // NoFollow a symbolic link in the final place is refused as such.
    static File open(const QString& path, int flags, int mode = 0666);

    bool isOpen() const { return fd_ >= 0; }
    const QString& path() const { return path_; }

    // Up to count bytes from offset (-1: from the file's position), fewer only at its end.
    qint64 read(void* data, qint64 count, qint64 offset = -1) const;
    // Everything from the file's position to its end.
    QByteArray readToEnd() const;
    // All count bytes at offset (-1: at the file's position), continued after a short write. A
    // write that stores nothing counts as a full disk; done() tells what was stored.
    void write(const void* data, qint64 count, qint64 offset = -1);
    void truncate(qint64 size);
    void sync(bool dataOnly = false);
    FileStatus status() const;
    // Raises FileError with EWOULDBLOCK when another program holds the lock.
    void lock();
    void changeMode(int permissions);
    // Closed afterwards even when it raises: a failing close may have lost written data.
    void close();
    // Deletes the file's name while the file is still open (and locked), then closes it; where an
    // open file cannot be deleted, the other way round. Errors are not heard: it is gone either
    // way, or left for the next one to empty.
    void removeAndClose();

private:
    File(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
    void release();

    int fd_ = -1;
    QString path_;
};

// The status of a path; false when it has none (errno tells why).
bool pathStatus(const QString& path, FileStatus& status, bool followLink);

// A new file that takes the place of `target` only once it is whole: it is written under a
// fresh name in the target's folder (created with Create|Exclusive|NoFollow, so nothing planted
// under that name is opened), given its permissions on the descriptor, synced, and renamed over
// the target. Until commit() succeeds the target stays as it was, and a file not committed is
// removed when this goes.
class ReplacementFile {
public:
    // A link in the target's place is replaced, never followed, unless the user named it: a link
    // the user chose in a file dialog is followed to the file it leads to.
    enum class Link { Replace, Follow };
    // Keeps the permissions the target has, or gives a new file those of any new file.
    static constexpr int TargetsPermissions = -1;

    explicit ReplacementFile(const QString& target, int permissions = TargetsPermissions,
                             Link link = Link::Replace);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The file that is replaced: the target, or the file its link leads to.
    const QString& target() const { return target_; }

    void write(const char* data, qint64 count);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Syncs, closes and renames. On failure the target is as it was and nothing is left behind.
    void commit();
    // Leaves the target as it was.
    void discard();

private:
    QString target_;
    QString temporary_;
    File file_;
    int permissions_ = TargetsPermissions;
};

// `bytes` as the whole of the file `target`, written as ReplacementFile writes.
void replaceFile(const QString& target, const QByteArray& bytes,
                 int permissions = ReplacementFile::TargetsPermissions,
                 ReplacementFile::Link link = ReplacementFile::Link::Replace);

// For a file Qt made (QTemporaryFile): gives it the permissions any new file of the user gets
// (0666 less the umask; on Windows the folder's rules apply, nothing to do).
void giveNewFilePermissions(QFileDevice& file);
// Syncs a temporary file to the disk and renames it over `target`, replacing a link there rather
// than following it. Raises FileError.
void syncAndRename(QTemporaryFile& file, const QString& target);
