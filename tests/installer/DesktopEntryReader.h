/*
 * Turns the text of a desktop entry back into plain values for tests to compare. readEntry has
 * already run unescapeValue on each value it stores, so its Exec value goes straight to
 * execArguments, while a raw Exec line needs unescapeValue first. A backslash in a quoted path is
 * thus four in the file, two after the first step and one after the second.
 */
#pragma once

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

// Reads a desktop entry the way the desktop does, following the freedesktop rules rather than
// the writer: string escapes first, then the quoting of the Exec line.
inline QString unescapeValue(const QString& value) {
    QString result;
    for (int i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        const QChar next = value[++i];
        result += next == u's'   ? QChar(u' ')
                  : next == u'n' ? QChar(u'\n')
                  : next == u't' ? QChar(u'\t')
                  : next == u'r' ? QChar(u'\r')
                                 : next;
    }
    return result;
}

// Splits at blanks outside quotes; a run of blanks gives no empty arguments. Quoted and bare text
// that touch form one argument: a"b c"d gives ab cd.
inline QStringList execArguments(const QString& exec) {
    QStringList arguments;
    QString current;
    bool quoted = false, inArgument = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size() && QString("\"`$\\").contains(exec[i + 1]))
                current += exec[++i];
            else if (c == u'"')
                quoted = false;
            else if (c == u'%' && i + 1 < exec.size() && exec[i + 1] == u'%')
                current += exec[++i];
            else
                current += c;
        } else if (c == u'"') {
            // Marks an argument as begun even before any character, so "" yields an empty
            // argument.
            quoted = inArgument = true;
        } else if (c == u' ') {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

inline QHash<QString, QString> readEntry(const QString& path) {
    QFile file(path);
    QHash<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (lines.value(0) != "[Desktop Entry]")
        return keys;
    for (const QString& line : lines.mid(1)) {
        const int equals = line.indexOf('=');
        // Only the first equals sign splits, so a value may contain more of them.
        if (equals > 0)
            keys.insert(line.left(equals), unescapeValue(line.mid(equals + 1)));
    }
    return keys;
}
