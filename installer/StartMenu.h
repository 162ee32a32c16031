#pragma once

#include "installer/DesktopMenu.h"

#include <QString>

#ifdef _WIN32

// The user's Start menu: the group is a folder of its Programs folder, the item a shortcut
// (.lnk, made through IShellLink) in that folder. Windows only.
class StartMenu : public DesktopMenu {
public:
    explicit StartMenu(QString programsFolder);
    // The Programs folder of the user's own Start menu; empty when Windows does not tell it.
    static StartMenu forUser();

    bool createGroup(const QString& name) override;
    // The shortcut starts the program in its own folder; an icon that is no .ico or .exe is
    // left to the program's own.
    bool addItem(const QString& program, const QString& caption, const QString& icon) override;

    QString groupFolder(const QString& group) const;
    QString shortcutFile(const QString& caption) const;

    // What a shortcut starts and where, read back from the file; empty when it cannot be read.
    struct Shortcut {
        QString program;
        QString workingDirectory;
        QString description;
    };
    static Shortcut read(const QString& shortcutFile);

private:
    QString programs_;
    QString group_;
};

#endif
