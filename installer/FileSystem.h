#pragma once

#include <QFileDevice>
#include <QString>

#include <memory>

// A file opened for reading. read() returns the count read, 0 at the end, -1 on an error.
class ReadFile {
public:
    virtual ~ReadFile() = default;
    // As the file reports it when opened: 0 for a named pipe, whatever it will give.
    virtual qint64 size() const = 0;
    virtual QFileDevice::Permissions permissions() const = 0;
    virtual qint64 read(char* data, qint64 maxCount) = 0;
    virtual bool close() = 0;
};

// A file being written in place of another. write() returns the count stored, -1 on an error.
// close() puts it in place and tells whether everything got to the disk; a file that is not
// closed so leaves the one it was to replace as it was.
class WriteFile {
public:
    virtual ~WriteFile() = default;
    virtual qint64 write(const char* data, qint64 count) = 0;
    virtual bool close() = 0;
};

// The file operations of an installation whose failures the user must be shown.
class SetupFileSystem {
public:
    virtual ~SetupFileSystem() = default;
    virtual bool directoryExists(const QString& path) const = 0;
    // On failure returns false and sets error to a text for the user.
    virtual bool createDirectory(const QString& path, QString* error) = 0;
    // Null when the file cannot be opened.
    virtual std::unique_ptr<ReadFile> openRead(const QString& path) = 0;
    // The file ends up with the given permissions, so a copied program stays executable. Null
    // when it cannot be made.
    virtual std::unique_ptr<WriteFile> createWrite(const QString& path,
                                                   QFileDevice::Permissions permissions) = 0;
    // True when both names reach the same file on disk (links and bind mounts included).
    virtual bool isSameFile(const QString& a, const QString& b) const = 0;
};

// The disk through the file layer. A file is written under a new name in its folder and renamed
// over the old one only when whole and synced: a link planted in a folder that others can write
// is replaced, never written through, and a failed copy leaves the file installed before.
class DiskFileSystem : public SetupFileSystem {
public:
    bool directoryExists(const QString& path) const override;
    bool createDirectory(const QString& path, QString* error) override;
    std::unique_ptr<ReadFile> openRead(const QString& path) override;
    std::unique_ptr<WriteFile> createWrite(const QString& path,
                                           QFileDevice::Permissions permissions) override;
    bool isSameFile(const QString& a, const QString& b) const override;
};
