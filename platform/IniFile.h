#pragma once

#include <QString>
#include <QStringList>

// A settings file of sections and "key=value" lines. Keys and sections match regardless of case,
// as such files always have; writing keeps every other line of the file as it was.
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

    // Throws InOutError naming the file when it cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);

private:
    QString path_;
    QString defaultsPath_;
};
