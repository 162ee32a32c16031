#pragma once

#include "platform/FileCalls.h"

#include <QHash>
#include <QList>
#include <QString>

// The system's file calls, of which a test makes chosen ones fail: a sync or a close that reports
// a lost write, a disk that runs full, a user id other than the one the test runs as. While it
// lives it is FileCalls::current(), so every file the program makes goes through it.
class FaultyFileCalls : public FileCalls {
public:
    using Call = FileCalls::Call;

    FaultyFileCalls();
    ~FaultyFileCalls() override;
    FaultyFileCalls(const FaultyFileCalls&) = delete;
    FaultyFileCalls& operator=(const FaultyFileCalls&) = delete;

    // The nth use of the call from now on (1 the next one), and the `times` - 1 after it (-1:
    // every one after it), fails with `error`. With `fileName` only the uses on files of that
    // name count: the path's last part, for a call on a path or on a file opened by that path;
    // a file written to take that name's place (".NAME.random") counts as the name.
    void fail(Call call, int nth, int error, int times = 1, const QString& fileName = QString());
    // The nth write from now on stores only `bytes` of what it is given, as a nearly full disk.
    void shortenWrite(int nth, qint64 bytes, const QString& fileName = QString());
    // Uses of the call since this was made (on files of that name when one is given).
    int uses(Call call, const QString& fileName = QString()) const;

    // The user the program acts as, in place of the real one.
    void setUserId(uint uid) { userId_ = int(uid); }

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

private:
    struct Fault {
        Call call;
        QString fileName;
        int from;  // the first failing use, counted in uses of matching calls from 1
        int until; // the last, -1: no end
        int error;
        qint64 shortTo = -1; // a write that stores this much instead of failing
        int seen = 0;
    };
    struct Use {
        Call call;
        QString fileName;
    };

    // Counts the use and returns the fault it meets, if any.
    const Fault* use(Call call, const QString& fileName);
    static bool matches(const QString& wanted, const QString& fileName);
    QString nameOf(int fd) const;
    static QString nameOf(const QByteArray& path);
    // The call's result when a fault is met: -1 with errno set.
    static int failWith(const Fault& fault);

    SystemFileCalls system_;
    FileCalls* previous_ = nullptr;
    QList<Fault> faults_;
    QList<Use> uses_;
    QHash<int, QString> names_; // of the files open through this
    int userId_ = -1;
};
