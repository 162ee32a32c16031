/*
 * Chooses where the settings file and the sample store live, and makes the folders for them.
 * forProgram() gathers the facts, such as the environment, the user id and the owner of the home,
 * and passes them as arguments through userFoldersFor() to chooseFileLocations(). The result is
 * either everything beside the program or a set of folders per user. Choosing creates nothing;
 * makeFolderFor() is to be called before a file is written, and its perUser flag decides whether
 * the folder's owner and permissions are checked as well.
 */
#include "platform/FileLocations.h"

#include "platform/Exception.h"
#include "platform/File.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace {

const QString IniName = QStringLiteral("TORVIK.INI");
const QString Folder = QStringLiteral("TORVIK");

// A relative XDG value is to be ignored: it would depend on the current directory.
QString baseFolder(const QString& variable, const QString& home, const QString& fallback) {
    // With home /home/u and fallback .config, an unset variable or the value "conf" gives
    // /home/u/.config, while /srv/conf is taken as it is.
    if (!variable.isEmpty() && QDir::isAbsolutePath(variable))
        return QDir::cleanPath(variable);
    return QDir::cleanPath(QDir(home).filePath(fallback));
}

bool sameFolder(const QString& a, const QString& b) {
    // An empty path means that no such folder is known, so it matches nothing, not even another
    // empty one.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    // Canonical paths see through links, so two names of one folder match. They are empty for a
    // folder that does not exist, and then the cleaned texts are compared instead.
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

#ifndef _WIN32
// The home the user database gives for the user; empty when it has none.
QString homeOf(uint uid) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size, hence the fixed one.
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error: the call returns 0 and leaves found null. The strings
    // of an entry lie in buffer, so the name is decoded into a QString before that goes.
    if (::getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return QFile::decodeName(found->pw_dir);
}
#endif

} // namespace

FileLocations FileLocations::inFolder(const QString& dir) {
    return {QDir(dir).filePath(IniName), QString(), dir};
}

FileLocations FileLocations::forProgram(const QString& programDir) {
#ifdef _WIN32
    // Beside the program when its folder takes files, else per user in %APPDATA%\TORVIK and
    // the samples in %LOCALAPPDATA%\TORVIK, as Windows programs keep them.
    const UserFolders user{QDir::homePath(),
                           QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")),
                           QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"))};
    // No install folder is given here, so whether the program's folder is writable decides alone.
    return chooseFileLocations(programDir, user, QString(), folderIsWritable);
#else
    const UserFolders environment{QDir::homePath(), qEnvironmentVariable("XDG_CONFIG_HOME"),
                                  qEnvironmentVariable("XDG_STATE_HOME")};
    const uint uid = FileCalls::current().userId();
    FileStatus home;
    std::optional<uint> homeOwner;
    // A link is followed, so the owner is that of the folder it leads to. If the look fails,
    // homeOwner stays empty and the environment is used as it stands.
    if (pathStatus(environment.home, home, true))
        homeOwner = home.owner;
    const UserFolders user = userFoldersFor(environment, uid, homeOwner, homeOf(uid));
#ifdef TORVIK_INSTALL_BINDIR
    const QString installedDir = QStringLiteral(TORVIK_INSTALL_BINDIR);
#else
    const QString installedDir;
#endif
    return chooseFileLocations(programDir, user, installedDir, folderIsWritable);
#endif
}

UserFolders userFoldersFor(const UserFolders& environment, uint uid, std::optional<uint> homeOwner,
                           const QString& homeOfUid) {
    // Without an entry in the user database there is no other home to go to.
    if (!homeOwner || *homeOwner == uid || homeOfUid.isEmpty())
        return environment;
    // As user 0 with a home owned by 1000, this gives the database's home for 0; the empty XDG
    // values make baseFolder() fall back to folders under it.
    return {homeOfUid, QString(), QString()};
}

FileLocations chooseFileLocations(const QString& programDir, const UserFolders& user,
                                  const QString& installedDir,
                                  const std::function<bool(const QString& dir)>& writable) {
    if (!sameFolder(programDir, installedDir) && writable(programDir))
        return FileLocations::inFolder(programDir);
    const QString config = baseFolder(user.configHome, user.home, QStringLiteral(".config"));
    const QString state = baseFolder(user.stateHome, user.home, QStringLiteral(".local/state"));
    // For home /home/u without XDG values: settings in /home/u/.config/TORVIK/TORVIK.INI, samples
    // in /home/u/.local/state/TORVIK, and defaults from the TORVIK.INI beside the program.
    return {QDir(config).filePath(Folder + QLatin1Char('/') + IniName),
            QDir(programDir).filePath(IniName), QDir(state).filePath(Folder), true};
}

bool folderIsWritable(const QString& dir) {
    const QFileInfo info(dir);
    // A missing folder counts as not writable, which sends the files to the user's folders.
    return info.isDir() && info.isWritable();
}

void FileLocations::makeFolderFor(const QString& filePath) const {
    ::makeFolderFor(filePath, perUser);
}

void makeFolderFor(const QString& filePath, bool privateFolder) {
    const QString folder = QFileInfo(filePath).absolutePath();
    QStringList toMake;
    FileStatus status;
    // Climbs until a folder answers, putting each missing one in front, so that parents are made
    // first: with only /home/u there, the list is /home/u/.config, then /home/u/.config/TORVIK.
    for (QString missing = folder; !pathStatus(missing, status, true);) {
        toMake.prepend(missing);
        const QString parent = QFileInfo(missing).path();
        // The root is its own parent; without this stop the loop would not end if even the root
        // gave no status.
        if (parent == missing)
            break;
        missing = parent;
    }
    FileCalls& calls = FileCalls::current();
    for (const QString& made : toMake) {
        // EEXIST is accepted because another running copy of the program may have made the folder
        // since the look above.
        if (calls.makeFolder(QFile::encodeName(made), 0700) != 0 && errno != EEXIST) {
            throw InOutError(QStringLiteral("Cannot make the folder %1 for %2: %3")
                                 .arg(made, filePath, FileError(errno).message()));
        }
    }
    if (!privateFolder)
        return;
#ifdef _WIN32
    // The folder's access list, not a mode, keeps others out; a user's profile has one.
    return;
#endif
    // As ssh does with its own folder: settings and samples are not kept where another user
    // could put a file or a link of theirs.
    if (!pathStatus(folder, status, true))
        throw InOutError(QStringLiteral("Cannot keep %1 in the folder %2: %3")
                             .arg(filePath, folder, FileError(errno).message()));
    // The status is that of the folder a link leads to, and it is checked whether the folder was
    // just made or was there before.
    if (status.owner != calls.userId())
        throw InOutError(QStringLiteral("Cannot keep %1 in the folder %2: it belongs to another "
                                        "user (user id %3)")
                             .arg(filePath, folder)
                             .arg(status.owner));
    // 022 is the write bits of group and others: 0755 passes, as reading is allowed, while 0775
    // leaves 020 and is refused, shown in octal as 0775.
    if (status.permissions & 022)
        throw InOutError(QStringLiteral("Cannot keep %1 in the folder %2: other users may write "
                                        "to it (permissions %3)")
                             .arg(filePath, folder)
                             .arg(status.permissions & 07777, 4, 8, QLatin1Char('0')));
}
