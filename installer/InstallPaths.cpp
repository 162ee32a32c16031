#include "installer/InstallPaths.h"

namespace InstallPaths {

QString defaultDestination(const QString& home) {
    return checkBackSlash(home) + QStringLiteral("TORVIK");
}

QString checkBackSlash(const QString& path) {
    if (path.endsWith(Separator))
        return path;
    return path + Separator;
}

QStringList directoriesToCreate(const QString& destination,
                                const std::function<bool(const QString&)>& directoryExists) {
    QStringList missing;
    QString dir = destination;
    for (;;) {
        if (dir.endsWith(Separator))
            dir.chop(1);
        if (dir.isEmpty() || directoryExists(dir))
            return missing;
        missing.prepend(dir);
        // The parent of "/x" is the root, and a relative name without a separator has no parent
        // of its own: both end the walk.
        const int slash = dir.lastIndexOf(Separator);
        dir = slash > 0 ? dir.left(slash) : QString();
    }
}

} // namespace InstallPaths
