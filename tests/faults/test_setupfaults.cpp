#include "support/TestMain.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The real setup program against destinations that are its own source or cannot take the files,
// that hold links someone else planted, and a source that is a pipe: the distribution folder is
// never touched, nothing is written through a link, and a failed installation makes no menu
// entry.
class TestSetupFaults : public QObject {
    Q_OBJECT

private slots:
    void destinations_data();
    void destinations();
    void plantedLinksInAGroupFolderAreReplaced();
    void programFromAPipeIsInstalledWhole();
};

namespace {

const QStringList Files{"TORVIK", "TORVIK.png", "TORVIK.html", "torvik-meter-sim"};
const QString Complete = "information\tOK\tInstallation is complete";
const QString NotComplete = "warning\tOK\tInstallation is not complete";
const QByteArray Program = "#!/bin/sh\necho TORVIK\n";

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

int modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

// Names, sizes and contents of a folder's files.
QByteArray fingerprint(const QString& folder) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return "unreadable " + entry.fileName().toUtf8();
        hash.addData(entry.fileName().toUtf8() + '\0' + QByteArray::number(entry.size()) + '\0' +
                     QByteArray::number(int(entry.permissions())));
        hash.addData(file.readAll());
    }
    return hash.result().toHex();
}

// The distribution folder "dist" in `dir`, with setup and the files it installs.
QString makeDistribution(const QTemporaryDir& dir) {
    const QString dist = dir.filePath("dist");
    if (!QDir().mkpath(dist) ||
        !QFile::copy(qEnvironmentVariable("TORVIK_BIN_DIR") + "/setup", dist + "/setup"))
        return {};
    writeFile(dist + "/TORVIK", Program);
    writeFile(dist + "/TORVIK.png", QByteArray(10000, 'i'));
    writeFile(dist + "/TORVIK.html", "<html><body>help</body></html>\n");
    writeFile(dist + "/torvik-meter-sim", "#!/bin/sh\n");
    return dist;
}

// Runs setup from `dist` with the script's steps, its menu under `dir`; returns what it showed.
QStringList runSetup(const QTemporaryDir& dir, const QString& dist, const QStringList& steps,
                     const std::function<void()>& inChild = {}) {
    writeFile(dir.filePath("script"), steps.join('\n').toUtf8() + "\n");
    QProcess setup;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", dir.filePath("home"));
    environment.insert("XDG_DATA_HOME", dir.filePath("xdg data"));
    environment.insert("XDG_CONFIG_HOME", dir.filePath("xdg config"));
    environment.insert("TORVIK_SETUP_SCRIPT", dir.filePath("script"));
    setup.setProcessEnvironment(environment);
    if (inChild)
        setup.setChildProcessModifier(inChild);
    setup.start(dist + "/setup", {});
    if (!setup.waitForFinished(60000) || setup.exitStatus() != QProcess::NormalExit ||
        setup.exitCode() != 0)
        return {"setup did not end well: " + QString::fromUtf8(setup.readAllStandardError())};
    return QString::fromUtf8(setup.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

void TestSetupFaults::destinations_data() {
    QTest::addColumn<QString>("destination"); // $DIST, $TMP
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("output");
    QTest::newRow("the distribution folder itself") << "$DIST"
                                                    << "" << QStringList{Complete};
    QTest::newRow("the distribution folder through a link") << "$TMP/link"
                                                            << "" << QStringList{Complete};
    QTest::newRow("a file system that runs full halfway")
        << "$TMP/dest"
        << "full" << QStringList{"error\tCancel\tCan\u00B4t copy file", NotComplete};
    QTest::newRow("a destination that cannot be created")
        << "$TMP/blocker/dest"
        << ""
        << QStringList{"error\tOK\tCannot create the directory $TMP/blocker: File exists",
                       NotComplete};
}

void TestSetupFaults::destinations() {
    QFETCH(QString, destination);
    QFETCH(QString, fault);
    QFETCH(QStringList, output);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString dist = makeDistribution(dir);
    QVERIFY(!dist.isEmpty());
    QVERIFY(QFile::link(dist, dir.filePath("link")));
    writeFile(dir.filePath("blocker"), "");
    destination.replace("$DIST", dist).replace("$TMP", dir.path());
    output.replaceInStrings("$TMP", dir.path());

    QStringList steps{"chance", "path " + destination, "ok", "ok"};
    if (destination.contains("blocker"))
        steps << "cancel"; // the progress dialog waits after the error
    const QByteArray before = fingerprint(dist);

    std::function<void()> inChild;
    if (fault == "full") {
        // No file of setup's may grow past 5000 bytes: TORVIK.png fails in its middle. Writes
        // then fail with EFBIG as they would with ENOSPC on a full disk.
        inChild = [] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{5000, 5000};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
    }
    QCOMPARE(runSetup(dir, dist, steps, inChild), output);

    QCOMPARE(fingerprint(dist), before);
    const bool entry =
        QFileInfo::exists(dir.filePath("xdg data/applications/torvik-TORVIK_V2.02.desktop"));
    QCOMPARE(entry, output.last() == Complete);
    if (output.last() != Complete) {
        QVERIFY(!QFileInfo::exists(dir.filePath("xdg data")));
        QVERIFY(!QFileInfo::exists(dir.filePath("xdg config")));
    }
}

// A group folder (2775) that another member can write: links they made in the place of the
// files are replaced by the files, and what they lead to keeps its contents and permissions.
void TestSetupFaults::plantedLinksInAGroupFolderAreReplaced() {
    QTemporaryDir dir;
    const QString dist = makeDistribution(dir);
    QVERIFY(!dist.isEmpty());
    const QString group = dir.filePath("group");
    QVERIFY(QDir().mkpath(group));
    QCOMPARE(::chmod(QFile::encodeName(group).constData(), 02775), 0);
    const QString victim = dir.filePath("victim");
    writeFile(victim, "precious");
    QCOMPARE(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
    for (const QString& name : Files)
        QVERIFY(QFile::link(victim, group + "/" + name));

    QCOMPARE(runSetup(dir, dist, {"chance", "path " + group, "ok", "ok"}), QStringList{Complete});
    QCOMPARE(readFile(victim), QByteArray("precious"));
    QCOMPARE(modeOf(victim), 0600);
    for (const QString& name : Files) {
        QVERIFY2(!QFileInfo(group + "/" + name).isSymLink(), qPrintable(name));
        QCOMPARE(readFile(group + "/" + name), readFile(dist + "/" + name));
    }
}

// A source whose size shows as 0: the program arrives whole and can be run.
void TestSetupFaults::programFromAPipeIsInstalledWhole() {
    QTemporaryDir dir;
    const QString dist = makeDistribution(dir);
    QVERIFY(!dist.isEmpty());
    const QByteArray pipe = QFile::encodeName(dist + "/TORVIK");
    QVERIFY(QFile::remove(dist + "/TORVIK"));
    QCOMPARE(::mkfifo(pipe.constData(), 0755), 0);
    QCOMPARE(::chmod(pipe.constData(), 0755), 0);
    std::thread writer([&] {
        const int fd = ::open(pipe.constData(), O_WRONLY);
        if (fd >= 0) {
            (void)!::write(fd, Program.constData(), size_t(Program.size()));
            ::close(fd);
        }
    });
    const QString destination = dir.filePath("dest");
    const QStringList output = runSetup(dir, dist, {"chance", "path " + destination, "ok", "ok"});
    ::close(::open(pipe.constData(), O_RDONLY | O_NONBLOCK)); // a writer still waiting goes on
    writer.join();
    QCOMPARE(output, QStringList{Complete});
    QCOMPARE(readFile(destination + "/TORVIK"), Program);
    QCOMPARE(modeOf(destination + "/TORVIK"), 0755);
}

TORVIK_TEST_MAIN(TestSetupFaults)
#include "test_setupfaults.moc"
