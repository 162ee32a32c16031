#include "installer/FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

class DiskReadFile : public ReadFile {
public:
    explicit DiskReadFile(const QString& path) : file_(path) {}
    bool open() { return file_.open(QIODevice::ReadOnly); }
    qint64 size() const override { return file_.size(); }
    QFileDevice::Permissions permissions() const override { return file_.permissions(); }
    bool atEnd() const override { return file_.atEnd(); }
    qint64 read(char* data, qint64 maxCount) override { return file_.read(data, maxCount); }
    bool close() override {
        file_.close();
        return file_.error() == QFileDevice::NoError;
    }

private:
    QFile file_;
};

class DiskWriteFile : public WriteFile {
public:
    explicit DiskWriteFile(const QString& path) : file_(path) {}
    bool open(QFileDevice::Permissions permissions) {
        const bool existed = file_.exists();
        // Unbuffered, so that write() reports what the system really stored.
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered,
                        permissions))
            return false;
        return !existed || file_.setPermissions(permissions);
    }
    qint64 write(const char* data, qint64 count) override { return file_.write(data, count); }
    bool close() override {
        file_.close();
        return file_.error() == QFileDevice::NoError;
    }

private:
    QFile file_;
};

} // namespace

bool DiskFileSystem::directoryExists(const QString& path) const {
    return QFileInfo(path).isDir();
}

bool DiskFileSystem::createDirectory(const QString& path, QString* error) {
    std::error_code code;
    std::filesystem::create_directory(nativePath(path), code);
    if (!code)
        return true;
    if (error)
        *error = QStringLiteral("Cannot create the directory %1: %2")
                     .arg(path, QString::fromLocal8Bit(code.message().c_str()));
    return false;
}

std::unique_ptr<ReadFile> DiskFileSystem::openRead(const QString& path) {
    auto file = std::make_unique<DiskReadFile>(path);
    if (!file->open())
        return nullptr;
    return file;
}

std::unique_ptr<WriteFile> DiskFileSystem::createWrite(const QString& path,
                                                       QFileDevice::Permissions permissions) {
    auto file = std::make_unique<DiskWriteFile>(path);
    if (!file->open(permissions))
        return nullptr;
    return file;
}

bool DiskFileSystem::isSameFile(const QString& a, const QString& b) const {
    std::error_code code;
    return std::filesystem::equivalent(nativePath(a), nativePath(b), code) && !code;
}
