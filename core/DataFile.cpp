#include "core/DataFile.h"

#include "platform/Exception.h"

#include "platform/File.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace {

// Latin-1, as QString::toLatin1 gives it ('?' for what it cannot hold), with line ends blanked.
char* putLineText(char* out, const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        char latin = u < 256 ? char(u) : '?';
        if (latin == '\r' || latin == '\n')
            latin = ' ';
        *out++ = latin;
    }
    return out;
}

// Locked as the sample store is, and emptied only once the lock is held: a name that is the
// store's own file, or a file another program records to, must not be wiped. Every line goes to
// the end, also after a line that got only partly written was cut off again. A file the user named
// in the file dialog may be a link of the user's choice, and is followed; one that must not be
// overwritten is opened without following a link planted under its name.
File createFile(const QString& path, DataFile::Existing existing) {
    int flags = FileCalls::WriteOnly | FileCalls::Create | FileCalls::Append;
    if (existing == DataFile::Existing::Refuse)
        flags |= FileCalls::Exclusive; // refuses a link too, even one that leads nowhere
    else if (existing == DataFile::Existing::Append)
        flags = FileCalls::ReadWrite | FileCalls::Create | FileCalls::Append | FileCalls::NoFollow;
    File file;
    try {
        file = File::open(path, flags);
    } catch (const FileError& e) {
        if (e.code() == EEXIST)
            throw InOutError(QStringLiteral("%1 exists already").arg(path));
        if (e.code() == ELOOP && existing == DataFile::Existing::Append)
            throw InOutError(QStringLiteral("%1 is a symbolic link").arg(path));
        throw;
    }
    try {
        file.lock();
    } catch (const FileError& e) {
        // A file system without locks still records.
        if (e.code() == EWOULDBLOCK)
            throw InOutError(QStringLiteral("%1 is in use").arg(QFileInfo(path).fileName()));
    }
    // Devices such as /dev/full cannot be truncated and need not be.
    if (existing == DataFile::Existing::Overwrite && file.status().regular)
        file.truncate(0);
    return file;
}

} // namespace

namespace {

qsizetype lineSize(const QString& timeText, const QString& functionCode, const QString& valueText,
                   const QString& unitText) {
    const qsizetype padding = std::max<qsizetype>(0, 5 - functionCode.size());
    return timeText.size() + 3 + padding + functionCode.size() + 3 + valueText.size() + 1 +
           unitText.size() + 2;
}

// Into `out`, which has room for lineSize().
void putLine(char* out, const QString& timeText, const QString& functionCode,
             const QString& valueText, const QString& unitText) {
    const qsizetype padding = std::max<qsizetype>(0, 5 - functionCode.size());
    out = putLineText(out, timeText);
    out = std::fill_n(out, 3 + padding, ' ');
    out = putLineText(out, functionCode);
    out = std::fill_n(out, 3, ' ');
    out = putLineText(out, valueText);
    *out++ = ' ';
    out = putLineText(out, unitText);
    *out++ = '\r';
    *out = '\n';
}

} // namespace

QByteArray formatDataFileLine(const QString& timeText, const QString& functionCode,
                              const QString& valueText, const QString& unitText) {
    QByteArray line(lineSize(timeText, functionCode, valueText, unitText), Qt::Uninitialized);
    putLine(line.data(), timeText, functionCode, valueText, unitText);
    return line;
}

DataFile::DataFile(std::chrono::milliseconds syncDelay) {
    syncTimer_.setSingleShot(true);
    syncTimer_.setInterval(syncDelay);
    syncTimer_.callOnTimeout([this] { syncFromTimer(); });
}

DataFile::~DataFile() {
    try {
        flushAndClose();
    } catch (const InOutError&) {
        // Nobody is left to tell; the lines are with the system already.
    }
}

void DataFile::create(const QString& path, Existing existing) {
    flushAndClose();
    File file = createFile(path, existing);
    const FileStatus status = file.status();
    qint64 size = existing == Existing::Append && status.regular ? status.size : 0;
    // A last line without its end (written by hand, or cut short) stays a line of its own.
    char last = 0;
    if (size > 0 && (file.read(&last, 1, size - 1) != 1 || last != '\n')) {
        file.write("\r\n", 2);
        size += 2;
    }
    file_ = std::move(file);
    path_ = path;
    size_ = size;
}

void DataFile::writeLine(const Measurement& m) {
    if (!isOpen())
        return;
    // A reading's line fits on the stack; only an odd one takes the heap.
    const qsizetype size = lineSize(m.TimeText, m.FunctionCode, m.ValueText, m.UnitText);
    char onStack[128];
    QByteArray onHeap;
    char* line = onStack;
    if (size > qsizetype(sizeof onStack)) {
        onHeap.resize(size);
        line = onHeap.data();
    }
    putLine(line, m.TimeText, m.FunctionCode, m.ValueText, m.UnitText);
    writeLine(line, size);
}

void DataFile::writeLine(const char* line, qsizetype size) {
    if (!isOpen())
        return;
    raisePendingError();
    try {
        file_.write(line, size);
    } catch (const FileError& e) {
        if (e.done() > 0)
            takeBack();
        throw;
    }
    size_ += size;
    unsynced_ = true;
    if (!syncTimer_.isActive())
        syncTimer_.start();
}

void DataFile::sync() {
    if (!isOpen())
        return;
    raisePendingError();
    syncTimer_.stop();
    if (!unsynced_)
        return;
    file_.sync(true);
    unsynced_ = false;
}

void DataFile::flushAndClose() {
    if (!isOpen())
        return;
    syncTimer_.stop();
    QString error = pendingError_;
    try {
        if (unsynced_)
            file_.sync(true);
    } catch (const FileError& e) {
        if (error.isEmpty())
            error = e.message();
    }
    try {
        file_.close();
    } catch (const FileError& e) {
        if (error.isEmpty())
            error = e.message();
    }
    path_.clear();
    unsynced_ = false;
    pendingError_.clear();
    if (!error.isEmpty())
        throw InOutError(error);
}

void DataFile::takeBack() {
    try {
        if (file_.status().regular)
            file_.truncate(size_);
    } catch (const FileError&) {
        // Devices such as /dev/full refuse it; there is nothing to take back there.
    }
}

void DataFile::syncFromTimer() {
    try {
        sync();
    } catch (const InOutError& e) {
        // A timer has nobody to report to; the next write or the close does.
        pendingError_ = e.message();
    }
}

void DataFile::raisePendingError() {
    if (pendingError_.isEmpty())
        return;
    const QString message = pendingError_;
    pendingError_.clear();
    throw InOutError(message);
}
