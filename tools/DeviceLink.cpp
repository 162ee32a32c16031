#include "tools/DeviceLink.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

bool DeviceLink::create(const QString& linkPath, const QString& target, QString* error) {
    remove();
    const QByteArray path = QFile::encodeName(linkPath);
    struct stat existing {};
    if (::lstat(path.constData(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        *error =
            QStringLiteral("%1 exists and is not a symbolic link; not replacing it").arg(linkPath);
        return false;
    }
    // Made under a temporary name and renamed over the old link, so that the name never
    // points nowhere in between.
    const QByteArray temporary = path + ".new" + QByteArray::number(::getpid());
    ::unlink(temporary.constData());
    if (::symlink(QFile::encodeName(target).constData(), temporary.constData()) != 0 ||
        ::rename(temporary.constData(), path.constData()) != 0) {
        *error = QStringLiteral("cannot make the link %1: %2")
                     .arg(linkPath, QString::fromLocal8Bit(std::strerror(errno)));
        ::unlink(temporary.constData());
        return false;
    }
    m_path = linkPath;
    m_target = target;
    return true;
}

void DeviceLink::remove() {
    if (m_path.isEmpty())
        return;
    // Another simulator may have taken the name over since; its link stays.
    const QByteArray path = QFile::encodeName(m_path);
    char target[4096];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    if (length > 0 && QByteArray(target, length) == QFile::encodeName(m_target))
        ::unlink(path.constData());
    m_path.clear();
    m_target.clear();
}
