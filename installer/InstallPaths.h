#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// Where setup reads from and writes to, and the rules it applies to the paths the user gives.
namespace InstallPaths {

inline constexpr QChar Separator = u'/';

// The files of the measurement program, in the order they are installed. The first is the
// program itself, the second its icon.
inline constexpr std::array<const char*, 4> FileList = {"TORVIK", "TORVIK.png", "TORVIK.html",
                                                        "torvik-meter-sim"};
inline QString programFile() {
    return QString::fromLatin1(FileList[0]);
}
inline QString iconFile() {
    return QString::fromLatin1(FileList[1]);
}

// The destination offered at start: a folder of its own under the user's home.
QString defaultDestination(const QString& home);

// A leading "~" alone or before a separator stands for home, as in a shell; "~name" and a "~"
// further on are names like any other.
QString expandHome(const QString& path, const QString& home);

// Appends the separator unless the path already ends in one; an empty path becomes the root.
QString checkBackSlash(const QString& path);

// The directories to create, parents first, so that the destination exists afterwards. One
// trailing separator is ignored; the root, an empty path and existing directories need nothing.
QStringList directoriesToCreate(const QString& destination,
                                const std::function<bool(const QString&)>& directoryExists);

} // namespace InstallPaths
