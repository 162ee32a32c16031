/*
 * Carries out setup's file operations on the real disk. DiskFileSystem hands out reader and writer
 * objects that wrap the file layer and turn its FileError exceptions into null, false or -1, so
 * callers such as copyFile() need only check results. Permissions are a numeric mode on the file
 * layer's side and Qt flags on the caller's, and two tables convert between them.
 */
#include "installer/FileSystem.h"

#include "platform/File.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The bits of a file's mode as Qt names them; the owner's stand for the user's too.
QFileDevice::Permissions permissionsOf(int mode) {
    QFileDevice::Permissions permissions;
    const std::pair<int, QFileDevice::Permissions> bits[] = {
        {0400, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {0200, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {0100, QFileDevice::ExeOwner | QFileDevice::ExeUser},
        {0040, QFileDevice::ReadGroup},
        {0020, QFileDevice::WriteGroup},
        {0010, QFileDevice::ExeGroup},
        {0004, QFileDevice::ReadOther},
        {0002, QFileDevice::WriteOther},
        {0001, QFileDevice::ExeOther},
    };
    // Mode 0640 gives read and write to owner and user and read to the group. Bits outside the
    // nine listed are dropped.
    for (const auto& [bit, flags] : bits) {
        if (mode & bit)
            permissions |= flags;
    }
    return permissions;
}

int modeOf(QFileDevice::Permissions permissions) {
    int mode = 0;
    const std::pair<QFileDevice::Permissions, int> bits[] = {
        {QFileDevice::ReadOwner | QFileDevice::ReadUser, 0400},
        {QFileDevice::WriteOwner | QFileDevice::WriteUser, 0200},
        {QFileDevice::ExeOwner | QFileDevice::ExeUser, 0100},
        {QFileDevice::ReadGroup, 0040},
        {QFileDevice::WriteGroup, 0020},
        {QFileDevice::ExeGroup, 0010},
        {QFileDevice::ReadOther, 0004},
        {QFileDevice::WriteOther, 0002},
        {QFileDevice::ExeOther, 0001},
    };
    // Either flag of a pair is enough to set the bit. copyFile() relies on this when it adds
    // ReadOwner and WriteOwner alone: a source of mode 0555 is written as 0755.
    for (const auto& [flags, bit] : bits) {
        if (permissions & flags)
            mode |= bit;
    }
    return mode;
}

// Size and mode are taken once, at opening, so size() stays fixed during reading and copyFile()
// can tell when a source ended early.
class DiskReadFile : public ReadFile {
public:
    DiskReadFile(File file, const FileStatus& status)
        : file_(std::move(file)), size_(status.size), mode_(status.permissions) {}
    qint64 size() const override { return size_; }
    QFileDevice::Permissions permissions() const override { return permissionsOf(mode_); }
    qint64 read(char* data, qint64 maxCount) override {
        try {
            return file_.read(data, maxCount);
        } catch (const FileError&) {
            return -1;
        }
    }
    bool close() override {
        try {
            file_.close();
            return true;
        } catch (const FileError&) {
            return false;
        }
    }

private:
    File file_;
    qint64 size_;
    int mode_;
};

class DiskWriteFile : public WriteFile {
public:
    DiskWriteFile(const QString& path, int mode) : file_(path, mode) {}
    qint64 write(const char* data, qint64 count) override {
        try {
            file_.write(data, count);
            return count;
        } catch (const FileError& e) {
            // A write that fails part-way reports what was stored: 1000 of 4096 bytes returns
            // 1000, which copyFile() treats as a failure because it differs from the count asked
            // for.
            return e.done() > 0 ? e.done() : -1;
        }
    }
    bool close() override {
        try {
            // This puts the new file in place. copyFile() gets here only after the whole source
            // has been read, written and closed without an error.
            file_.commit();
            return true;
        } catch (const FileError&) {
            return false;
        }
    }

private:
    ReplacementFile file_;
};

} // namespace

bool DiskFileSystem::directoryExists(const QString& path) const {
    return QFileInfo(path).isDir();
}

bool DiskFileSystem::createDirectory(const QString& path, QString* error) {
    std::error_code code;
    // Makes a single level, so parents must be created first, the order in which
    // directoriesToCreate() lists them. A directory that already exists sets no error and counts
    // as success.
    std::filesystem::create_directory(nativePath(path), code);
    if (!code)
        return true;
    if (error)
        *error = QStringLiteral("Cannot create the directory %1: %2")
                     .arg(path, QString::fromLocal8Bit(code.message().c_str()));
    return false;
}

std::unique_ptr<ReadFile> DiskFileSystem::openRead(const QString& path) {
    try {
        File file = File::open(path, FileCalls::ReadOnly);
        const FileStatus status = file.status();
        // POSIX lets a folder be opened for reading, so it is turned away here instead of at the
        // first read.
        if (status.folder)
            return nullptr;
        return std::make_unique<DiskReadFile>(std::move(file), status);
    } catch (const FileError&) {
        return nullptr;
    }
}

std::unique_ptr<WriteFile> DiskFileSystem::createWrite(const QString& path,
                                                       QFileDevice::Permissions permissions) {
    try {
        // DiskWriteFile's constructor has no handler of its own; a FileError from making the
        // replacement file is caught here.
        return std::make_unique<DiskWriteFile>(path, modeOf(permissions));
    } catch (const FileError&) {
        return nullptr;
    }
}

bool DiskFileSystem::isSameFile(const QString& a, const QString& b) const {
    std::error_code code;
    // A destination that does not exist yet gives false, so copyFile() goes on to create it.
    return std::filesystem::equivalent(nativePath(a), nativePath(b), code) && !code;
}
