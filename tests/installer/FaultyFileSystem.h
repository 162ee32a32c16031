#pragma once

#include "installer/FileSystem.h"

#include <QHash>
#include <QString>

#include <functional>
#include <limits>
#include <memory>

// The real disk, with failures the disk will not produce on demand: a read error part way
// through a file, a source that ends before its size and a write that stores less than it was
// given.
class FaultyFileSystem : public DiskFileSystem {
public:
    // The read that would go past offset fails.
    QHash<QString, qint64> failReadAt;
    // The write that would go past offset stores only up to it.
    QHash<QString, qint64> shortWriteAt;
    // The permissions a source reports, as a user other than root sees them.
    QHash<QString, QFileDevice::Permissions> permissionsOf;
    // The size a source reports, as of a file that shrinks while it is read.
    QHash<QString, qint64> sizeOf;
    // Called before every block written, with the file's name and the block's size.
    std::function<void(const QString&, qint64)> beforeWrite;

    std::unique_ptr<ReadFile> openRead(const QString& path) override {
        auto inner = DiskFileSystem::openRead(path);
        if (!inner ||
            !(failReadAt.contains(path) || permissionsOf.contains(path) || sizeOf.contains(path)))
            return inner;
        const QFileDevice::Permissions permissions =
            permissionsOf.value(path, inner->permissions());
        return std::make_unique<FailingRead>(
            std::move(inner), failReadAt.value(path, std::numeric_limits<qint64>::max()),
            permissions, sizeOf.value(path, inner->size()));
    }

    std::unique_ptr<WriteFile> createWrite(const QString& path,
                                           QFileDevice::Permissions permissions) override {
        auto inner = DiskFileSystem::createWrite(path, permissions);
        if (!inner)
            return inner;
        return std::make_unique<WatchedWrite>(std::move(inner), *this, path);
    }

private:
    class FailingRead : public ReadFile {
    public:
        FailingRead(std::unique_ptr<ReadFile> inner, qint64 failAt,
                    QFileDevice::Permissions permissions, qint64 size)
            : inner_(std::move(inner)), failAt_(failAt), permissions_(permissions), size_(size) {}
        qint64 size() const override { return size_; }
        QFileDevice::Permissions permissions() const override { return permissions_; }
        qint64 read(char* data, qint64 maxCount) override {
            if (maxCount > failAt_ - done_)
                return -1;
            const qint64 count = inner_->read(data, maxCount);
            done_ += count;
            return count;
        }
        bool close() override { return inner_->close(); }

    private:
        std::unique_ptr<ReadFile> inner_;
        qint64 failAt_;
        QFileDevice::Permissions permissions_;
        qint64 size_;
        qint64 done_ = 0;
    };

    class WatchedWrite : public WriteFile {
    public:
        WatchedWrite(std::unique_ptr<WriteFile> inner, FaultyFileSystem& owner, QString path)
            : inner_(std::move(inner)), owner_(owner), path_(std::move(path)) {}
        qint64 write(const char* data, qint64 count) override {
            if (owner_.beforeWrite)
                owner_.beforeWrite(path_, count);
            if (owner_.shortWriteAt.contains(path_)) {
                const qint64 limit = owner_.shortWriteAt.value(path_);
                if (done_ + count > limit)
                    count = limit - done_;
            }
            const qint64 written = inner_->write(data, count);
            done_ += written;
            return written;
        }
        bool close() override { return inner_->close(); }

    private:
        std::unique_ptr<WriteFile> inner_;
        FaultyFileSystem& owner_;
        QString path_;
        qint64 done_ = 0;
    };
};
