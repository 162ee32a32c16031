/*
 * Checks the installer's path rules as plain string work: closing a path with one separator,
 * replacing a leading ~, finding the directories a destination still lacks, and naming the default
 * destination. The table-driven slots come in pairs: the _data slot adds named rows, and the slot
 * of the same name runs once for each row and fetches the columns by name. Home and the existing
 * directories are passed in as values, so the expected paths don't depend on the machine's disk.
 * The last slot holds the file list to its order, since the program and the icon are expected in
 * its first two places.
 */
#include "installer/InstallPaths.h"
#include "installer/Startcop.h"

#include "support/TestMain.h"

class TestInstallPaths : public QObject {
    Q_OBJECT
private slots:
    void checkBackSlash_data();
    void checkBackSlash();
    void expandHome_data();
    void expandHome();
    void directoriesToCreate_data();
    void directoriesToCreate();
    void defaultDestinationIsUnderHome();
    void fileListKeepsItsOrder();
};

void TestInstallPaths::checkBackSlash_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("destination gets one") << "/home/anna/TORVIK"
                                          << "/home/anna/TORVIK/";
    QTest::newRow("trailing separator kept single") << "/home/anna/TORVIK/"
                                                    << "/home/anna/TORVIK/";
    QTest::newRow("source in the root stays") << "/"
                                              << "/";
    QTest::newRow("source in a subdirectory") << "/media/disk1"
                                              << "/media/disk1/";
    // An empty path becomes "/", so a file name put after the result would land in the root.
    QTest::newRow("empty destination is the root") << ""
                                                   << "/";
    QTest::newRow("blank inside a name") << "/home/anna/my dir"
                                         << "/home/anna/my dir/";
}

void TestInstallPaths::checkBackSlash() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(TForm2::CheckBackSlash(path), expected);
}

void TestInstallPaths::expandHome_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("expected");
    QTest::newRow("home alone") << "~"
                                << "/home/anna"
                                << "/home/anna";
    QTest::newRow("home and separator") << "~/"
                                        << "/home/anna"
                                        << "/home/anna/";
    QTest::newRow("under home") << "~/a b/TORVIK"
                                << "/home/anna"
                                << "/home/anna/a b/TORVIK";
    // Home already ends in a separator here, so joining must not add another: "/" and "~/TORVIK"
    // give "/TORVIK", not "//TORVIK".
    QTest::newRow("home is the root") << "~/TORVIK"
                                      << "/"
                                      << "/TORVIK";
    // A tilde stands for home only when it is the whole path or a separator follows it.
    QTest::newRow("another user's home stays a name") << "~bob/TORVIK"
                                                      << "/home/anna"
                                                      << "~bob/TORVIK";
    QTest::newRow("tilde further on") << "/tmp/~/x"
                                      << "/home/anna"
                                      << "/tmp/~/x";
    QTest::newRow("absolute path") << "/opt/TORVIK"
                                   << "/home/anna"
                                   << "/opt/TORVIK";
    QTest::newRow("empty") << ""
                           << "/home/anna"
                           << "";
}

void TestInstallPaths::expandHome() {
    QFETCH(QString, path);
    QFETCH(QString, home);
    QFETCH(QString, expected);
    QCOMPARE(InstallPaths::expandHome(path, home), expected);
}

void TestInstallPaths::directoriesToCreate_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("expected");
    const QStringList home{"/home", "/home/anna"};
    QTest::newRow("one missing") << "/home/anna/TORVIK" << home << QStringList{"/home/anna/TORVIK"};
    QTest::newRow("trailing separator ignored")
        << "/home/anna/TORVIK/" << home << QStringList{"/home/anna/TORVIK"};
    QTest::newRow("missing parents in order")
        << "/home/anna/a/b/c" << home
        << QStringList{"/home/anna/a", "/home/anna/a/b", "/home/anna/a/b/c"};
    QTest::newRow("existing destination") << "/home/anna" << home << QStringList{};
    // The root and the empty path ask for no directory even when nothing is reported as existing.
    QTest::newRow("root") << "/" << QStringList{} << QStringList{};
    QTest::newRow("empty") << "" << QStringList{} << QStringList{};
    QTest::newRow("directly under the root") << "/opt" << QStringList{} << QStringList{"/opt"};
    // The empty part between two separators adds no entry: "/home/anna/" is not in the existing
    // list, so a walk that stopped there would return it as well. The doubled separator stays in
    // the result.
    QTest::newRow("doubled separator") << "/home/anna//x" << home << QStringList{"/home/anna//x"};
    // A relative path is walked from its first name, with no separator put in front.
    QTest::newRow("relative name")
        << "dest/sub" << QStringList{} << QStringList{"dest", "dest/sub"};
}

void TestInstallPaths::directoriesToCreate() {
    QFETCH(QString, destination);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, expected);
    // Answers for the disk. It compares strings exactly, so a row must spell an existing directory
    // just as the walk asks for it.
    const auto exists = [&](const QString& dir) { return existing.contains(dir); };
    QCOMPARE(InstallPaths::directoriesToCreate(destination, exists), expected);
}

void TestInstallPaths::defaultDestinationIsUnderHome() {
    QCOMPARE(InstallPaths::defaultDestination("/home/anna"), QString("/home/anna/TORVIK"));
    // With the root as home the separator must not be doubled.
    QCOMPARE(InstallPaths::defaultDestination("/"), QString("/TORVIK"));
}

void TestInstallPaths::fileListKeepsItsOrder() {
    QStringList names;
    for (const char* name : InstallPaths::FileList)
        names.append(name);
#ifdef Q_OS_WIN
    // The rest is what scripts/build-windows lays out; scripts/test-windows holds the two alike.
    QCOMPARE(names.mid(0, 4),
             (QStringList{"TORVIK.exe", "TORVIK.png", "TORVIK.html", "torvik-record.exe"}));
    QVERIFY(names.contains("platforms/qwindows.dll"));
#else
    QCOMPARE(names, (QStringList{"TORVIK", "TORVIK.png", "TORVIK.html", "torvik-meter-sim"}));
#endif
    // Whoever reorders FileList must keep the program first and the icon second, or these two
    // comparisons fail.
    QCOMPARE(InstallPaths::programFile(), names[0]);
    QCOMPARE(InstallPaths::iconFile(), names[1]);
    // A plugin goes into its folder, made before it is copied.
    QCOMPARE(InstallPaths::subfolderOf("platforms/qwindows.dll"), QString("platforms"));
    // A file without a folder gives an empty string, which QCOMPARE treats as equal to a null
    // QString.
    QCOMPARE(InstallPaths::subfolderOf("TORVIK.html"), QString());
}

TORVIK_TEST_MAIN(TestInstallPaths)
#include "test_install_paths.moc"
