#include "installer/InstallPaths.h"
#include "installer/StartMenu.h"

#include "support/TestMain.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Every file below a folder, by its path from there.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// The Windows distribution as scripts/build-windows lays it out (TORVIK_DIST_DIR): its own
// setup.exe, played by a script, installs every file, makes the Start menu's group and
// shortcut, and the installed program starts from there.
class TestSetupInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void theDistributionHoldsTheFileList();
    void installsWithAStartMenuShortcut();

private:
    QString dist_;
    StartMenu menu_ = StartMenu::forUser();
};

void TestSetupInstall::initTestCase() {
    dist_ = qEnvironmentVariable("TORVIK_DIST_DIR");
    if (dist_.isEmpty())
        QSKIP("TORVIK_DIST_DIR names no distribution folder (scripts/test-windows sets it)");
    QVERIFY(QFileInfo(dist_ + "/setup.exe").isFile());
    QVERIFY(!QFileInfo::exists(menu_.groupFolder("TORVIK")));
}

void TestSetupInstall::cleanupTestCase() {
    if (!dist_.isEmpty())
        QDir(menu_.groupFolder("TORVIK")).removeRecursively();
}

void TestSetupInstall::theDistributionHoldsTheFileList() {
    QStringList listed{"setup.exe"};
    for (const char* name : InstallPaths::FileList)
        listed << name;
    listed.sort();
    QCOMPARE(filesBelow(dist_), listed);
}

void TestSetupInstall::installsWithAStartMenuShortcut() {
    QTemporaryDir dir;
    const QString destination = dir.filePath("Programs/TORVIK");
    QFile script(dir.filePath("script"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("chance\npath " + destination.toUtf8() + "\nok\nok\n");
    script.close();

    // The distribution has the platform plugin of a desktop only: the tests' offscreen one and
    // its font stand in for the screen.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TORVIK_SETUP_SCRIPT", script.fileName());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QT_PLUGIN_PATH", QCoreApplication::applicationDirPath());
    environment.insert("QT_QPA_FONTDIR", QCoreApplication::applicationDirPath() + "/lib/fonts");
    QProcess setup;
    setup.setProcessEnvironment(environment);
    setup.setWorkingDirectory(dir.path());
    setup.start(dist_ + "/setup.exe", {});
    QVERIFY(setup.waitForFinished(60000));
    QVERIFY2(setup.exitCode() == 0, setup.readAllStandardError().constData());
    QCOMPARE(QString::fromUtf8(setup.readAllStandardOutput()).trimmed(),
             QString("information\tOK\tInstallation is complete"));

    QStringList installed = filesBelow(dist_);
    installed.removeOne("setup.exe");
    QCOMPARE(filesBelow(destination), installed);
    for (const QString& name : installed)
        QVERIFY2(bytesOf(destination + "/" + name) == bytesOf(dist_ + "/" + name),
                 qPrintable(name));

    const QString shortcut = menu_.groupFolder("TORVIK") + "/TORVIK V2.02.lnk";
    const StartMenu::Shortcut item = StartMenu::read(shortcut);
    QVERIFY2(!item.program.isEmpty(), qPrintable(shortcut));
    QCOMPARE(QFileInfo(item.program), QFileInfo(destination + "/TORVIK.exe"));
    QCOMPARE(QFileInfo(item.workingDirectory), QFileInfo(destination));
    QCOMPARE(item.description, QString("TORVIK V2.02"));

    // Started as the shortcut starts it, the program finds every library it loads there.
    QProcess program;
    program.setWorkingDirectory(item.workingDirectory);
    program.start(item.program, {"--version"});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput().trimmed(),
             QByteArray("TORVIK " TORVIK_VERSION "\r\nMQTT publishing: not in this build"));
}

TORVIK_TEST_MAIN(TestSetupInstall)
#include "test_setup_install.moc"
