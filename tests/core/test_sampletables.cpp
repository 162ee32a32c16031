/*
 * Stores numbered samples through an object that passes them on to a record file, a table of the
 * latest samples, a table for the graph and, while recording, a text line in a data file, then
 * compares what these hold. The tables' count supplies the index of the next record, so restarting
 * it makes the file be overwritten from the start. init() renews the shared tables and store
 * before each test; the storage object, which works on them, is made in the test itself. Failure
 * tests limit the file size and check that samples are held back, retried in order and counted
 * when given up.
 */
#include "core/SampleStorage.h"
#include "core/SampleTables.h"

#include "core/DataFile.h"
#include "core/Real48.h"
#include "core/SampleStore.h"
#include "platform/Exception.h"
#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Sample n carries its index as its time text.
Measurement reading(int n) {
    Measurement m;
    m.TimeText = QString::number(n);
    m.FunctionCode = QStringLiteral("DC");
    m.ValueText = QStringLiteral("%1.5").arg(n);
    m.UnitText = QStringLiteral("V");
    m.Value = n + 0.5;
    m.FullScale = 4;
    return m;
}

// Gives -1 for an empty or non-numeric time text, so an empty entry is not mistaken for sample 0.
int indexOf(const SampleRecord& record) {
    bool ok = false;
    const int n = record.TimeText.toInt(&ok);
    return ok ? n : -1;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSampleTables : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tablesHoldTheirSamples_data();
    void tablesHoldTheirSamples();
    void firstReadingGoesEverywhere();
    void overloadStandsAtFullScaleInTheGraph();
    void readingTextIsCutWhileTheDataFileKeepsItWhole();
    void linesOnlyWhileRecordingToAnOpenFile();
    void aFullDiskHoldsTheSamplesBackAndLosesNone();
    void heldBackSamplesAreBoundedAndCounted();
    void failedDataFileLineHoldsBackOnlyTheLine();
    void restartedCountStoresFromZeroAgain();
    void collectedRecordsEqualAddedOnes_data();
    void collectedRecordsEqualAddedOnes();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    SampleTables tables_;
    SampleStore store_;
};

void TestSampleTables::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    tables_ = SampleTables();
    store_.create(dir_->filePath(SampleStore::FileName));
}

void TestSampleTables::cleanup() {
    // The store's file lies in the directory, so the store is closed, which deletes the file,
    // before the directory goes.
    store_.close();
    dir_.reset();
}

void TestSampleTables::tablesHoldTheirSamples_data() {
    QTest::addColumn<int>("readings");
    // The rows sit on both sides of the table sizes, 100 recent samples and 400 in the graph,
    // where a table first has to drop an entry.
    QTest::newRow("1") << 1;
    QTest::newRow("100: recent table full") << 100;
    QTest::newRow("101: recent table moves") << 101;
    QTest::newRow("400: graph table full") << 400;
    QTest::newRow("401: graph table slides") << 401;
    QTest::newRow("402") << 402;
    QTest::newRow("1000") << 1000;
}

void TestSampleTables::tablesHoldTheirSamples() {
    QFETCH(int, readings);
    SampleStorage storage(tables_, store_);
    for (int n = 0; n < readings; ++n)
        storage.store(reading(n), false, nullptr);

    const qint32 last = tables_.lastIndex();
    QCOMPARE(last, readings - 1);
    QCOMPARE(store_.recordCount(), readings);
    // The recent table runs from the newest sample back, the graph table from the oldest forward.
    // Once the graph is full its first entry is last - 399: with last = 400, entry 0 is sample 1
    // and entry 399 is sample 400.
    for (int k = 0; k < SampleTables::RecentCount && k <= last; ++k)
        QCOMPARE(indexOf(tables_.recentSamples()[k]), last - k);
    for (int k = 0; k < SampleTables::GraphCount && k <= last; ++k) {
        const int expected = last < SampleTables::GraphCount ? k : last - 399 + k;
        QCOMPARE(indexOf(tables_.graphSamples()[k]), expected);
        QCOMPARE(tables_.graphSamples()[k].Value, expected + 0.5);
    }
    if (readings == 101)
        QCOMPARE(indexOf(tables_.recentSamples()[99]), 1);
    if (readings == 401) {
        QCOMPARE(indexOf(tables_.graphSamples()[0]), 1);
        QCOMPARE(indexOf(tables_.graphSamples()[399]), 400);
    }
}

void TestSampleTables::firstReadingGoesEverywhere() {
    SampleStorage storage(tables_, store_);
    QCOMPARE(tables_.lastIndex(), -1);
    storage.store(reading(0), false, nullptr);
    QCOMPARE(tables_.lastIndex(), 0);
    const SampleRecord expected = SampleRecord::fromMeasurement(reading(0));
    QCOMPARE(store_.read(0).value(), expected);
    QCOMPARE(tables_.recentSamples()[0], expected);
    QCOMPARE(tables_.graphSamples()[0], expected);
}

void TestSampleTables::overloadStandsAtFullScaleInTheGraph() {
    Measurement m = reading(0);
    m.ValueText = QStringLiteral("OL");
    m.UnitText = QStringLiteral("mV");
    m.Value = 0;
    m.PrefixFactor = 1E-3;
    m.FullScale = 40;
    // In the graph an overload gets the range's full scale in the base unit, 40 * 1E-3 = 0.04,
    // rounded to the file's number format. The stored record keeps 0, and both keep the text "OL
    // mV".
    SampleStorage(tables_, store_).store(m, false, nullptr);

    QCOMPARE(store_.read(0)->Value, 0.0);
    QCOMPARE(store_.read(0)->ReadingText, QStringLiteral("OL mV"));
    QCOMPARE(tables_.graphSamples()[0].Value, roundedToReal48(0.04));
    QCOMPARE(tables_.graphSamples()[0].ReadingText, QStringLiteral("OL mV"));
}

void TestSampleTables::readingTextIsCutWhileTheDataFileKeepsItWhole() {
    DataFile dataFile;
    const QString path = dir_->filePath("long.dat");
    dataFile.create(path);
    Measurement m = reading(0);
    // "-1234.5678" and "kilo-Ohm-x" are 10 characters each, 21 with the blank, one more than a
    // record's reading field holds. The cut must not reach the text line.
    m.ValueText = QStringLiteral("-1234.5678");
    m.UnitText = QStringLiteral("kilo-Ohm-x");
    SampleStorage(tables_, store_).store(m, true, &dataFile);

    const QString cut = QStringLiteral("-1234.5678 kilo-Ohm-");
    QCOMPARE(store_.read(0)->ReadingText, cut);
    QCOMPARE(tables_.recentSamples()[0].ReadingText, cut);
    QCOMPARE(tables_.graphSamples()[0].ReadingText, cut);
    QVERIFY(fileBytes(path).endsWith("   -1234.5678 kilo-Ohm-x\r\n"));
}

void TestSampleTables::linesOnlyWhileRecordingToAnOpenFile() {
    DataFile dataFile;
    const QString path = dir_->filePath("rec.dat");
    dataFile.create(path);
    SampleStorage storage(tables_, store_);
    storage.store(reading(0), false, &dataFile);
    storage.store(reading(1), true, &dataFile);
    storage.store(reading(2), false, &dataFile);
    QCOMPARE(fileBytes(path), formatDataFileLine("1", "DC", "1.5", "V"));

    // Recording without an open file (its creation failed) stores the samples all the same.
    dataFile.flushAndClose();
    // Neither a closed file nor a null pointer stops the sample: it still goes into the tables,
    // and no line is added to the file.
    storage.store(reading(3), true, &dataFile);
    storage.store(reading(4), true, nullptr);
    QCOMPARE(tables_.lastIndex(), 4);
    QCOMPARE(fileBytes(path), formatDataFileLine("1", "DC", "1.5", "V"));
}

void TestSampleTables::aFullDiskHoldsTheSamplesBackAndLosesNone() {
    DataFile dataFile;
    const QString path = dir_->filePath("full.dat");
    dataFile.create(path);
    SampleStorage storage(tables_, store_);
    storage.store(reading(0), true, &dataFile);
    storage.store(reading(1), true, &dataFile);
    {
        // The record file already holds two records, so the limit leaves no room for the third. It
        // ends with these braces, and the next store() finds room again.
        FileSizeLimit limit(2 * SampleRecord::Size);
        const StorageEvent first = storage.store(reading(2), true, &dataFile);
        // One report per outage: the error's message, then the file.
        QCOMPARE(first.outage.count('\n'), 1);
        QVERIFY(first.outage.contains(store_.path()));
        // The outage text comes with the first failure; sample 3 is held back without a report,
        // since no write has succeeded in between.
        QVERIFY(storage.store(reading(3), true, &dataFile).outage.isEmpty());
        QCOMPARE(storage.heldBack(), 2);
    }
    // The tables follow the count throughout.
    QCOMPARE(tables_.lastIndex(), 3);
    QCOMPARE(indexOf(tables_.recentSamples()[0]), 3);
    QCOMPARE(store_.recordCount(), 2);

    // With room again, the held-back samples go first, in order, and nothing is missing.
    QVERIFY(storage.store(reading(4), true, &dataFile).recovered);
    // Storing sample 4 wrote 2 and 3 first, so the records sit at their own indices and the lines
    // come out in the order 0 to 4.
    QCOMPARE(storage.heldBack(), 0);
    QCOMPARE(storage.lost(), 0);
    QCOMPARE(store_.recordCount(), 5);
    QByteArray lines;
    for (int n = 0; n <= 4; ++n) {
        QCOMPARE(indexOf(store_.read(n).value()), n);
        lines += formatDataFileLine(QString::number(n), "DC", QString::number(n) + ".5", "V");
    }
    QCOMPARE(fileBytes(path), lines);
}

void TestSampleTables::heldBackSamplesAreBoundedAndCounted() {
    DataFile dataFile;
    dataFile.create(dir_->filePath("bounded.dat"));
    // The third argument bounds how many samples may wait. With 5 samples and room for 3, samples
    // 0 and 1 are dropped and counted as lost, and 2 to 4 remain.
    SampleStorage storage(tables_, store_, 3);
    {
        FileSizeLimit limit(0);
        for (int n = 0; n < 5; ++n)
            storage.store(reading(n), true, &dataFile);
    }
    // The oldest two were given up.
    QCOMPARE(storage.heldBack(), 3);
    QCOMPARE(storage.lost(), 2);
    QVERIFY(storage.writeHeldBack());
    // Held-back records keep their own index, so writing 2 to 4 does not move them down; where
    // sample 1 would be, the file may have a gap that reads as an empty record.
    QVERIFY(!store_.read(1).has_value() || store_.read(1)->TimeText.isEmpty());
    QCOMPARE(indexOf(store_.read(4).value()), 4);

    // Lines still waiting when their file closes are given up; the records stay due.
    {
        FileSizeLimit limit(0);
        storage.store(reading(5), true, &dataFile);
        // Giving up the line counts as one loss, 2 + 1 = 3, although the record of the same sample
        // still waits and is written later at index 5.
        storage.releaseLinesOf(dataFile);
    }
    QCOMPARE(storage.lost(), 3);
    QCOMPARE(storage.heldBack(), 1);
    QVERIFY(storage.writeHeldBack());
    QCOMPARE(indexOf(store_.read(5).value()), 5);
}

void TestSampleTables::failedDataFileLineHoldsBackOnlyTheLine() {
    DataFile full;
    // /dev/full is a Linux device that can be opened but fails a write for lack of space, so the
    // line fails here while the record file has room.
    full.create(QStringLiteral("/dev/full"));
    SampleStorage storage(tables_, store_);
    storage.store(reading(0), false, &full);
    QVERIFY(storage.store(reading(1), true, &full).outage.contains("/dev/full"));
    QCOMPARE(storage.heldBack(), 1);
    // The record was written before the line failed; the tables hold it like the store.
    QCOMPARE(tables_.lastIndex(), 1);
    QCOMPARE(indexOf(store_.read(1).value()), 1);
    QCOMPARE(indexOf(tables_.recentSamples()[0]), 1);
    QCOMPARE(indexOf(tables_.recentSamples()[1]), 0);
    QCOMPARE(indexOf(tables_.graphSamples()[1]), 1);
}

void TestSampleTables::restartedCountStoresFromZeroAgain() {
    SampleStorage storage(tables_, store_);
    for (int n = 0; n < 5; ++n)
        storage.store(reading(n), false, nullptr);
    // Restarting resets the count but leaves the record file as it is: sample 50 overwrites record
    // 0, and record 1 still holds the earlier sample 1.
    tables_.restartCount();
    QCOMPARE(tables_.lastIndex(), -1);
    storage.store(reading(50), false, nullptr);
    QCOMPARE(tables_.lastIndex(), 0);
    QCOMPARE(indexOf(store_.read(0).value()), 50);
    QCOMPARE(indexOf(store_.read(1).value()), 1);
    QCOMPARE(indexOf(tables_.graphSamples()[0]), 50);
    QCOMPARE(indexOf(tables_.recentSamples()[0]), 50);
}

void TestSampleTables::collectedRecordsEqualAddedOnes_data() {
    QTest::addColumn<int>("earlier"); // samples of a run before the count restarts
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("lookEvery"); // 0: only at the end
    QTest::newRow("one") << 0 << 1 << 0;
    QTest::newRow("399") << 0 << 399 << 0;
    QTest::newRow("401: the oldest is dropped") << 0 << 401 << 0;
    QTest::newRow("1000") << 0 << 1000 << 0;
    QTest::newRow("1000, looked at every 37") << 0 << 1000 << 37;
    QTest::newRow("1000, looked at every 401") << 0 << 1000 << 401;
    // 450 samples fill both tables before the restart, so after 30 more there are entries left
    // from the earlier run, and these must match as well.
    QTest::newRow("30 over an earlier run: its entries stay") << 450 << 30 << 0;
    QTest::newRow("1000 over an earlier run") << 450 << 1000 << 7;
}

void TestSampleTables::collectedRecordsEqualAddedOnes() {
    // What a file load collects must leave every entry of both rings, beyond the count too, and
    // the store, as adding each sample does.
    QFETCH(int, earlier);
    QFETCH(int, loaded);
    QFETCH(int, lookEvery);
    // Two separate sets of tables and file get the same samples: one set as measurements, the
    // other as encoded records with block writes. The file names must differ because both files
    // lie in one directory.
    SampleStore collectedStore;
    collectedStore.create(dir_->filePath("COLLECT.TMP"));
    SampleTables collected;
    SampleStorage added(tables_, store_);
    SampleStorage collecting(collected, collectedStore);
    for (int n = 0; n < earlier; ++n) {
        added.store(reading(n), false, nullptr);
        collecting.store(reading(n), false, nullptr);
    }
    tables_.restartCount();
    collected.restartCount();
    collectedStore.setBlockWrites(true);
    for (int n = 0; n < loaded; ++n) {
        // Numbers from 1000 up cannot be confused with those of the earlier run, which end at 449.
        Measurement m = reading(1000 + n);
        if (n % 3 == 0)
            m.ValueText = QStringLiteral("OL"); // stands at full scale in the graph
        added.store(m, false, nullptr);
        // The encoded record does not carry the full scale an overload needs in the graph, so the
        // graph value travels beside it, worked out while the measurement is still at hand.
        collecting.store(SampleRecord::fromMeasurement(m).encode(), SampleTables::graphValueOf(m));
        // Looking at a table in the middle of the load must show the newest sample and must not
        // alter the end result.
        if (lookEvery > 0 && n % lookEvery == 0)
            QCOMPARE(collected.recentSamples()[0], tables_.recentSamples()[0]);
    }
    collectedStore.setBlockWrites(false);
    QCOMPARE(collected.lastIndex(), tables_.lastIndex());
    for (std::size_t k = 0; k < SampleTables::RecentCount; ++k)
        QCOMPARE(collected.recentSamples()[k], tables_.recentSamples()[k]);
    for (std::size_t k = 0; k < SampleTables::GraphCount; ++k)
        QCOMPARE(collected.graphSamples()[k], tables_.graphSamples()[k]);
    QCOMPARE(fileBytes(collectedStore.path()), fileBytes(store_.path()));
}

TORVIK_TEST_MAIN(TestSampleTables)
#include "test_sampletables.moc"
