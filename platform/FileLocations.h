#pragma once

#include <QString>

#include <functional>
#include <optional>

// Where the program keeps TORVIK.INI and DATA.TMP. A program folder the user can write to takes
// both, as it always has. A program installed for all users (read-only folder, or the folder the
// install rules put it in) keeps them per user instead, so that several users can run it, at the
// same time too, each with their own settings and sample store.
struct FileLocations {
    QString iniPath;
    // Read for every key that iniPath lacks; empty when the settings live beside the program.
    QString defaultsIniPath;
    QString sampleStoreDir;
    // The folders are the user's own rather than the program's: they are made for the user alone,
    // and one that another user owns or that others may write to is refused.
    bool perUser = false;

    // Everything in one folder: the layout of a program in a folder of its own.
    static FileLocations inFolder(const QString& dir);
    // The locations for the running program, from its folder and the user's environment.
    static FileLocations forProgram(const QString& programDir);

    // Makes the folder that is to hold filePath, with missing folders readable by the user alone,
    // and, for the user's own folders, makes sure that nobody else has a hand in it. Raises
    // InOutError naming the file, the folder and what is wrong.
    void makeFolderFor(const QString& filePath) const;
};

// The user's folders as the environment gives them; empty where a variable is unset.
struct UserFolders {
    QString home;
    QString configHome; // XDG_CONFIG_HOME
    QString stateHome;  // XDG_STATE_HOME
};

// The folders of a program acting as user `uid`: the environment's, unless its home belongs to
// someone else (`homeOwner`; nothing when the home cannot be looked at). That is the home of the
// user who ran "sudo -E": folders that root made there would lock that user out of their own
// files. The home the user database gives for uid (`homeOfUid`) is taken then, without the
// environment's XDG folders, which are the other user's too.
UserFolders userFoldersFor(const UserFolders& environment, uint uid, std::optional<uint> homeOwner,
                           const QString& homeOfUid);

// The decision itself. `installedDir` is the folder the install rules put the program in; that
// folder never takes the files, even for a user (root) who may write there.
FileLocations chooseFileLocations(const QString& programDir, const UserFolders& user,
                                  const QString& installedDir,
                                  const std::function<bool(const QString& dir)>& writable);

bool folderIsWritable(const QString& dir);

// FileLocations::makeFolderFor for a folder of the user's own (`privateFolder`) or not.
void makeFolderFor(const QString& filePath, bool privateFolder);
