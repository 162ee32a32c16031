/*
 * Puts a layer over the real file calls that logs each use by call and file name, then either
 * fails it or passes it on. The overrides share one path: find the name, from the path or from the
 * descriptor's entry in names_, ask use() for a planned fault, and go to system_ if there is none.
 * A new object takes over as the current one and hands back to the one before when destroyed, so
 * nested objects must end in reverse order.
 */
#include "fakes/FaultyFileCalls.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

FaultyFileCalls::FaultyFileCalls() : previous_(replaceCurrent(this)) {}

FaultyFileCalls::~FaultyFileCalls() {
    replaceCurrent(previous_);
}

void FaultyFileCalls::fail(Call call, int nth, int error, int times, const QString& fileName) {
    // Turns the count into a closed range: nth 3 with times 2 fails uses 3 and 4. With times 0 the
    // range ends before it starts, so nothing fails. Counting starts at this point because a new
    // fault has seen nothing yet.
    faults_.append({call, fileName, nth, times < 0 ? -1 : nth + times - 1, error});
}

void FaultyFileCalls::shortenWrite(int nth, qint64 bytes, const QString& fileName) {
    faults_.append({Call::Write, fileName, nth, nth, 0, bytes});
}

int FaultyFileCalls::uses(Call call, const QString& fileName) const {
    int count = 0;
    for (const Use& u : uses_)
        count += u.call == call && matches(fileName, u.fileName);
    return count;
}

bool FaultyFileCalls::matches(const QString& wanted, const QString& fileName) {
    if (wanted.isEmpty() || wanted == fileName)
        return true;
    // The closing dot keeps longer names out: ".run.dat.x7" counts as "run.dat", ".run.data.x7"
    // does not.
    return fileName.startsWith(QLatin1Char('.') + wanted + QLatin1Char('.'));
}

const FaultyFileCalls::Fault* FaultyFileCalls::use(Call call, const QString& fileName) {
    uses_.append({call, fileName});
    const Fault* met = nullptr;
    // Goes on after a match so that the other faults still count this use; where several apply,
    // the one added first wins. The pointer returned is into faults_, so it is good only until
    // another fault is added.
    for (Fault& fault : faults_) {
        if (fault.call != call || !matches(fault.fileName, fileName))
            continue;
        ++fault.seen;
        if (!met && fault.seen >= fault.from && (fault.until < 0 || fault.seen <= fault.until))
            met = &fault;
    }
    return met;
}

QString FaultyFileCalls::nameOf(int fd) const {
    // A descriptor not opened through this object gives an empty name, which only faults without a
    // file name match.
    return names_.value(fd);
}

QString FaultyFileCalls::nameOf(const QByteArray& path) {
    return QFileInfo(QFile::decodeName(path)).fileName();
}

int FaultyFileCalls::failWith(const Fault& fault) {
    errno = fault.error;
    return -1;
}

int FaultyFileCalls::open(const QByteArray& path, int flags, int mode) {
    if (const Fault* fault = use(Call::Open, nameOf(path)))
        return failWith(*fault);
    const int fd = system_.open(path, flags, mode);
    // The name stays as it was at opening, even after a rename, until the descriptor is closed.
    if (fd >= 0)
        names_.insert(fd, nameOf(path));
    return fd;
}

qint64 FaultyFileCalls::read(int fd, void* data, qint64 count, qint64 offset) {
    if (const Fault* fault = use(Call::Read, nameOf(fd)))
        return failWith(*fault);
    return system_.read(fd, data, count, offset);
}

qint64 FaultyFileCalls::write(int fd, const void* data, qint64 count, qint64 offset) {
    if (const Fault* fault = use(Call::Write, nameOf(fd))) {
        if (fault->shortTo < 0)
            return failWith(*fault);
        // Of 100 bytes with shortTo 40, 40 go to the system; a further write of the rest is a new
        // use. With shortTo 0 the system is not called at all.
        count = qMin(count, fault->shortTo);
        if (count == 0)
            return 0;
    }
    return system_.write(fd, data, count, offset);
}

int FaultyFileCalls::truncate(int fd, qint64 size) {
    if (const Fault* fault = use(Call::Truncate, nameOf(fd)))
        return failWith(*fault);
    return system_.truncate(fd, size);
}

int FaultyFileCalls::sync(int fd, bool dataOnly) {
    if (const Fault* fault = use(Call::Sync, nameOf(fd)))
        return failWith(*fault);
    return system_.sync(fd, dataOnly);
}

// A failing close still lets go of the descriptor, as the system's does.
int FaultyFileCalls::close(int fd) {
    const Fault* fault = use(Call::Close, nameOf(fd));
    names_.remove(fd);
    const int result = system_.close(fd);
    // errno is set after the real close, which could otherwise overwrite it.
    return fault ? failWith(*fault) : result;
}

int FaultyFileCalls::rename(const QByteArray& from, const QByteArray& to) {
    // Counts under the new name, so replacing "run.dat" by a temporary file is a use on "run.dat".
    if (const Fault* fault = use(Call::Rename, nameOf(to)))
        return failWith(*fault);
    return system_.rename(from, to);
}

int FaultyFileCalls::remove(const QByteArray& path) {
    if (const Fault* fault = use(Call::Remove, nameOf(path)))
        return failWith(*fault);
    return system_.remove(path);
}

int FaultyFileCalls::status(int fd, FileStatus& status) {
    if (const Fault* fault = use(Call::Status, nameOf(fd)))
        return failWith(*fault);
    return system_.status(fd, status);
}

int FaultyFileCalls::pathStatus(const QByteArray& path, FileStatus& status, bool followLink) {
    // Shares its count with status(), as both are Call::Status.
    if (const Fault* fault = use(Call::Status, nameOf(path)))
        return failWith(*fault);
    return system_.pathStatus(path, status, followLink);
}

int FaultyFileCalls::changeMode(int fd, int permissions) {
    if (const Fault* fault = use(Call::ChangeMode, nameOf(fd)))
        return failWith(*fault);
    return system_.changeMode(fd, permissions);
}

int FaultyFileCalls::makeFolder(const QByteArray& path, int permissions) {
    if (const Fault* fault = use(Call::MakeFolder, nameOf(path)))
        return failWith(*fault);
    return system_.makeFolder(path, permissions);
}

int FaultyFileCalls::lock(int fd) {
    if (const Fault* fault = use(Call::Lock, nameOf(fd)))
        return failWith(*fault);
    return system_.lock(fd);
}

uint FaultyFileCalls::userId() const {
    // Zero is a valid override, so only a negative value means the real user.
    return userId_ >= 0 ? uint(userId_) : system_.userId();
}
