#include "fakes/FaultyFileCalls.h"
#include "support/FileSizeLimit.h"
#include "support/MainWindowRig.h"

#include "support/TestMain.h"

#include <QAction>
#include <QLabel>

#include <cerrno>
#include <sys/stat.h>

// A disk that runs full while recording, for the sample store and for the data file: one message
// per outage once the reading's processing is over, the readings go on being shown and counted
// meanwhile, and once there is room again every one of them is in both files, in order.
class TestStorageFaults : public QObject {
    Q_OBJECT

private slots:
    void fullDisk_data();
    void fullDisk();
    void endTellsOfALostEnd_data();
    void endTellsOfALostEnd();
    void storeThatCannotBeHadIsNamed_data();
    void storeThatCannotBeHadIsNamed();
};

namespace {

QByteArray fileContents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestStorageFaults::fullDisk_data() {
    QTest::addColumn<bool>("withStore");
    // With a store, DATA.TMP (44 bytes a sample) is always the first file to reach the limit.
    QTest::newRow("DATA.TMP runs full") << true;
    // Without one (the user declined the retry at start), the data file line is.
    QTest::newRow("a data file line runs full") << false;
}

void TestStorageFaults::fullDisk() {
    QFETCH(bool, withStore);
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    if (!withStore) {
        QVERIFY(QDir(rig.dir.path()).mkdir("DATA.TMP"));
        rig.dialogs.answerNext(MessageResult::No);
    }
    TMainWindow& w = rig.start();
    QCOMPARE(w.sampleStore().isOpen(), withStore);
    rig.dialogs.clear();
    const QString path = rig.startRecording();
    rig.reading("DC 1.000 V");
    rig.reading("DC 2.000 V");
    const QByteArray recorded = fileContents(path);
    const QByteArray stored = fileContents(w.sampleStorePath());

    {
        // Room for what is stored and a few bytes more: the next write fails halfway.
        FileSizeLimit full(rlim_t(qMax(recorded.size(), stored.size()) + 5));
        rig.reading("DC 3.000 V");
        rig.reading("DC 4.000 V");
        // The box waits for the processing to end, so the polling is never held up by it.
        QVERIFY(rig.dialogs.asked().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(rig.dialogs.asked().size(), 1);
        QCOMPARE(rig.dialogs.asked().first().icon, MessageIcon::Error);
        const QString text = rig.dialogs.asked().first().text;
        QVERIFY2(text.startsWith("File too large\n"), qPrintable(text));
        QVERIFY2(text.contains(withStore ? w.sampleStorePath() : path), qPrintable(text));
        rig.reading("DC 6.000 V");
        QCoreApplication::processEvents();
        QCOMPARE(rig.dialogs.asked().size(), 1); // one box for the whole outage
    }
    // The readings went on through the outage; nothing earlier was lost or damaged.
    QCOMPARE(w.MaxLabel->text(), QString("6.000 V"));
    QCOMPARE(w.AveLabel->text(), QString("3.200 V"));
    QVERIFY(w.recording());
    QCOMPARE(fileContents(path), recorded);

    rig.reading("DC 5.000 V");
    QCoreApplication::processEvents();
    QCOMPARE(rig.dialogs.asked().size(), 1);
    const QByteArray lines = fileContents(path);
    QVERIFY(lines.startsWith(recorded));
    QCOMPARE(lines.count('\n'), 6);
    int at = 0;
    for (const char* value : {"1.000", "2.000", "3.000", "4.000", "6.000", "5.000"}) {
        at = int(lines.indexOf(QByteArray("DC   ") + value + " V\r\n", at));
        QVERIFY2(at >= 0, value);
    }
    if (withStore) {
        QCOMPARE(w.sampleTables().lastIndex(), 5);
        QCOMPARE(w.sampleStore().read(2)->ReadingText, QString("3.000 V"));
        QCOMPARE(w.sampleStore().read(4)->ReadingText, QString("6.000 V"));
        QCOMPARE(w.sampleStore().read(5)->ReadingText, QString("5.000 V"));
    }
}

void TestStorageFaults::endTellsOfALostEnd_data() {
    QTest::addColumn<FileCalls::Call>("call");
    QTest::newRow("the sync fails") << FileCalls::Call::Sync;
    QTest::newRow("the close fails") << FileCalls::Call::Close;
}

// The system says the last lines may not have reached the disk: End must not pass over it.
void TestStorageFaults::endTellsOfALostEnd() {
    QFETCH(FileCalls::Call, call);
    FaultyFileCalls calls;
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    rig.startRecording();
    rig.reading("DC 1.000 V");
    rig.dialogs.clear();
    calls.fail(call, 1, EIO, 1, "run.dat");
    w.End_MClick();
    QCOMPARE(calls.uses(call, "run.dat"), 1);
    QCOMPARE(rig.dialogs.asked().size(), 1);
    QCOMPARE(rig.dialogs.asked().first().icon, MessageIcon::Error);
    QVERIFY2(rig.dialogs.asked().first().text.contains("Input/output error"),
             qPrintable(rig.dialogs.asked().first().text));
    QVERIFY(!w.recording());
    QVERIFY(!w.End_M->isEnabled());
    QCOMPARE(w.FilePanel->text(), QString());
}

void TestStorageFaults::storeThatCannotBeHadIsNamed_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason"); // after the question's own line; $STORE, $HOME
    QTest::newRow("a link planted as DATA.TMP beside the program")
        << "link"
        << "$STORE: Is a symbolic link, which is not followed";
    QTest::newRow("a state folder open to everyone")
        << "open folder"
        << "Cannot keep $STORE in the folder $HOME/.local/state/TORVIK: other users may write to "
           "it (permissions 0777)";
    QTest::newRow("a home in which no folder can be made")
        << "home is a file"
        << "Cannot make the folder $HOME/.local for $STORE: Not a directory";
}

// The question names the file and the reason; nothing is written where it should not be.
void TestStorageFaults::storeThatCannotBeHadIsNamed() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    QTemporaryDir base;
    const QString home = base.filePath("home");
    FileLocations files = FileLocations::inFolder(rig.dir.path());
    const QString victim = rig.dir.filePath("victim");
    if (fault == "link") {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
        file.close();
        QVERIFY(QFile::link(victim, rig.dir.filePath("DATA.TMP")));
    } else {
        files = chooseFileLocations(rig.dir.path(), UserFolders{home, QString(), QString()},
                                    QString(), [](const QString&) { return false; });
        if (fault == "home is a file") {
            QFile file(home);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(home + "/.local/state/TORVIK"));
            QCOMPARE(::chmod(QFile::encodeName(home + "/.local/state/TORVIK").constData(), 0777),
                     0);
        }
    }
    const QString store = QDir(files.sampleStoreDir).filePath("DATA.TMP");
    reason.replace("$STORE", store).replace("$HOME", home);
    rig.dialogs.answerNext(MessageResult::No);
    TMainWindow& w = rig.start(files);
    QCOMPARE(rig.dialogs.askedTexts(),
             QStringList{"Can not open Temp File! Try Again?\n" + reason});
    QVERIFY(!w.sampleStore().isOpen());
    if (fault == "link")
        QCOMPARE(fileContents(victim), QByteArray("precious"));
    else
        QVERIFY(!QFileInfo::exists(store));
}

TORVIK_TEST_MAIN(TestStorageFaults)
#include "test_storagefaults.moc"
