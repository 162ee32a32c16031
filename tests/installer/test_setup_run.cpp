/*
 * Runs the built setup program as a separate process, in a distribution folder made for each test,
 * and judges it by its exit code, its output and the files it leaves. init() lays out the folder
 * with small scripts and bytes in place of the real files. run() writes the user's steps to a
 * script file, points the process at it through the environment and collects the result. Home and
 * the desktop's folders are redirected into the same temporary directory, so the installation
 * stays out of the user's own.
 */
#include "support/TestMain.h"
#include "tests/installer/DesktopEntryReader.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

const QStringList Files{"TORVIK", "TORVIK.png", "TORVIK.html", "torvik-meter-sim"};

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    if (executable)
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
}

struct Run {
    // Stays -1 when setup did not finish in time; -2 marks a crash. Neither equals an exit code
    // the tests expect.
    int exitCode = -1;
    QStringList output;
    QString errors;
};

} // namespace

// The real setup program, started from a distribution folder with a script of user steps.
class TestSetupRun : public QObject {
    Q_OBJECT
private slots:
    void init();
    void installsFromItsOwnFolder_data();
    void installsFromItsOwnFolder();
    void cancelInstallsNothing();
    void badScripts_data();
    void badScripts();

private:
    Run run(const QStringList& steps, const QString& workingDirectory);
    QString tmp(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<QTemporaryDir> dir_;
    QString dist_;
};

void TestSetupRun::init() {
    // The assignment also destroys the former QTemporaryDir, which removes the previous test's
    // tree.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    dist_ = tmp("dist");
    QVERIFY(QDir().mkpath(dist_));
    QVERIFY(QDir().mkpath(tmp("home")));
    QVERIFY(QDir().mkpath(tmp("elsewhere")));
    const QString setup = qEnvironmentVariable("TORVIK_BIN_DIR") + "/setup";
    // setup is copied because it has to run from inside the distribution folder it installs from.
    QVERIFY2(QFile::copy(setup, dist_ + "/setup"), qPrintable(setup));
    // The stand-in program tells where it runs from.
    writeFile(dist_ + "/TORVIK", "#!/bin/sh\necho \"TORVIK in $(pwd)\"\n", true);
    writeFile(dist_ + "/TORVIK.png", QByteArray(10000, 'i'));
    writeFile(dist_ + "/TORVIK.html", "<html><body>help</body></html>\n");
    writeFile(dist_ + "/torvik-meter-sim", "#!/bin/sh\n", true);
}

Run TestSetupRun::run(const QStringList& steps, const QString& workingDirectory) {
    Run result;
    writeFile(tmp("script"), steps.join('\n').toUtf8() + "\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", tmp("home"));
    // The blanks in these two folder names also put the menu files under paths with blanks.
    environment.insert("XDG_DATA_HOME", tmp("xdg data"));
    environment.insert("XDG_CONFIG_HOME", tmp("xdg config"));
    environment.insert("TORVIK_SETUP_SCRIPT", tmp("script"));
    QProcess setup;
    setup.setProcessEnvironment(environment);
    setup.setWorkingDirectory(workingDirectory);
    setup.start(dist_ + "/setup", {});
    if (!setup.waitForFinished(60000)) {
        setup.kill();
        // After kill() the process must still be waited for, or QProcess would be destroyed while
        // it runs.
        setup.waitForFinished();
        result.errors = "setup did not finish";
        return result;
    }
    result.exitCode = setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -2;
    // Skipping empty parts drops the one after the last newline, so the list holds just the
    // message lines.
    result.output =
        QString::fromUtf8(setup.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    result.errors = QString::fromUtf8(setup.readAllStandardError());
    return result;
}

void TestSetupRun::installsFromItsOwnFolder_data() {
    QTest::addColumn<QString>("startedIn");
    QTest::addColumn<bool>("typedUnderTilde");
    QTest::newRow("started in the distribution folder") << "dist" << false;
    QTest::newRow("started from another folder") << "elsewhere" << false;
    QTest::newRow("destination typed under ~") << "dist" << true;
}

void TestSetupRun::installsFromItsOwnFolder() {
    QFETCH(QString, startedIn);
    QFETCH(bool, typedUnderTilde);
    const QString destination = tmp("home/my programs/TORVIK");
    // The run's home is tmp("home").
    const QString typed = typedUnderTilde ? "~/my programs/TORVIK" : destination;
    // The first ok accepts the typed path in the change-directory dialog, the second starts the
    // installation in the paths dialog.
    const Run result = run({"chance", "path " + typed, "ok", "ok"}, tmp(startedIn));
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    QCOMPARE(result.output, QStringList{"information\tOK\tInstallation is complete"});

    for (const QString& name : Files) {
        QFile source(dist_ + "/" + name), copy(destination + "/" + name);
        QVERIFY(source.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), source.readAll());
    }
    // The installer copies its file list only, not itself.
    QVERIFY(!QFileInfo::exists(destination + "/setup"));

    // The blank in the item's name becomes an underscore in the file name: "TORVIK V2.02" gives
    // torvik-TORVIK_V2.02.desktop.
    const auto entry = readEntry(tmp("xdg data/applications/torvik-TORVIK_V2.02.desktop"));
    QCOMPARE(entry.value("Name"), QString("TORVIK V2.02"));
    QCOMPARE(entry.value("Icon"), destination + "/TORVIK.png");
    QVERIFY(QFile::exists(tmp("xdg config/menus/applications-merged/torvik-TORVIK.menu")));
    QVERIFY(QFile::exists(tmp("xdg data/desktop-directories/torvik-TORVIK.directory")));

    // Started as the desktop would start it, the installed program runs on its own.
    const QStringList command = execArguments(entry.value("Exec"));
    // The destination contains "my programs", so this holds only if Exec is quoted: an unquoted
    // path would split into two arguments.
    QCOMPARE(command, QStringList{destination + "/TORVIK"});
    QProcess program;
    program.setWorkingDirectory(entry.value("Path"));
    program.start(command.first(), {});
    QVERIFY(program.waitForFinished(30000));
    // The program prints its working directory, which shows that the entry's Path names the
    // destination.
    QCOMPARE(program.readAllStandardOutput(), "TORVIK in " + destination.toUtf8() + "\n");
}

void TestSetupRun::cancelInstallsNothing() {
    const Run result = run({"cancel"}, dist_);
    // Cancelling is a normal end for the process: exit code 0 with a warning, not an error code.
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    QCOMPARE(result.output, QStringList{"warning\tOK\tInstallation is not complete"});
    // No path was given, so this is where the default destination under the run's home would be.
    QVERIFY(!QFileInfo::exists(tmp("home/TORVIK")));
    QVERIFY(!QFileInfo::exists(tmp("xdg data")));
}

void TestSetupRun::badScripts_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // The two kinds of script error have different exit codes: 2 for a step that isn't known, 3
    // for running out of steps.
    QTest::newRow("unknown step") << QStringList{"chance", "jump"} << 2 << "unknown step \"jump\"";
    QTest::newRow("ends before the installer")
        << QStringList{"chance"} << 3 << "script ended before the installer did";
}

void TestSetupRun::badScripts() {
    QFETCH(QStringList, steps);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const Run result = run(steps, dist_);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.errors.contains(message), qPrintable(result.errors));
    QVERIFY(!QFileInfo::exists(tmp("home/TORVIK")));
}

TORVIK_TEST_MAIN(TestSetupRun)
#include "test_setup_run.moc"
