#pragma once

#include <QString>

// Texts of the freedesktop files that put a program into the desktop's menu.
namespace DesktopEntry {

// A value of type string: backslash, newline, tab, carriage return and leading blanks escaped.
QString escapeValue(const QString& value);

// One argument of an Exec line, quoted whole so blanks and shell characters stay part of it;
// the result still needs escapeValue() like any other value.
QString quoteExecArgument(const QString& argument);

// A name usable in file ids and categories: anything but letters, digits, '.', '_' and '-'
// becomes '_'.
QString identifier(const QString& text);

QString applicationEntry(const QString& name, const QString& program, const QString& icon,
                         const QString& workingDirectory, const QString& category);
QString directoryEntry(const QString& name);
// A menu file for applications-merged: a submenu shown with the directory entry, holding every
// entry of the category.
QString mergedMenu(const QString& menuName, const QString& directoryFile, const QString& category);

} // namespace DesktopEntry
