/*
 * Checks where the program keeps its INI file and sample store, and how the folders for them are
 * made. The files go either beside the program, or into the user's own folders with an INI file in
 * the program's folder named as the source of defaults; perUser tells the two apart. The choice of
 * folders is tested with plain values and touches no disk. The tests that make folders work on
 * real temporary ones, with FaultyFileCalls standing in for another user or a refused call.
 */
#include "fakes/FaultyFileCalls.h"
#include "platform/Exception.h"
#include "platform/FileLocations.h"

#include "support/TestMain.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

class TestFileLocations : public QObject {
    Q_OBJECT

private slots:
    void choosesTheFolders_data();
    void choosesTheFolders();
    void aFolderOfOnesOwnKeepsTheFiles();
    void makesMissingFoldersForTheUserAlone();
    void aHomeOfAnotherUserIsNotUsed_data();
    void aHomeOfAnotherUserIsNotUsed();
    void perUserFolderThatOthersHoldIsRefused_data();
    void perUserFolderThatOthersHoldIsRefused();
    void folderThatCannotBeMadeIsNamed();
};

// The program's folder is used when it is writable and is not the installed folder. Otherwise the
// INI file and the store go to the user's folders, and "defaults" names the INI file in the
// program's folder. An empty "defaults" therefore marks the rows where everything stays beside the
// program.
void TestFileLocations::choosesTheFolders_data() {
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("installedDir");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("stateHome");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("defaults");
    QTest::addColumn<QString>("store");

    // The places used when configHome and stateHome are empty: .config and .local/state below the
    // home.
    const QString perUserIni = "/home/ann/.config/TORVIK/TORVIK.INI";
    const QString perUserStore = "/home/ann/.local/state/TORVIK";
    QTest::newRow("writable folder of one's own") << "/home/ann/torvik" << true << "/usr/bin"
                                                  << "/home/ann"
                                                  << ""
                                                  << ""
                                                  << "/home/ann/torvik/TORVIK.INI"
                                                  << ""
                                                  << "/home/ann/torvik";
    QTest::newRow("writable folder ignores the XDG folders") << "/opt/torvik" << true << "/usr/bin"
                                                             << "/home/ann"
                                                             << "/x/conf"
                                                             << "/x/state"
                                                             << "/opt/torvik/TORVIK.INI"
                                                             << ""
                                                             << "/opt/torvik";
    QTest::newRow("shared read-only folder")
        << "/opt/torvik" << false << "/usr/bin"
        << "/home/ann"
        << ""
        << "" << perUserIni << "/opt/torvik/TORVIK.INI" << perUserStore;
    QTest::newRow("another user of the same folder") << "/opt/torvik" << false << "/usr/bin"
                                                     << "/home/bob"
                                                     << ""
                                                     << ""
                                                     << "/home/bob/.config/TORVIK/TORVIK.INI"
                                                     << "/opt/torvik/TORVIK.INI"
                                                     << "/home/bob/.local/state/TORVIK";
    // The trailing slash of "/x/conf/" must not be doubled in the result.
    QTest::newRow("XDG folders set") << "/opt/torvik" << false << "/usr/bin"
                                     << "/home/ann"
                                     << "/x/conf/"
                                     << "/x/state"
                                     << "/x/conf/TORVIK/TORVIK.INI"
                                     << "/opt/torvik/TORVIK.INI"
                                     << "/x/state/TORVIK";
    // A relative folder would depend on the directory the program is started from, so both values
    // count as not set and the places below the home are used.
    QTest::newRow("relative XDG folders are ignored")
        << "/opt/torvik" << false << "/usr/bin"
        << "/home/ann"
        << "conf"
        << "./state" << perUserIni << "/opt/torvik/TORVIK.INI" << perUserStore;
    // Root can write to /usr/bin, so writability alone would put the files there. Being the
    // installed folder outweighs it.
    QTest::newRow("installed folder, writable for root") << "/usr/bin" << true << "/usr/bin"
                                                         << "/root"
                                                         << ""
                                                         << ""
                                                         << "/root/.config/TORVIK/TORVIK.INI"
                                                         << "/usr/bin/TORVIK.INI"
                                                         << "/root/.local/state/TORVIK";
    // "/usr/bin" and "/usr/bin/" must compare as the same folder, otherwise this row would end up
    // with its files in /usr/bin.
    QTest::newRow("installed folder named with a trailing slash")
        << "/usr/bin" << true << "/usr/bin/"
        << "/home/ann"
        << ""
        << "" << perUserIni << "/usr/bin/TORVIK.INI" << perUserStore;
    // An empty installed folder matches nothing, so writability alone decides and even /usr/bin
    // keeps the files.
    QTest::newRow("no installed folder known") << "/usr/bin" << true << ""
                                               << "/home/ann"
                                               << ""
                                               << ""
                                               << "/usr/bin/TORVIK.INI"
                                               << ""
                                               << "/usr/bin";
}

void TestFileLocations::choosesTheFolders() {
    QFETCH(QString, programDir);
    QFETCH(bool, writable);
    QFETCH(QString, installedDir);
    QFETCH(QString, home);
    QFETCH(QString, configHome);
    QFETCH(QString, stateHome);
    QStringList asked;
    // Whether a folder is writable is asked through a function, so the row gives the answer and
    // the paths need not exist. The lambda also records which folders were asked about.
    const FileLocations files =
        chooseFileLocations(programDir, UserFolders{home, configHome, stateHome}, installedDir,
                            [&](const QString& dir) {
                                asked << dir;
                                return writable;
                            });
    QTEST(files.iniPath, "ini");
    QTEST(files.defaultsIniPath, "defaults");
    QTEST(files.sampleStoreDir, "store");
    // perUser has no column of its own: it must be true exactly when there is an INI file with
    // defaults.
    QCOMPARE(files.perUser, !files.defaultsIniPath.isEmpty());
    // Only the program's folder is ever in question, never the user's.
    for (const QString& dir : asked)
        QCOMPARE(dir, programDir);
}

void TestFileLocations::aFolderOfOnesOwnKeepsTheFiles() {
    QTemporaryDir dir;
    // Goes through the real check for a writable folder, unlike the rows above; the test's own
    // temporary folder passes it.
    const FileLocations files = FileLocations::forProgram(dir.path());
    QCOMPARE(files.iniPath, dir.filePath("TORVIK.INI"));
    QVERIFY(files.defaultsIniPath.isEmpty());
    QCOMPARE(files.sampleStoreDir, dir.path());
}

void TestFileLocations::makesMissingFoldersForTheUserAlone() {
    QTemporaryDir dir;
    // Takes the path of the file to come and makes the folders above it, here two levels.
    makeFolderFor(dir.filePath("state/TORVIK/DATA.TMP"), false);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Both levels are checked, because closing just the innermost folder would leave "state" open
    // to others. Only the group's and others' bits are compared; the owner's are left out.
    for (const char* made : {"state", "state/TORVIK"}) {
        const QFileInfo folder(dir.filePath(made));
        QVERIFY2(folder.isDir(), made);
        QCOMPARE(folder.permissions() & others, QFile::Permissions());
    }
    // An existing folder is left as it is.
    const auto before = QFileInfo(dir.path()).permissions();
    makeFolderFor(dir.filePath("TORVIK.INI"), false);
    QCOMPARE(QFileInfo(dir.path()).permissions(), before);
}

// The environment is the same for all rows: home /home/ann and XDG folders below /x. It is dropped
// when the home is known to belong to someone other than uid and the user database offers another
// home.
void TestFileLocations::aHomeOfAnotherUserIsNotUsed_data() {
    QTest::addColumn<uint>("uid");
    QTest::addColumn<int>("homeOwner"); // -1: the home cannot be looked at
    QTest::addColumn<QString>("homeOfUid");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("configHome");
    QTest::newRow("a user in their own home") << 1000u << 1000 << "/home/ann"
                                              << "/home/ann"
                                              << "/x/conf";
    // User 0 runs with a home owned by user 1000, so the home comes from the user database. The
    // XDG folders go as well, since they came from the same foreign environment.
    QTest::newRow("sudo -E: root with the user's home") << 0u << 1000 << "/root"
                                                        << "/root"
                                                        << "";
    QTest::newRow("root in its own home") << 0u << 0 << "/root"
                                          << "/home/ann"
                                          << "/x/conf";
    // Without an owner there is no sign that the home is someone else's, so the environment
    // stands.
    QTest::newRow("a home that is not there yet") << 0u << -1 << "/root"
                                                  << "/home/ann"
                                                  << "/x/conf";
    // The owner differs, but there is no other home to turn to, so the environment is kept whole.
    QTest::newRow("a user the user database does not know") << 0u << 1000 << ""
                                                            << "/home/ann"
                                                            << "/x/conf";
}

void TestFileLocations::aHomeOfAnotherUserIsNotUsed() {
    QFETCH(uint, uid);
    QFETCH(int, homeOwner);
    QFETCH(QString, homeOfUid);
    const UserFolders environment{"/home/ann", "/x/conf", "/x/state"};
    // A negative owner in the row becomes an empty optional, which stands for a home that could
    // not be looked at.
    const UserFolders user = userFoldersFor(
        environment, uid, homeOwner < 0 ? std::nullopt : std::optional<uint>(uint(homeOwner)),
        homeOfUid);
    QTEST(user.home, "home");
    QTEST(user.configHome, "configHome");
    // The rows give just configHome; stateHome must be kept or dropped together with it.
    QCOMPARE(user.stateHome.isEmpty(), user.configHome.isEmpty());
}

void TestFileLocations::perUserFolderThatOthersHoldIsRefused_data() {
    QTest::addColumn<int>("permissions");
    QTest::addColumn<bool>("ownedByAnother");
    QTest::addColumn<QString>("problem"); // empty: accepted
    QTest::newRow("the user's own, closed to others") << 0700 << false << "";
    // Reading by others is accepted; what counts is writing. 0755 gives neither the group nor
    // others the write bit, while 0770 gives it to the group and is refused.
    QTest::newRow("the user's own, others may read") << 0755 << false << "";
    QTest::newRow("open to everyone")
        << 0777 << false << "other users may write to it (permissions 0777)";
    QTest::newRow("open to the group")
        << 0770 << false << "other users may write to it (permissions 0770)";
    QTest::newRow("made by another user")
        << 0700 << true << "it belongs to another user (user id %1)";
}

// As ssh does with its folder: TORVIK keeps nothing where another user could plant a link.
void TestFileLocations::perUserFolderThatOthersHoldIsRefused() {
    QFETCH(int, permissions);
    QFETCH(bool, ownedByAnother);
    QFETCH(QString, problem);
    QTemporaryDir home;
    const QString folder = home.filePath(".local/state/TORVIK");
    QVERIFY(QDir().mkpath(folder));
    // The mode mkpath gives depends on the umask, so the row's permissions are set explicitly.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(permissions)), 0);
    const QString file = folder + "/DATA.TMP";
    FaultyFileCalls calls;
    // The folder's owner stays the test's user; the program acts as another one.
    if (ownedByAnother)
        calls.setUserId(::geteuid() + 1);
    // The paths are taken for a given home and perUser is set by hand, so the test neither depends
    // on nor touches the real home of whoever runs it.
    FileLocations files = FileLocations::inFolder(home.path());
    files.perUser = true;
    // Stays empty when the folder is accepted, so accepted and refused rows can both be judged
    // after the try block.
    QString refused;
    try {
        files.makeFolderFor(file);
    } catch (const InOutError& e) {
        refused = e.message();
    }
    if (problem.isEmpty())
        QCOMPARE(refused, QString());
    else
        QCOMPARE(refused, "Cannot keep " + file + " in the folder " + folder + ": " +
                              problem.arg(::geteuid()));
    // The program's own folder is the installer's business, not the user's.
    files.perUser = false;
    // With perUser off neither owner nor permissions are checked: the same folder must now pass in
    // every row, even with 0777 or another owner. An exception here would fail the test.
    files.makeFolderFor(file);
}

void TestFileLocations::folderThatCannotBeMadeIsNamed() {
    QTemporaryDir dir;
    // A regular file stands where the home should be, so making a folder below it fails with "Not
    // a directory" whoever runs the test, root included.
    QFile blocker(dir.filePath("home"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file = dir.filePath("home/.config/TORVIK/TORVIK.INI");
    try {
        makeFolderFor(file, true);
        QFAIL("made");
    } catch (const InOutError& e) {
        // The message names the first folder that could not be made, home/.config, and not the
        // innermost one, and also the file it was wanted for.
        QCOMPARE(e.message(), "Cannot make the folder " + dir.filePath("home/.config") + " for " +
                                  file + ": Not a directory");
    }
    // A home the user may not write to.
    FaultyFileCalls calls;
    // The refusal is faked because real permissions would not stop root. It hits the first folder
    // to be made, so the message names "other" and not "other/TORVIK".
    calls.fail(FileCalls::Call::MakeFolder, 1, EACCES);
    try {
        makeFolderFor(dir.filePath("other/TORVIK/DATA.TMP"), true);
        QFAIL("made");
    } catch (const InOutError& e) {
        QCOMPARE(e.message(), "Cannot make the folder " + dir.filePath("other") + " for " +
                                  dir.filePath("other/TORVIK/DATA.TMP") + ": Permission denied");
    }
}

TORVIK_TEST_MAIN(TestFileLocations)
#include "test_filelocations.moc"
