#include "platform/IniFile.h"

#include "platform/Exception.h"
#include "platform/File.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// One line of the file as bytes: [start, end) is its text, [end, next) its line end ("\n",
// "\r\n", or nothing at the end of the file).
struct Line {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
    // The text without the blanks around it.
    qsizetype textStart = 0;
    qsizetype textEnd = 0;
};

// The lines of the file, one at a time.
class Lines {
public:
    explicit Lines(const QByteArray& bytes) : bytes_(bytes) {}

    bool next(Line& line) {
        if (at_ >= bytes_.size())
            return false;
        line.start = at_;
        const qsizetype newline = bytes_.indexOf('\n', at_);
        line.next = newline < 0 ? bytes_.size() : newline + 1;
        line.end = newline < 0 ? bytes_.size() : newline;
        // A carriage return ends a line only before its line feed.
        if (newline >= 0 && line.end > line.start && bytes_[line.end - 1] == '\r')
            --line.end;
        line.textStart = line.start;
        line.textEnd = line.end;
        while (line.textStart < line.textEnd && isBlank(bytes_[line.textStart]))
            ++line.textStart;
        while (line.textEnd > line.textStart && isBlank(bytes_[line.textEnd - 1]))
            --line.textEnd;
        at_ = line.next;
        return true;
    }

private:
    const QByteArray& bytes_;
    qsizetype at_ = 0;
};

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A "[name]" line's name, if it is one.
std::optional<QString> sectionOf(const QByteArray& bytes, const Line& line) {
    const qsizetype size = line.textEnd - line.textStart;
    if (size < 2 || bytes[line.textStart] != '[' || bytes[line.textEnd - 1] != ']')
        return std::nullopt;
    return QString::fromUtf8(bytes.constData() + line.textStart + 1, size - 2).trimmed();
}

// Where a "key=value" line's key and value lie; comments and lines without a key have none.
struct Entry {
    QString key;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
};

std::optional<Entry> entryOf(const QByteArray& bytes, const Line& line) {
    if (line.textStart == line.textEnd)
        return std::nullopt;
    const char first = bytes[line.textStart];
    if (first == ';' || first == '#')
        return std::nullopt;
    const qsizetype eq = bytes.indexOf('=', line.textStart);
    if (eq < 0 || eq >= line.textEnd || eq == line.textStart)
        return std::nullopt;
    Entry entry;
    entry.key =
        QString::fromUtf8(bytes.constData() + line.textStart, eq - line.textStart).trimmed();
    if (entry.key.isEmpty())
        return std::nullopt;
    entry.valueStart = eq + 1;
    while (entry.valueStart < line.textEnd && isBlank(bytes[entry.valueStart]))
        ++entry.valueStart;
    entry.valueEnd = std::max(line.textEnd, entry.valueStart);
    return entry;
}

// The file's bytes; nothing for a file that is missing, unreadable or no plain file. The user's
// own file is read without following a link, as it is written.
QByteArray readBytes(const QString& path, bool followLink) {
    try {
        const int noFollow = followLink ? 0 : FileCalls::NoFollow;
        const File file = File::open(path, FileCalls::ReadOnly | FileCalls::NonBlocking | noFollow);
        if (!file.status().regular)
            return {};
        return file.readToEnd();
    } catch (const FileError&) {
        return {};
    }
}

// The value of the key in the file; a null string when the file has no such key. Sections of
// the same name count as one.
QString find(const QByteArray& bytes, const QString& section, const QString& key) {
    Lines lines(bytes);
    Line line;
    bool inSection = false;
    while (lines.next(line)) {
        if (const auto name = sectionOf(bytes, line)) {
            inSection = same(*name, section);
        } else if (inSection) {
            const auto entry = entryOf(bytes, line);
            if (entry && same(entry->key, key)) {
                const QString value = QString::fromUtf8(bytes.constData() + entry->valueStart,
                                                        entry->valueEnd - entry->valueStart)
                                          .trimmed();
                // An empty value is a value: the key is there.
                return value.isNull() ? QStringLiteral("") : value;
            }
        }
    }
    return QString();
}

QByteArray lineEndOf(const QByteArray& bytes, const Line& line) {
    return bytes.mid(line.end, line.next - line.end);
}

// The line end the file uses: that of its first line, "\n" for a file with none.
QByteArray fileLineEnd(const QByteArray& bytes) {
    const qsizetype newline = bytes.indexOf('\n');
    return newline > 0 && bytes[newline - 1] == '\r' ? QByteArrayLiteral("\r\n")
                                                     : QByteArrayLiteral("\n");
}

// Puts `value` under the key: the key's line, found as find() finds it, keeps everything but its
// value (the key as it was spelt, the blanks, the line end); a missing key gets a line after the
// last one of the first section of that name, a missing section is added at the end. Every
// other byte stays.
QByteArray withValue(const QByteArray& bytes, const QString& section, const QString& key,
                     const QString& value) {
    QByteArray text = value.toUtf8();
    // A line end in a value would begin a line of its own.
    text.replace('\r', ' ').replace('\n', ' ');

    Lines lines(bytes);
    Line line;
    bool inSection = false;
    bool foundSection = false;
    bool inFirstSection = false;
    Line last; // the first such section's last line that is not blank
    while (lines.next(line)) {
        if (const auto name = sectionOf(bytes, line)) {
            inSection = same(*name, section);
            inFirstSection = inSection && !foundSection;
            if (inFirstSection) {
                foundSection = true;
                last = line;
            }
        } else if (inSection) {
            if (const auto entry = entryOf(bytes, line); entry && same(entry->key, key)) {
                QByteArray result = bytes;
                return result.replace(entry->valueStart, entry->valueEnd - entry->valueStart, text);
            }
            if (inFirstSection && line.textStart < line.textEnd)
                last = line;
        }
    }

    const QByteArray entry = key.toUtf8() + '=' + text;
    QByteArray result = bytes;
    if (foundSection) {
        if (last.next > last.end)
            return result.insert(last.next, entry + lineEndOf(bytes, last));
        // The section's last line ends the file without a line end: the new line goes after one.
        return result.insert(last.next, fileLineEnd(bytes) + entry);
    }
    const QByteArray lineEnd = fileLineEnd(bytes);
    if (!result.isEmpty()) {
        if (!result.endsWith('\n'))
            result += lineEnd;
        // A blank line before the new section, unless the file ends in one.
        Lines all(result);
        Line final;
        while (all.next(final)) {
        }
        if (final.textStart < final.textEnd)
            result += lineEnd;
    }
    return result + '[' + section.toUtf8() + ']' + lineEnd + entry + lineEnd;
}

// Writes the new contents into the file itself, for a folder that takes no temporary file (a
// program installed read-only with a writable settings file). Only the bytes from the first
// change on are written, the part beyond the old end first, so a full disk leaves the old
// settings whole; should the rest fail, the old bytes are put back.
void writeInPlace(File& file, const QByteArray& old, const QByteArray& content) {
    const qsizetype oldSize = old.size();
    const qsizetype newSize = content.size();
    const qsizetype common = std::min(oldSize, newSize);
    qsizetype from = 0;
    while (from < common && old[from] == content[from])
        ++from;

    if (newSize > oldSize) {
        try {
            file.write(content.constData() + oldSize, newSize - oldSize, oldSize);
        } catch (const FileError&) {
            try {
                file.truncate(oldSize);
            } catch (const FileError&) {
            }
            throw;
        }
    }
    try {
        file.write(content.constData() + from, common - from, from);
        if (newSize < oldSize)
            file.truncate(newSize);
        file.sync();
    } catch (const FileError&) {
        try {
            file.write(old.constData() + from, oldSize - from, from);
            file.truncate(oldSize);
            file.sync();
        } catch (const FileError&) {
        }
        throw;
    }
}

bool folderTakesNoNewFile(int code) {
    return code == EACCES || code == EPERM || code == EROFS;
}

} // namespace

IniFile::IniFile(QString path, QString defaultsPath)
    : path_(std::move(path)), defaultsPath_(std::move(defaultsPath)) {}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& fallback) const {
    QString value = find(readBytes(path_, false), section, key);
    if (value.isNull() && !defaultsPath_.isEmpty())
        value = find(readBytes(defaultsPath_, true), section, key);
    return value.isNull() ? fallback : value;
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const {
    bool ok = false;
    const int value = readString(section, key, QString()).toInt(&ok);
    return ok ? value : fallback;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const auto failed = [this](const QString& reason) {
        return InOutError(
            QStringLiteral("Cannot write the settings file %1: %2").arg(path_, reason));
    };

    // The file as it is, opened for writing too: a file the user may not write is left alone,
    // and in a folder that takes no new file it is written through this handle.
    File existing;
    QByteArray old;
    int permissions = 0600; // a new file is the user's alone; one rewritten keeps its own
    try {
        existing =
            File::open(path_, FileCalls::ReadWrite | FileCalls::NoFollow | FileCalls::NonBlocking);
        const FileStatus status = existing.status();
        if (!status.regular)
            throw failed(QStringLiteral("Is not a plain file"));
        permissions = status.permissions & 0777;
        old = existing.readToEnd();
    } catch (const FileError& e) {
        // A missing file is made; a link in its place is replaced, not followed.
        FileStatus status;
        const bool link = pathStatus(path_, status, false) && status.link;
        if (e.code() != ENOENT && !link)
            throw failed(e.message());
    }
    const QByteArray content = withValue(old, section, key, value);

    try {
        std::optional<ReplacementFile> replacement;
        try {
            replacement.emplace(path_, permissions);
        } catch (const FileError& e) {
            if (!existing.isOpen() || !folderTakesNoNewFile(e.code()))
                throw;
            writeInPlace(existing, old, content);
            existing.close();
            return;
        }
        existing = File();
        replacement->write(content);
        replacement->commit();
    } catch (const FileError& e) {
        throw failed(e.message());
    }
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}
