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
#ifdef _WIN32
// As scripts/build-windows lays them out beside setup.exe: the programs, the Qt and the C++
// run-time libraries they load, the Qt plugins in their folders and Qt's licence texts. No
// TORVIK.INI: a new installation over an old one keeps the user's settings.
inline constexpr std::array<const char*, 18> FileList = {"TORVIK.exe",
                                                         "TORVIK.png",
                                                         "TORVIK.html",
                                                         "torvik-record.exe",
                                                         "Qt6Core.dll",
                                                         "Qt6Gui.dll",
                                                         "Qt6Widgets.dll",
                                                         "Qt6PrintSupport.dll",
                                                         "Qt6SerialPort.dll",
                                                         "libstdc++-6.dll",
                                                         "libgcc_s_seh-1.dll",
                                                         "libwinpthread-1.dll",
                                                         "platforms/qwindows.dll",
                                                         "styles/qwindowsvistastyle.dll",
                                                         "licenses/README.txt",
                                                         "licenses/LGPL-3.0-only.txt",
                                                         "licenses/GPL-3.0-only.txt",
                                                         "licenses/GPL-2.0-only.txt"};
#else
inline constexpr std::array<const char*, 4> FileList = {"TORVIK", "TORVIK.png", "TORVIK.html",
                                                        "torvik-meter-sim"};
#endif
inline QString programFile() {
    return QString::fromLatin1(FileList[0]);
}
inline QString iconFile() {
    return QString::fromLatin1(FileList[1]);
}

// The destination offered at start: a folder of its own in `base` (the user's home; on Windows
// the system drive's root, where a user may make folders).
QString defaultDestination(const QString& base);

// A leading "~" alone or before a separator stands for home, as in a shell; "~name" and a "~"
// further on are names like any other.
QString expandHome(const QString& path, const QString& home);

// Appends the separator unless the path already ends in one; an empty path becomes the root.
QString checkBackSlash(const QString& path);

// The folder a file of the list goes into below the destination ("platforms" for
// "platforms/qwindows.dll"); empty for one that lies beside the program.
QString subfolderOf(const QString& file);

// The directories to create, parents first, so that the destination exists afterwards. One
// trailing separator is ignored; the root, an empty path and existing directories need nothing.
QStringList directoriesToCreate(const QString& destination,
                                const std::function<bool(const QString&)>& directoryExists);

} // namespace InstallPaths
