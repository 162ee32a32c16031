#pragma once

#include <QString>
#include <QStringList>

// A settings file of sections and "key=value" lines. Keys and sections match regardless of case,
// as such files always have. Writing a key changes its value and nothing else: every other byte
// of the file stays as it was, line ends and bytes in any encoding included. The file is read
// and written without following a link in its place; a write goes to a new file that is renamed
// over the old one (a link there is replaced), or, in a folder that takes no new file, into the
// file itself.
//
// A file of defaults, when given, answers for every key the file itself lacks; it is never
// written. A user's own settings file thus starts out as the one beside the program.
class IniFile {
public:
    explicit IniFile(QString path, QString defaultsPath = QString());

    const QString& path() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& fallback) const;
    // A missing key or a value that is not a whole number gives the fallback.
    int readInteger(const QString& section, const QString& key, int fallback) const;

    // Throws InOutError naming the file and the reason when it cannot be written; the file is as
    // it was then. A new file is readable by the user alone, a rewritten one keeps its
    // permissions.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);

private:
    QString path_;
    QString defaultsPath_;
};
