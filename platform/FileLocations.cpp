#include "platform/FileLocations.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString IniName = QStringLiteral("TORVIK.INI");
const QString Folder = QStringLiteral("TORVIK");

// A relative XDG value is to be ignored: it would depend on the current directory.
QString baseFolder(const QString& variable, const QString& home, const QString& fallback) {
    if (!variable.isEmpty() && QDir::isAbsolutePath(variable))
        return QDir::cleanPath(variable);
    return QDir::cleanPath(QDir(home).filePath(fallback));
}

bool sameFolder(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

FileLocations FileLocations::inFolder(const QString& dir) {
    return {QDir(dir).filePath(IniName), QString(), dir};
}

FileLocations FileLocations::forProgram(const QString& programDir) {
    const UserFolders user{QDir::homePath(), qEnvironmentVariable("XDG_CONFIG_HOME"),
                           qEnvironmentVariable("XDG_STATE_HOME")};
#ifdef TORVIK_INSTALL_BINDIR
    const QString installedDir = QStringLiteral(TORVIK_INSTALL_BINDIR);
#else
    const QString installedDir;
#endif
    return chooseFileLocations(programDir, user, installedDir, folderIsWritable);
}

FileLocations chooseFileLocations(const QString& programDir, const UserFolders& user,
                                  const QString& installedDir,
                                  const std::function<bool(const QString& dir)>& writable) {
    if (!sameFolder(programDir, installedDir) && writable(programDir))
        return FileLocations::inFolder(programDir);
    const QString config = baseFolder(user.configHome, user.home, QStringLiteral(".config"));
    const QString state = baseFolder(user.stateHome, user.home, QStringLiteral(".local/state"));
    return {QDir(config).filePath(Folder + QLatin1Char('/') + IniName),
            QDir(programDir).filePath(IniName), QDir(state).filePath(Folder)};
}

bool folderIsWritable(const QString& dir) {
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

void makeFolderFor(const QString& filePath) {
    QString missing = QFileInfo(filePath).absolutePath();
    QStringList toMake;
    while (!QFileInfo::exists(missing)) {
        toMake.prepend(missing);
        const QString parent = QFileInfo(missing).path();
        if (parent == missing)
            break;
        missing = parent;
    }
    for (const QString& folder : toMake) {
        if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return;
    }
}
