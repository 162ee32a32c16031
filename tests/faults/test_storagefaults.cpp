#include "support/FileSizeLimit.h"
#include "support/MainWindowRig.h"

#include "support/TestMain.h"

#include <QLabel>

// A disk that runs full while recording, for the sample store and for the data file: the
// reading that cannot be stored is skipped with one message, nothing stored before is lost, and
// recording goes on once there is room again.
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
        QCOMPARE(rig.dialogs.asked().size(), 1);
        QCOMPARE(rig.dialogs.asked().first().icon, MessageIcon::Error);
        QCOMPARE(rig.dialogs.asked().first().text, QString("File too large"));
        rig.reading("DC 4.000 V"); // still full: one message for this reading
        QCOMPARE(rig.dialogs.asked().size(), 2);
    }
    // Nothing earlier was lost or damaged, and the failed readings changed no statistics.
    QCOMPARE(fileContents(path), recorded);
    QCOMPARE(fileContents(w.sampleStorePath()).left(stored.size()), stored);
    QCOMPARE(w.AveLabel->text(), QString("1.500 V"));
    QCOMPARE(w.MaxLabel->text(), QString("2.000 V"));
    QVERIFY(w.recording());

    rig.reading("DC 5.000 V");
    QCOMPARE(rig.dialogs.asked().size(), 2);
    QVERIFY(fileContents(path).startsWith(recorded));
    QCOMPARE(fileContents(path).count('\n'), 3);
    QVERIFY(fileContents(path).endsWith("      DC   5.000 V\r\n"));
    QCOMPARE(w.MaxLabel->text(), QString("5.000 V"));
    if (withStore) {
        const qint32 last = w.sampleTables().lastIndex();
        QCOMPARE(w.sampleStore().read(last)->ReadingText, QString("5.000 V"));
        QCOMPARE(w.sampleStore().read(1)->ReadingText, QString("2.000 V"));
    }
}

TORVIK_TEST_MAIN(TestStorageFaults)
#include "test_storagefaults.moc"
