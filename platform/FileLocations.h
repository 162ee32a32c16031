#pragma once

#include <QString>

#include <functional>

// Where the program keeps TORVIK.INI and DATA.TMP. A program folder the user can write to takes
// both, as it always has. A program installed for all users (read-only folder, or the folder the
// install rules put it in) keeps them per user instead, so that several users can run it, at the
// same time too, each with their own settings and sample store.
struct FileLocations {
    QString iniPath;
    // Read for every key that iniPath lacks; empty when the settings live beside the program.
    QString defaultsIniPath;
    QString sampleStoreDir;

    // Everything in one folder: the layout of a program in a folder of its own.
    static FileLocations inFolder(const QString& dir);
    // The locations for the running program, from its folder and the user's environment.
    static FileLocations forProgram(const QString& programDir);
};

// The user's folders as the environment gives them; empty where a variable is unset.
struct UserFolders {
    QString home;
    QString configHome; // XDG_CONFIG_HOME
    QString stateHome;  // XDG_STATE_HOME
};

// The decision itself. `installedDir` is the folder the install rules put the program in; that
// folder never takes the files, even for a user (root) who may write there.
FileLocations chooseFileLocations(const QString& programDir, const UserFolders& user,
                                  const QString& installedDir,
                                  const std::function<bool(const QString& dir)>& writable);

bool folderIsWritable(const QString& dir);

// Makes the folder that is to hold filePath, with missing folders readable by the user alone.
// A failure is left to the write that follows, which reports it with the file's name.
void makeFolderFor(const QString& filePath);
