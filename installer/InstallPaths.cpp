#include "installer/InstallPaths.h"

namespace InstallPaths {

QString defaultDestination(const QString& base) {
    return checkBackSlash(base) + QStringLiteral("TORVIK");
}

QString subfolderOf(const QString& file) {
    const qsizetype separator = file.lastIndexOf(Separator);
    return separator > 0 ? file.left(separator) : QString();
}

QString expandHome(const QString& path, const QString& home) {
    if (path == QLatin1String("~"))
        return home;
    if (!path.startsWith(QLatin1String("~/")))
        return path;
    // A home of "/" must not give "//x".
    QString base = home;
    if (base.endsWith(Separator))
        base.chop(1);
    return base + path.mid(1);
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
