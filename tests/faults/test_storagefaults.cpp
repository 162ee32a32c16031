#include "support/FileSizeLimit.h"
#include "support/MainWindowRig.h"

#include "support/TestMain.h"

#include <QLabel>

// A disk that runs full while recording, for the sample store and for the data file: one message
// per outage once the reading's processing is over, the readings go on being shown and counted
// meanwhile, and once there is room again every one of them is in both files, in order.
class TestStorageFaults : public QObject {
    Q_OBJECT

private slots:
    void fullDisk_data();
    void fullDisk();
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

TORVIK_TEST_MAIN(TestStorageFaults)
#include "test_storagefaults.moc"
