#include "platform/FileLocations.h"

#include "support/TestMain.h"

#include <QFileInfo>
#include <QTemporaryDir>

class TestFileLocations : public QObject {
    Q_OBJECT

private slots:
    void choosesTheFolders_data();
    void choosesTheFolders();
    void aFolderOfOnesOwnKeepsTheFiles();
    void makesMissingFoldersForTheUserAlone();
};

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
    QTest::newRow("XDG folders set") << "/opt/torvik" << false << "/usr/bin"
                                     << "/home/ann"
                                     << "/x/conf/"
                                     << "/x/state"
                                     << "/x/conf/TORVIK/TORVIK.INI"
                                     << "/opt/torvik/TORVIK.INI"
                                     << "/x/state/TORVIK";
    QTest::newRow("relative XDG folders are ignored")
        << "/opt/torvik" << false << "/usr/bin"
        << "/home/ann"
        << "conf"
        << "./state" << perUserIni << "/opt/torvik/TORVIK.INI" << perUserStore;
    QTest::newRow("installed folder, writable for root") << "/usr/bin" << true << "/usr/bin"
                                                         << "/root"
                                                         << ""
                                                         << ""
                                                         << "/root/.config/TORVIK/TORVIK.INI"
                                                         << "/usr/bin/TORVIK.INI"
                                                         << "/root/.local/state/TORVIK";
    QTest::newRow("installed folder named with a trailing slash")
        << "/usr/bin" << true << "/usr/bin/"
        << "/home/ann"
        << ""
        << "" << perUserIni << "/usr/bin/TORVIK.INI" << perUserStore;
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
    const FileLocations files =
        chooseFileLocations(programDir, UserFolders{home, configHome, stateHome}, installedDir,
                            [&](const QString& dir) {
                                asked << dir;
                                return writable;
                            });
    QTEST(files.iniPath, "ini");
    QTEST(files.defaultsIniPath, "defaults");
    QTEST(files.sampleStoreDir, "store");
    // Only the program's folder is ever in question, never the user's.
    for (const QString& dir : asked)
        QCOMPARE(dir, programDir);
}

void TestFileLocations::aFolderOfOnesOwnKeepsTheFiles() {
    QTemporaryDir dir;
    const FileLocations files = FileLocations::forProgram(dir.path());
    QCOMPARE(files.iniPath, dir.filePath("TORVIK.INI"));
    QVERIFY(files.defaultsIniPath.isEmpty());
    QCOMPARE(files.sampleStoreDir, dir.path());
}

void TestFileLocations::makesMissingFoldersForTheUserAlone() {
    QTemporaryDir dir;
    makeFolderFor(dir.filePath("state/TORVIK/DATA.TMP"), false);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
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

TORVIK_TEST_MAIN(TestFileLocations)
#include "test_filelocations.moc"
