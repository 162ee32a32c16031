#include "support/TestMain.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

// The real setup program against destinations that are its own source or cannot take the files:
// the distribution folder is never touched, and a failed installation makes no menu entry.
class TestSetupFaults : public QObject {
    Q_OBJECT

private slots:
    void destinations_data();
    void destinations();
};

namespace {

const QStringList Files{"TORVIK", "TORVIK.png", "TORVIK.html", "torvik-meter-sim"};
const QString Complete = "information\tOK\tInstallation is complete";
const QString NotComplete = "warning\tOK\tInstallation is not complete";

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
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
    const QString dist = dir.filePath("dist");
    QVERIFY(QDir().mkpath(dist));
    QVERIFY(QFile::copy(qEnvironmentVariable("TORVIK_BIN_DIR") + "/setup", dist + "/setup"));
    writeFile(dist + "/TORVIK", "#!/bin/sh\n");
    writeFile(dist + "/TORVIK.png", QByteArray(10000, 'i'));
    writeFile(dist + "/TORVIK.html", "<html><body>help</body></html>\n");
    writeFile(dist + "/torvik-meter-sim", "#!/bin/sh\n");
    QVERIFY(QFile::link(dist, dir.filePath("link")));
    writeFile(dir.filePath("blocker"), "");
    destination.replace("$DIST", dist).replace("$TMP", dir.path());
    output.replaceInStrings("$TMP", dir.path());

    QStringList steps{"chance", "path " + destination, "ok", "ok"};
    if (destination.contains("blocker"))
        steps << "cancel"; // the progress dialog waits after the error
    writeFile(dir.filePath("script"), steps.join('\n').toUtf8() + "\n");
    const QByteArray before = fingerprint(dist);

    QProcess setup;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", dir.filePath("home"));
    environment.insert("XDG_DATA_HOME", dir.filePath("xdg data"));
    environment.insert("XDG_CONFIG_HOME", dir.filePath("xdg config"));
    environment.insert("TORVIK_SETUP_SCRIPT", dir.filePath("script"));
    setup.setProcessEnvironment(environment);
    if (fault == "full") {
        // No file of setup's may grow past 5000 bytes: TORVIK.png fails in its middle. Writes
        // then fail with EFBIG as they would with ENOSPC on a full disk.
        setup.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{5000, 5000};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    setup.start(dist + "/setup", {});
    QVERIFY(setup.waitForFinished(60000));
    QCOMPARE(setup.exitStatus(), QProcess::NormalExit);
    QCOMPARE(setup.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(setup.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             output);

    QCOMPARE(fingerprint(dist), before);
    const bool entry =
        QFileInfo::exists(dir.filePath("xdg data/applications/torvik-TORVIK_V2.02.desktop"));
    QCOMPARE(entry, output.last() == Complete);
    if (output.last() != Complete) {
        QVERIFY(!QFileInfo::exists(dir.filePath("xdg data")));
        QVERIFY(!QFileInfo::exists(dir.filePath("xdg config")));
    }
}

TORVIK_TEST_MAIN(TestSetupFaults)
#include "test_setupfaults.moc"
