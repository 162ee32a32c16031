/*
 * Writes a program group and its items as small text files below a data folder and a configuration
 * folder. createGroup() remembers the group's name and writes the files that describe it;
 * addItem() reads the remembered name to give its entry the matching category, so the group has to
 * come first. File names and categories are built with DesktopEntry::identifier(), and writeFile()
 * turns a failed write into false.
 */
#include "installer/DesktopMenu.h"

#include "installer/DesktopEntry.h"
#include "platform/File.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Vendor = QStringLiteral("torvik-");

// Written to a new file and renamed over the old one, so a failed write never leaves half an
// entry and a link in the entry's place is replaced, not written through.
bool writeFile(const QString& path, const QString& text) {
    // mkpath() also succeeds when the folder is already there, so a repeated installation gets
    // past this step.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    try {
        replaceFile(path, text.toUtf8(), 0644);
        return true;
    } catch (const FileError&) {
        return false;
    }
}

} // namespace

XdgMenu::XdgMenu(QString dataHome, QString configHome)
    : dataHome_(std::move(dataHome)), configHome_(std::move(configHome)) {}

XdgMenu XdgMenu::fromEnvironment() {
    const QString home = QDir::homePath();
    return XdgMenu(
        baseDirectory(qEnvironmentVariable("XDG_DATA_HOME"), home, QStringLiteral(".local/share")),
        baseDirectory(qEnvironmentVariable("XDG_CONFIG_HOME"), home, QStringLiteral(".config")));
}

QString XdgMenu::baseDirectory(const QString& variable, const QString& home,
                               const QString& fallback) {
    if (variable.startsWith(QLatin1Char('/')))
        return variable;
    // The fallback is relative, so it is joined to home: "/home/anna" and ".config" give
    // "/home/anna/.config".
    return QDir(home).filePath(fallback);
}

QString XdgMenu::category(const QString& group) {
    return QStringLiteral("X-") + DesktopEntry::identifier(group);
}

QString XdgMenu::directoryFile(const QString& group) const {
    return QDir(dataHome_).filePath(QStringLiteral("desktop-directories/") + Vendor +
                                    DesktopEntry::identifier(group) + QStringLiteral(".directory"));
}

QString XdgMenu::menuFile(const QString& group) const {
    return QDir(configHome_)
        .filePath(QStringLiteral("menus/applications-merged/") + Vendor +
                  DesktopEntry::identifier(group) + QStringLiteral(".menu"));
}

QString XdgMenu::entryFile(const QString& caption) const {
    return QDir(dataHome_).filePath(QStringLiteral("applications/") + Vendor +
                                    DesktopEntry::identifier(caption) + QStringLiteral(".desktop"));
}

bool XdgMenu::createGroup(const QString& name) {
    // Remembered before anything is written, so items added later name this category even when a
    // write below fails.
    group_ = name;
    const QString directory = directoryFile(name);
    // The menu file is written only after the .directory file has succeeded, and refers to it by
    // its bare file name.
    return writeFile(directory, DesktopEntry::directoryEntry(name)) &&
           writeFile(menuFile(name), DesktopEntry::mergedMenu(name, QFileInfo(directory).fileName(),
                                                              category(name)));
}

bool XdgMenu::addItem(const QString& program, const QString& caption, const QString& icon) {
    // The desktop starts entries from elsewhere: every path in them must be absolute.
    const QFileInfo programInfo(program);
    // A relative path is resolved against the current directory of setup itself. With no group
    // created, the category passed on is an empty string.
    const QString text =
        DesktopEntry::applicationEntry(caption, QDir::cleanPath(programInfo.absoluteFilePath()),
                                       QDir::cleanPath(QFileInfo(icon).absoluteFilePath()),
                                       QDir::cleanPath(programInfo.absolutePath()),
                                       group_.isEmpty() ? QString() : category(group_));
    return writeFile(entryFile(caption), text);
}
