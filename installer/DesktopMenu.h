#pragma once

#include <QString>

// The desktop's program menu as setup uses it: a group, then an item in that group.
class DesktopMenu {
public:
    virtual ~DesktopMenu() = default;
    // The group takes the items added after it. False when it could not be created.
    virtual bool createGroup(const QString& name) = 0;
    virtual bool addItem(const QString& program, const QString& caption, const QString& icon) = 0;
};

// The user's own freedesktop menu: the group is a submenu described by a .directory file and an
// applications-merged menu file, the item a desktop entry in the group's category.
class XdgMenu : public DesktopMenu {
public:
    XdgMenu(QString dataHome, QString configHome);
    // $XDG_DATA_HOME and $XDG_CONFIG_HOME, or ~/.local/share and ~/.config.
    static XdgMenu fromEnvironment();
    // An unset, empty or relative variable counts as missing and gives home/fallback.
    static QString baseDirectory(const QString& variable, const QString& home,
                                 const QString& fallback);

    bool createGroup(const QString& name) override;
    bool addItem(const QString& program, const QString& caption, const QString& icon) override;

    QString directoryFile(const QString& group) const;
    QString menuFile(const QString& group) const;
    QString entryFile(const QString& caption) const;

private:
    static QString category(const QString& group);

    QString dataHome_;
    QString configHome_;
    QString group_;
};
