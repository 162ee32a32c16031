/*
 * Carries out the calls of the FileCalls interface, with one half for Windows and one for POSIX,
 * and hands out the object they are made through. Both halves tell a failure by -1 and errno, so
 * the Windows half turns the system's own error codes into errno values. A status is taken in
 * steps: a system structure is read, then fill() copies it into a FileStatus. The object in use
 * hangs on one process-wide pointer, so a replacement belongs at a time when no other thread makes
 * calls.
 */
#include "platform/FileCalls.h"

#include <QFile>

#include <cerrno>

#ifdef _WIN32
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <string>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Null stands for the system's calls. The pointer does not own its object, so a replacement has to
// be taken out before it is destroyed.
FileCalls* installed = nullptr;

// Repeats a call that a signal interrupted.
template <typename Call> auto repeated(Call call) {
    for (;;) {
        const auto result = call();
        // The result is tested before errno: a call that succeeds may leave an old EINTR there,
        // and repeating a write that stored 10 bytes would store them twice.
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

#ifdef _WIN32

std::wstring wide(const QByteArray& path) {
    return QFile::decodeName(path).toStdWString();
}

void fill(FileStatus& out, const struct _stat64& in) {
    // The reset clears what an earlier use left in the caller's object; link stays false and owner
    // 0, since nothing below sets them.
    out = FileStatus();
    out.regular = (in.st_mode & _S_IFMT) == _S_IFREG;
    out.folder = (in.st_mode & _S_IFMT) == _S_IFDIR;
    out.size = in.st_size;
    out.device = in.st_dev;
    out.inode = in.st_ino;
    out.links = in.st_nlink;
    out.permissions = in.st_mode & 0777;
}

// Windows locks are mandatory: a locked byte cannot be read by others, so the lock is a byte no
// file reaches.
OVERLAPPED lockByte() {
    OVERLAPPED at{};
    // The two halves make offset 0x7FFFFFFFFFFFFFFE, one below the largest signed 64-bit number.
    // lock() and close() both take it from here, because an unlock must name the same range as the
    // lock.
    at.Offset = 0xFFFFFFFE;
    at.OffsetHigh = 0x7FFFFFFF;
    return at;
}

// The volume and the file's index tell two names of one file apart; the C run-time's st_dev and
// st_ino are a drive number (or the descriptor) and 0.
void fillIdentity(FileStatus& out, HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    // Without a handle or an answer, the values that fill() stored stay and the caller's status
    // call still succeeds.
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
        return;
    out.device = info.dwVolumeSerialNumber;
    // Widened before the shift, as a 32-bit value cannot be shifted by 32: high 1 and low 2 give
    // 0x100000002.
    out.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    out.links = info.nNumberOfLinks;
}

#else

void fill(FileStatus& out, const struct stat& in) {
    out = FileStatus();
    out.regular = S_ISREG(in.st_mode);
    out.folder = S_ISDIR(in.st_mode);
    out.link = S_ISLNK(in.st_mode);
    out.size = in.st_size;
    out.device = in.st_dev;
    out.inode = in.st_ino;
    out.links = qint64(in.st_nlink);
    out.owner = in.st_uid;
    // Drops the file type and keeps the permission bits with set-user-ID, set-group-ID and sticky:
    // 0100644 becomes 0644.
    out.permissions = int(in.st_mode & 07777);
}

#endif

} // namespace

FileCalls& FileCalls::current() {
    // Made on the first call, so static objects elsewhere can use it whatever the order of their
    // construction.
    static SystemFileCalls system;
    return installed ? *installed : system;
}

FileCalls* FileCalls::replaceCurrent(FileCalls* calls) {
    // May be null, when the system's calls were in use; passing the result back restores exactly
    // that state.
    FileCalls* previous = installed;
    installed = calls;
    return previous;
}

#ifdef _WIN32

// Files are opened in binary and shared as POSIX files are; lock() takes a byte far past any
// data, so that the lock keeps out a second writer and no reader. Links cannot be refused here.
int SystemFileCalls::open(const QByteArray& path, int flags, int mode) {
    if (flags & Folder) {
        errno = ENOTSUP;
        return -1;
    }
    int native = _O_BINARY | _O_NOINHERIT;
    // ReadWrite is both bits, 0x3, so it is compared whole and first; a test for WriteOnly alone
    // would match it too and give a descriptor that cannot read.
    native |= (flags & ReadWrite) == ReadWrite ? _O_RDWR
              : (flags & WriteOnly)            ? _O_WRONLY
                                               : _O_RDONLY;
    if (flags & Create)
        native |= _O_CREAT;
    if (flags & Exclusive)
        native |= _O_EXCL;
    if (flags & Truncate)
        native |= _O_TRUNC;
    if (flags & Append)
        native |= _O_APPEND;
    const int share = _SH_DENYNO;
    int fd = -1;
    // Only the owner's write bit of the mode matters: 0666 makes an ordinary file, 0444 a
    // read-only one.
    const errno_t error = _wsopen_s(&fd, wide(path).c_str(), native, share,
                                    (mode & 0200) ? _S_IREAD | _S_IWRITE : _S_IREAD);
    if (error != 0) {
        // A folder refuses with the code of a file one may not open.
        const DWORD attributes = GetFileAttributesW(wide(path).c_str());
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        errno = error == EACCES && folder ? EISDIR : error;
        return -1;
    }
    return fd;
}

qint64 SystemFileCalls::read(int fd, void* data, qint64 count, qint64 offset) {
    // The seek moves the file's position, which pread in the POSIX half leaves alone; a later call
    // with offset -1 goes on after these bytes.
    if (offset >= 0 && _lseeki64(fd, offset, SEEK_SET) < 0)
        return -1;
    // _read returns an int, so a larger count is cut to 2147483647 and the caller sees a short
    // read to continue.
    return _read(fd, data, unsigned(qMin<qint64>(count, INT_MAX)));
}

qint64 SystemFileCalls::write(int fd, const void* data, qint64 count, qint64 offset) {
    if (offset >= 0 && _lseeki64(fd, offset, SEEK_SET) < 0)
        return -1;
    return _write(fd, data, unsigned(qMin<qint64>(count, INT_MAX)));
}

int SystemFileCalls::truncate(int fd, qint64 size) {
    // _chsize_s returns the error itself, which becomes the usual errno and -1 here.
    const errno_t error = _chsize_s(fd, size);
    errno = error;
    return error == 0 ? 0 : -1;
}

int SystemFileCalls::sync(int fd, bool) {
    return _commit(fd);
}

int SystemFileCalls::close(int fd) {
    // Windows frees a closed file's locks only in its own time; the next program must not wait.
    OVERLAPPED at = lockByte();
    // Must come before _close, which ends the handle. The result is ignored because a file that
    // was never locked has nothing to unlock.
    UnlockFileEx(HANDLE(_get_osfhandle(fd)), 0, 1, 0, &at);
    return _close(fd);
}

int SystemFileCalls::rename(const QByteArray& from, const QByteArray& to) {
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    errno = GetLastError() == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
    return -1;
}

int SystemFileCalls::remove(const QByteArray& path) {
    return _wunlink(wide(path).c_str());
}

int SystemFileCalls::status(int fd, FileStatus& status) {
    struct _stat64 info {};
    if (_fstat64(fd, &info) != 0)
        return -1;
    // fill() resets the whole status, so the identity has to be added after it. The handle still
    // belongs to the descriptor and is not closed here.
    fill(status, info);
    fillIdentity(status, HANDLE(_get_osfhandle(fd)));
    return 0;
}

int SystemFileCalls::pathStatus(const QByteArray& path, FileStatus& status, bool) {
    struct _stat64 info {};
    if (_wstat64(wide(path).c_str(), &info) != 0)
        return -1;
    fill(status, info);
    // Access 0 asks for attributes only, full sharing keeps this look out of other programs' way,
    // and FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened.
    const HANDLE handle =
        CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    fillIdentity(status, handle);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    return 0;
}

int SystemFileCalls::changeMode(int, int) {
    return 0; // the read-only attribute is all there is, and it was set at creation
}

int SystemFileCalls::makeFolder(const QByteArray& path, int) {
    return _wmkdir(wide(path).c_str());
}

int SystemFileCalls::lock(int fd) {
    OVERLAPPED at = lockByte();
    if (LockFileEx(HANDLE(_get_osfhandle(fd)), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                   0, 1, 0, &at))
        return 0;
    // A lock held elsewhere gets its own errno, so that callers can tell a file in use from a call
    // that failed.
    errno = GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : EIO;
    return -1;
}

uint SystemFileCalls::userId() const {
    // Equal to the owner that fill() leaves in each status here, so a comparison of the two finds
    // the user's own files.
    return 0;
}

#else

int SystemFileCalls::open(const QByteArray& path, int flags, int mode) {
    // Set as part of the open itself, leaving no moment in which another thread could start a
    // program that inherits the descriptor.
    int native = O_CLOEXEC;
    native |= (flags & ReadWrite) == ReadWrite ? O_RDWR : (flags & WriteOnly) ? O_WRONLY : O_RDONLY;
    if (flags & Create)
        native |= O_CREAT;
    if (flags & Exclusive)
        native |= O_EXCL;
    if (flags & Truncate)
        native |= O_TRUNC;
    // Concerns the last part of the path only; links among the folders before it are still
    // followed.
    if (flags & NoFollow)
        native |= O_NOFOLLOW;
    if (flags & Append)
        native |= O_APPEND;
    if (flags & NonBlocking)
        native |= O_NONBLOCK;
    if (flags & Folder)
        native |= O_DIRECTORY;
    return repeated([&] { return ::open(path.constData(), native, mode_t(mode)); });
}

qint64 SystemFileCalls::read(int fd, void* data, qint64 count, qint64 offset) {
    return repeated([&] {
        // pread leaves the file's position untouched. A signal that arrives after some bytes were
        // moved gives a short count, not EINTR, so nothing is read twice.
        return offset >= 0 ? ::pread(fd, data, size_t(count), off_t(offset))
                           : ::read(fd, data, size_t(count));
    });
}

qint64 SystemFileCalls::write(int fd, const void* data, qint64 count, qint64 offset) {
    return repeated([&] {
        return offset >= 0 ? ::pwrite(fd, data, size_t(count), off_t(offset))
                           : ::write(fd, data, size_t(count));
    });
}

int SystemFileCalls::truncate(int fd, qint64 size) {
    return repeated([&] { return ::ftruncate(fd, off_t(size)); });
}

int SystemFileCalls::sync(int fd, bool dataOnly) {
#ifdef __linux__
    // fdatasync still stores what is needed to read the data back, such as a changed size, but may
    // leave out the times.
    if (dataOnly)
        return repeated([&] { return ::fdatasync(fd); });
#else
    (void)dataOnly;
#endif
    return repeated([&] { return ::fsync(fd); });
}

int SystemFileCalls::close(int fd) {
    // Not repeated: on Linux the descriptor is gone even when close reports EINTR.
    return ::close(fd);
}

int SystemFileCalls::rename(const QByteArray& from, const QByteArray& to) {
    // Both names must lie on one file system; otherwise the call fails with EXDEV.
    return ::rename(from.constData(), to.constData());
}

int SystemFileCalls::remove(const QByteArray& path) {
    return ::unlink(path.constData());
}

int SystemFileCalls::status(int fd, FileStatus& status) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return -1;
    fill(status, info);
    return 0;
}

int SystemFileCalls::pathStatus(const QByteArray& path, FileStatus& status, bool followLink) {
    struct stat info {};
    // Only lstat can report a link. With followLink a link that leads nowhere fails like a missing
    // file.
    if ((followLink ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info)) != 0)
        return -1;
    fill(status, info);
    return 0;
}

int SystemFileCalls::changeMode(int fd, int permissions) {
    // Unlike the mode given to open(), these permissions are not reduced by the umask.
    return repeated([&] { return ::fchmod(fd, mode_t(permissions)); });
}

int SystemFileCalls::makeFolder(const QByteArray& path, int permissions) {
    return ::mkdir(path.constData(), mode_t(permissions));
}

int SystemFileCalls::lock(int fd) {
    // The lock belongs to this opening of the file, so a second open() of it, even in the same
    // process, is refused at once.
    return repeated([&] { return ::flock(fd, LOCK_EX | LOCK_NB); });
}

uint SystemFileCalls::userId() const {
    return ::geteuid();
}

#endif
