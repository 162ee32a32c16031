#include "platform/IniFile.h"

#include "platform/Exception.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

bool isSectionLine(const QString& trimmed) {
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

QString sectionName(const QString& trimmed) {
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

// The key of a "key=value" line, or an empty string for any other line.
QString keyOf(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return {};
    const int eq = trimmed.indexOf(QLatin1Char('='));
    return eq <= 0 ? QString() : trimmed.left(eq).trimmed();
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines << in.readLine();
    return lines;
}

// The value of the key in the file; a null string when the file has no such key.
QString find(const QString& path, const QString& section, const QString& key) {
    bool inSection = false;
    for (const QString& line : readLines(path)) {
        const QString trimmed = line.trimmed();
        if (isSectionLine(trimmed)) {
            inSection = same(sectionName(trimmed), section);
        } else if (inSection && same(keyOf(line), key)) {
            const QString value = trimmed.mid(trimmed.indexOf(QLatin1Char('=')) + 1).trimmed();
            return value.isNull() ? QStringLiteral("") : value;
        }
    }
    return QString();
}

// Unbuffered, so that a short write (a full disk) shows here and not after the file is in place;
// the write is repeated until it is done or fails with the reason.
bool writeAll(QFileDevice& file, const char* data, qint64 count) {
    while (count > 0) {
        const qint64 written = file.write(data, count);
        if (written <= 0)
            return false;
        data += written;
        count -= written;
    }
    return true;
}

// Rewrites an existing file through its own handle, for a folder that cannot take a temporary
// file beside it (a program installed read-only with a writable settings file). The part beyond
// the old end is written first, so a full disk leaves the old settings whole; the rest only
// overwrites bytes the file already has. Should that fail, the old bytes are put back. Returns
// the error, empty on success.
QString writeInPlace(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return file.errorString();
    const QByteArray old = file.readAll();
    const qint64 oldSize = old.size();
    const qint64 newSize = content.size();
    if (file.error() != QFileDevice::NoError || file.size() != oldSize)
        return file.errorString();

    const auto writeAt = [&file](qint64 at, const char* data, qint64 count) {
        return file.seek(at) && writeAll(file, data, count);
    };
    if (newSize > oldSize && !writeAt(oldSize, content.constData() + oldSize, newSize - oldSize)) {
        const QString error = file.errorString();
        file.resize(oldSize);
        return error;
    }
    QString error;
    if (!writeAt(0, content.constData(), std::min(oldSize, newSize)) || !file.resize(newSize))
        error = file.errorString();
    else if (::fsync(file.handle()) != 0)
        error = qt_error_string(errno);
    if (!error.isEmpty()) {
        if (writeAt(0, old.constData(), oldSize))
            file.resize(oldSize);
        ::fsync(file.handle());
    }
    return error;
}

} // namespace

IniFile::IniFile(QString path, QString defaultsPath)
    : path_(std::move(path)), defaultsPath_(std::move(defaultsPath)) {}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& fallback) const {
    QString value = find(path_, section, key);
    if (value.isNull() && !defaultsPath_.isEmpty())
        value = find(defaultsPath_, section, key);
    return value.isNull() ? fallback : value;
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const {
    bool ok = false;
    const int value = readString(section, key, QString()).toInt(&ok);
    return ok ? value : fallback;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    QStringList lines = readLines(path_);
    const QString entry = key + QLatin1Char('=') + value;

    int sectionStart = -1;
    int insertAt = -1; // after the last non-blank line of the section
    bool written = false;
    for (int i = 0; i < lines.size() && !written; ++i) {
        const QString trimmed = lines[i].trimmed();
        if (isSectionLine(trimmed)) {
            if (sectionStart >= 0)
                break;
            if (same(sectionName(trimmed), section)) {
                sectionStart = i;
                insertAt = i + 1;
            }
        } else if (sectionStart >= 0) {
            if (same(keyOf(lines[i]), key)) {
                lines[i] = entry;
                written = true;
            } else if (!trimmed.isEmpty()) {
                insertAt = i + 1;
            }
        }
    }
    if (!written) {
        if (sectionStart < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }

    QByteArray content;
    {
        QTextStream out(&content);
        for (const QString& line : lines)
            out << line << '\n';
    }

    // Written to a temporary file and renamed, so a full disk never leaves half a settings file.
    QSaveFile file(path_);
    QString error;
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (writeAll(file, content.constData(), content.size()) && file.commit())
            return;
        error = file.errorString();
    } else if (QFile::exists(path_)) {
        error = writeInPlace(path_, content);
        if (error.isEmpty())
            return;
    } else {
        error = file.errorString();
    }
    throw InOutError(QStringLiteral("Cannot write the settings file %1: %2").arg(path_, error));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}
