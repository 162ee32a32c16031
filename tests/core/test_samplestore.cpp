/*
 * Exercises a store that keeps fixed-size records in a locked temporary file, largely by looking
 * at that file from outside with QFile and stat(). init() gives each test a new directory and
 * path, and the stores are local to the tests, so their destructors delete the file before
 * cleanup() removes the directory. A record written at index n lies at n times the record size. In
 * block mode writes are collected in memory and reach the file on a read, a count, a jump in the
 * index or the end of the mode.
 */
#include "core/SampleStore.h"

#include "platform/Exception.h"
#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Time, reading and value follow n, and a small whole number is held exactly by the file's number
// format, so a decoded record can be compared for equality. n = 3 gives "12:00:03", "3.000 V" and
// 3.
SampleRecord sample(int n) {
    SampleRecord record;
    record.TimeText = QStringLiteral("12:00:%1").arg(n, 2, 10, QLatin1Char('0'));
    record.ReadingText = QStringLiteral("%1.000 V").arg(n);
    record.FunctionCode = QStringLiteral("DC");
    record.Value = n;
    return record;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// mid() returns fewer bytes at the end of the data and the rest of raw stays zero, so an index
// past the end decodes as an empty record. Callers therefore check the size of the file as well.
SampleRecord recordAt(const QByteArray& bytes, int index) {
    SampleRecord::Bytes raw{};
    const QByteArray part = bytes.mid(index * SampleRecord::Size, SampleRecord::Size);
    std::copy(part.cbegin(), part.cend(), raw.begin());
    return SampleRecord::decode(raw);
}

} // namespace

class TestSampleStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordsLieAtTheirIndexAndAreVisibleAtOnce();
    void readsStopAtTheEndOfTheFile();
    void restartedCountOverwritesFromRecordZero();
    void creationEmptiesALeftOverFile();
    void clearingStartsAfreshInTheSameFile();
    void secondStoreCannotEmptyTheFirst();
    void closingDeletesTheFile();
    void creationFailures_data();
    void creationFailures();
    void nothingPlantedInItsPlaceIsWritten_data();
    void nothingPlantedInItsPlaceIsWritten();
    void isTheUsersAlone();
    void fullDiskKeepsWhatWasStored();
    void incompleteRecordIsAReadError();
    void storeThatIsNotOpen();
    void blockWritesReachTheFileBeforeAnyRead();
    void failedBlockKeepsItsWholeRecords();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

void TestSampleStore::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    path_ = dir_->filePath(SampleStore::FileName);
}

void TestSampleStore::cleanup() {
    dir_.reset();
}

void TestSampleStore::recordsLieAtTheirIndexAndAreVisibleAtOnce() {
    SampleStore store;
    store.create(path_);
    QVERIFY(store.isOpen());
    for (int n = 0; n < 3; ++n) {
        store.write(n, sample(n));
        // Another reader of the file sees the record as soon as write() returns.
        const QByteArray bytes = fileBytes(path_);
        QCOMPARE(bytes.size(), (n + 1) * SampleRecord::Size);
        QCOMPARE(recordAt(bytes, n), sample(n));
    }
    QCOMPARE(store.recordCount(), 3);
    // Reads name their own position, in any order.
    QCOMPARE(store.read(2).value(), sample(2));
    QCOMPARE(store.read(0).value(), sample(0));
    QCOMPARE(store.read(1).value(), sample(1));
}

void TestSampleStore::readsStopAtTheEndOfTheFile() {
    SampleStore store;
    store.create(path_);
    QCOMPARE(store.recordCount(), 0);
    QVERIFY(!store.read(0));
    store.write(0, sample(0));
    QVERIFY(store.read(0));
    QVERIFY(!store.read(1));
    // A negative index reads as empty too; it is not an error.
    QVERIFY(!store.read(-1));
}

void TestSampleStore::restartedCountOverwritesFromRecordZero() {
    SampleStore store;
    store.create(path_);
    for (int n = 0; n < 5; ++n)
        store.write(n, sample(n));
    store.write(0, sample(40));
    store.write(1, sample(41));
    // Records from before the restart remain beyond the new ones; the count shows them.
    QCOMPARE(store.recordCount(), 5);
    QCOMPARE(store.read(1).value(), sample(41));
    QCOMPARE(store.read(2).value(), sample(2));
    QCOMPARE(store.read(4).value(), sample(4));
}

void TestSampleStore::creationEmptiesALeftOverFile() {
    QFile leftOver(path_);
    QVERIFY(leftOver.open(QIODevice::WriteOnly));
    leftOver.write(QByteArray(10 * SampleRecord::Size, 'x'));
    leftOver.close();

    SampleStore store;
    // The left-over file is ten records long, so without truncation the count would start at 10
    // and its old bytes would read as samples.
    store.create(path_);
    QCOMPARE(store.recordCount(), 0);
    QCOMPARE(QFileInfo(path_).size(), 0);
}

void TestSampleStore::clearingStartsAfreshInTheSameFile() {
    SampleStore store;
    store.create(path_);
    for (int n = 0; n < 5; ++n)
        store.write(n, sample(n));
    store.setBlockWrites(true);
    store.write(5, sample(5)); // collected, never to be written
    store.clear();
    QVERIFY(store.isOpen());
    QCOMPARE(store.recordCount(), 0);
    QVERIFY(!store.read(0));
    QCOMPARE(QFileInfo(path_).size(), 0);
    store.write(0, sample(40));
    // Leaving block mode writes whatever is still collected. Had clear() kept record 5, the file
    // would now be six records long instead of one.
    store.setBlockWrites(false);
    QCOMPARE(store.recordCount(), 1);
    QCOMPARE(fileBytes(path_).size(), SampleRecord::Size);
    QCOMPARE(store.read(0).value(), sample(40));
    // Still locked: another program cannot take it over.
    SampleStore second;
    QVERIFY_THROWS_EXCEPTION(InOutError, second.create(path_));
}

void TestSampleStore::secondStoreCannotEmptyTheFirst() {
    SampleStore first;
    first.create(path_);
    first.write(0, sample(0));
    first.write(1, sample(1));

    SampleStore second;
    // The refusal has to come before the file is emptied: the size and the record checked below
    // show that the failed attempt left the first store's data alone.
    try {
        second.create(path_);
        QFAIL("the second store took the file");
    } catch (const InOutError& e) {
        QCOMPARE(e.message(), path_ + " is in use by another program");
    }
    QVERIFY(!second.isOpen());
    QCOMPARE(fileBytes(path_).size(), 2 * SampleRecord::Size);
    QCOMPARE(first.read(1).value(), sample(1));
    first.write(2, sample(2));
    QCOMPARE(first.recordCount(), 3);

    // Once the first has gone, the file can be taken again.
    first.close();
    // close() has deleted the file, so this creates a new one; it also shows that a store can be
    // used after a failed create().
    second.create(path_);
    QVERIFY(second.isOpen());
}

void TestSampleStore::closingDeletesTheFile() {
    {
        SampleStore store;
        store.create(path_);
        store.write(0, sample(0));
        store.close();
        QVERIFY(!store.isOpen());
        QVERIFY(!QFile::exists(path_));
        store.close(); // harmless
    }
    {
        // There is no close() here: the destructor alone must delete the file.
        SampleStore store;
        store.create(path_);
    }
    QVERIFY(!QFile::exists(path_));
}

void TestSampleStore::creationFailures_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    // The messages are the path and the system's own text for the error, here ENOENT and EISDIR.
    // /proc refuses new files even to root, so that row does not depend on who runs the test.
    QTest::newRow("missing directory")
        << QStringLiteral("/nonexistent-torvik-dir/DATA.TMP")
        << "/nonexistent-torvik-dir/DATA.TMP: No such file or directory";
    QTest::newRow("a directory") << QStringLiteral("/tmp") << "/tmp: Is a directory";
    QTest::newRow("a file system that takes no files")
        << QStringLiteral("/proc/DATA.TMP") << "/proc/DATA.TMP: No such file or directory";
}

void TestSampleStore::creationFailures() {
    QFETCH(QString, path);
    QFETCH(QString, message);
    SampleStore store;
    try {
        store.create(path);
        QFAIL("created");
    } catch (const InOutError& e) {
        QCOMPARE(e.message(), message);
    }
    QVERIFY(!store.isOpen());
}

void TestSampleStore::nothingPlantedInItsPlaceIsWritten_data() {
    // planted selects the branch in the test, where any value other than symlink or hardlink makes
    // a pipe, so a new kind needs a branch of its own.
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a symbolic link to another file") << "symlink"
                                                     << "Is a symbolic link, which is not followed";
    QTest::newRow("a hard link to another file")
        << "hardlink"
        << "Has another name (a hard link), so it is not written";
    QTest::newRow("a named pipe") << "fifo"
                                  << "Is not a plain file";
}

// Another user of a folder that others can write to has put something under the store's name:
// the store refuses it, and the file it leads to stays whole.
void TestSampleStore::nothingPlantedInItsPlaceIsWritten() {
    QFETCH(QString, planted);
    QFETCH(QString, reason);
    // The victim lies in the same directory as the store's path because a hard link cannot cross
    // file systems.
    const QString victim = dir_->filePath("victim");
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("precious");
    file.close();
    const QByteArray name = QFile::encodeName(path_);
    if (planted == "symlink")
        QVERIFY(QFile::link(victim, path_));
    else if (planted == "hardlink")
        QCOMPARE(::link(QFile::encodeName(victim).constData(), name.constData()), 0);
    else
        QCOMPARE(::mkfifo(name.constData(), 0666), 0);

    SampleStore store;
    try {
        store.create(path_);
        QFAIL("created");
    } catch (const InOutError& e) {
        QCOMPARE(e.message(), path_ + ": " + reason);
    }
    QVERIFY(!store.isOpen());
    // The text must be neither emptied nor overwritten: a check made after opening with truncation
    // would come too late for it.
    QCOMPARE(fileBytes(victim), QByteArray("precious"));
}

void TestSampleStore::isTheUsersAlone() {
    // With mask 022 a file created with mode 0666 would end up as 0644, so the 0600 found below
    // must come from the store. The old mask is put back right after create() because it belongs
    // to the whole process.
    const mode_t umask = ::umask(022);
    SampleStore store;
    store.create(path_);
    ::umask(umask);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path_).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
}

void TestSampleStore::fullDiskKeepsWhatWasStored() {
    SampleStore store;
    store.create(path_);
    for (int n = 0; n < 3; ++n)
        store.write(n, sample(n));
    {
        // Room for part of the fourth record only.
        FileSizeLimit limit(3 * SampleRecord::Size + 10);
        try {
            store.write(3, sample(3));
            QFAIL("the write succeeded");
        } catch (const InOutError& e) {
            QCOMPARE(e.message(), QStringLiteral("File too large"));
        }
    }
    // The part that got written was taken back; the earlier records are whole.
    const QByteArray bytes = fileBytes(path_);
    QCOMPARE(bytes.size(), 3 * SampleRecord::Size);
    for (int n = 0; n < 3; ++n)
        QCOMPARE(recordAt(bytes, n), sample(n));

    // The next reading is stored normally at the following index; the failed one reads empty.
    store.write(4, sample(4));
    QCOMPARE(store.read(4).value(), sample(4));
    // Record 4 starts at byte 176 while the file ended at 132; the gap reads as zeros, which
    // decode to an empty record.
    QCOMPARE(store.read(3).value(), SampleRecord{});
    QCOMPARE(store.read(2).value(), sample(2));
}

void TestSampleStore::incompleteRecordIsAReadError() {
    SampleStore store;
    store.create(path_);
    store.write(0, sample(0));
    store.write(1, sample(1));
    // Leaves 64 bytes: record 0 whole and 20 bytes of record 1. The count takes whole records, 64
    // / 44 = 1. Record 1 begins inside the file but is incomplete, so reading it throws, while
    // record 2 would begin at 88, past the end, and is merely empty.
    QVERIFY(QFile::resize(path_, SampleRecord::Size + 20));

    QCOMPARE(store.recordCount(), 1);
    QCOMPARE(store.read(0).value(), sample(0));
    QVERIFY_THROWS_EXCEPTION(InOutError, store.read(1));
    QVERIFY(!store.read(2));
}

// Without a file, reading and counting find nothing and clearing has no effect, but a write
// throws, since the sample would otherwise be lost silently.
void TestSampleStore::storeThatIsNotOpen() {
    SampleStore store;
    QVERIFY(!store.isOpen());
    QCOMPARE(store.recordCount(), 0);
    QVERIFY(!store.read(0));
    store.clear();
    QVERIFY_THROWS_EXCEPTION(InOutError, store.write(0, sample(0)));
}

void TestSampleStore::blockWritesReachTheFileBeforeAnyRead() {
    SampleStore store;
    store.create(path_);
    store.write(0, sample(0));
    store.write(1, sample(1));
    store.setBlockWrites(true);
    // A restarted count overwrites from record 0 and then runs past the old end.
    for (int n = 0; n < 4; ++n)
        store.write(n, sample(10 + n));
    // Order matters here: fileBytes() goes round the store and sees the old size, while
    // recordCount() writes the collected records out first. Swapped, the two calls would hide that
    // anything was collected.
    QCOMPARE(fileBytes(path_).size(), 2 * SampleRecord::Size); // still collected
    QCOMPARE(store.recordCount(), 4);
    QCOMPARE(fileBytes(path_).size(), 4 * SampleRecord::Size);
    // A jump in the index writes what was collected before it.
    store.write(4, sample(14));
    store.write(7, sample(17));
    // Record 4 went out at the jump to 7. Records 5 and 6 are not written at all, so they become a
    // gap of zeros.
    QCOMPARE(store.read(4).value(), sample(14));
    store.write(8, sample(18));
    store.setBlockWrites(false);
    const QByteArray bytes = fileBytes(path_);
    QCOMPARE(bytes.size(), 9 * SampleRecord::Size);
    for (int n : {0, 1, 2, 3, 4, 7, 8})
        QCOMPARE(recordAt(bytes, n), sample(10 + n));
    QCOMPARE(recordAt(bytes, 5), SampleRecord{});
    // Written one by one again.
    store.write(9, sample(19));
    QCOMPARE(fileBytes(path_).size(), 10 * SampleRecord::Size);
}

void TestSampleStore::failedBlockKeepsItsWholeRecords() {
    SampleStore store;
    store.create(path_);
    store.setBlockWrites(true);
    for (int n = 0; n < 5; ++n)
        store.write(n, sample(n));
    {
        FileSizeLimit limit(3 * SampleRecord::Size + 10);
        // Leaving block mode does the writing, so a full disk shows here and not at the write()
        // calls that collected the records.
        QVERIFY_THROWS_EXCEPTION(InOutError, store.setBlockWrites(false));
    }
    // The records that fitted are whole, the part of the fourth is taken back.
    const QByteArray bytes = fileBytes(path_);
    QCOMPARE(bytes.size(), 3 * SampleRecord::Size);
    for (int n = 0; n < 3; ++n)
        QCOMPARE(recordAt(bytes, n), sample(n));
    // The limit is gone by now, yet the count is 3: the records that failed are dropped, not kept
    // for another attempt, and index 3 can be written anew.
    QCOMPARE(store.recordCount(), 3);
    store.write(3, sample(3));
    QCOMPARE(store.read(3).value(), sample(3));
}

TORVIK_TEST_MAIN(TestSampleStore)
#include "test_samplestore.moc"
