/*
 * Checks the CSV export from a single row up to the finished file. The row tests format records
 * through CsvRows, which remembers the date and time from one record to the next, so the order of
 * the calls matters. The file tests fill a SampleStore in a temporary folder, run CsvExport with a
 * progress object and compare the bytes and the folder's contents afterwards. Cancelling, a size
 * limit, failing file calls and a store closed halfway show what is left under the chosen name
 * when an export does not complete.
 */
#include "core/CsvExport.h"

#include "core/Number.h"
#include "core/Real48.h"
#include "core/SampleStore.h"
#include "fakes/FakeProgress.h"
#include "fakes/FaultyFileCalls.h"
#include "platform/Exception.h"
#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

namespace {

// A fixed date lets the expected stamps be written out as text; one midnight later is 2026-03-15.
const QDate RunDate(2026, 3, 14);

// Rounds the value to the 48-bit real before it is stored, so the rows also show that the rounding
// leaves no stray digits: 1.234 has to come out as 1.234.
SampleRecord record(const QString& time, const QString& reading, const QString& function,
                    double value) {
    SampleRecord r;
    r.TimeText = time;
    r.ReadingText = reading;
    r.FunctionCode = function;
    r.Value = roundedToReal48(value);
    return r;
}

// Uses a new CsvRows for each call, so no earlier time can move the date. Index 0 comes out as
// number 1.
QByteArray rowOf(const SampleRecord& r, qint64 index = 0) {
    CsvRows rows(RunDate);
    QByteArray out;
    rows.append(index, r, out);
    return out;
}

// A missing file and an empty one both give an empty array; tests that need to tell them apart
// look at the folder.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The UTF-8 byte order mark, expected in front of the header line.
const QByteArray Bom = QByteArrayLiteral("\xEF\xBB\xBF");

} // namespace

class TestCsvExport : public QObject {
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void formulasStayText_data();
    void formulasStayText();
    void datesStepAtMidnight_data();
    void datesStepAtMidnight();
    void runStartDate_data();
    void runStartDate();
    void writesEveryStoredSampleInBlocks();
    void cancelLeavesNothingUnderTheName();
    void writeFailureNamesTheFileAndLeavesNoHalfFile();
    void smallExportOnAFullDiskKeepsTheOldFile_data();
    void smallExportOnAFullDiskKeepsTheOldFile();
    void linkTheUserNamedIsFollowed();
    void missingFolderIsReported();
    void storeClosedMeanwhileIsAFailure();
};

void TestCsvExport::rows_data() {
    QTest::addColumn<SampleRecord>("sample");
    QTest::addColumn<QByteArray>("row");
    const QByteArray day = "1,2026-03-14 12:34:56,";
    // The rest holds four cells: value, unit, reading and function. Number and stamp are the same
    // for these rows and come from the prefix.
    const auto add = [&](const char* name, const QString& reading, const QString& function,
                         double value, const QByteArray& rest) {
        QTest::newRow(name) << record("12:34:56", reading, function, value) << day + rest + "\r\n";
    };
    add("volt", "1.234 V", "DC", 1.234, "1.234,V,1.234 V,DC");
    // The value is a number; the reading is text, which a spreadsheet would take for a formula.
    add("negative", "-0.512 V", "DC", -0.512, "-0.512,V,'-0.512 V,DC");
    // The value is already in the base unit, so the prefix has to leave the unit cell: 12.34 mV
    // gives 0.01234 and V, while the reading keeps mV.
    add("millivolt in volt", "12.34 mV", "DC", 0.01234, "0.01234,V,12.34 mV,DC");
    add("microampere", "123.4 uA", "DC", 123.4e-6, "0.0001234,A,123.4 uA,DC");
    add("kiloohm", "1.205 kOhm", "RES", 1205, "1205,Ohm,1.205 kOhm,RES");
    add("megaohm", "1.2 MOhm", "RES", 1.2e6, "1200000,Ohm,1.2 MOhm,RES");
    add("kilohertz", "9.999 kHz", "FR", 9999, "9999,Hz,9.999 kHz,FR");
    // n is no prefix the meter's values are scaled by: the value stays in nF, and says so.
    add("nanofarad", "47.0 nF", "CAP", 47, "47,nF,47.0 nF,CAP");
    // The record writes the degree sign as a backquote, the file as the UTF-8 bytes C2 B0. The
    // literal is split because C is a hex digit and would otherwise be read as part of the escape.
    add("celsius", "22.8 `C", "TEMP", 22.8,
        "22.8,\xC2\xB0"
        "C,22.8 \xC2\xB0"
        "C,TEMP");
    // The blank that right-aligns the reading is dropped from the cell.
    add("fahrenheit right-aligned", " 77.0 `F", "TEMP", 77,
        "77,\xC2\xB0"
        "F,77.0 \xC2\xB0"
        "F,TEMP");
    // The record holds 0, but an overload has no value, so the cell stays empty instead of showing
    // a false zero. The reading is cut to OL, and the unit keeps its own cell.
    add("overload", "OL V", "DC", 0, ",V,OL,DC");
    add("temperature overload", "OL `F", "TEMP", 0,
        ",\xC2\xB0"
        "F,OL,TEMP");
    // Dashes do not parse as a number, so the value cell is empty and the reading, which starts
    // with a minus, gets the apostrophe.
    add("value that is no number", "---- V", "LOG", 0, ",V,'---- V,LOG");
    // Nothing stands before the blank, so there is no value; the unit is still found behind it.
    add("empty value text", " V", "DC", 0, ",V,V,DC");
    add("empty unit text", "5 ", "XYZ", 5, "5,,5,XYZ");
    // 1,5 is not accepted as a number, hence the empty value. The comma inside a cell forces
    // quotes around it, or the row would gain a column.
    add("comma is quoted", "1,5 V", "X,Y", 0, ",V,\"1,5 V\",\"X,Y\"");
    // The unit is a quote and a V: the quote is doubled and the cell is wrapped, which gives three
    // quotes before the V.
    add("quote is doubled", "5 \"V", "DC", 5, "5,\"\"\"V\",\"5 \"\"V\",DC");
    add("large value", "1000 V", "DC", 1000, "1000,V,1000 V,DC");
    // Small values change to an exponent: 123.4e-6 above is still 0.0001234, while 1e-9 becomes
    // 1e-09.
    add("tiny value", "0.001 uA", "DC", 1e-9, "1e-09,A,0.001 uA,DC");

    // An unreadable time empties the stamp alone; the row and its number stay, so no sample goes
    // missing from the file.
    QTest::newRow("damaged time") << record("12:3x:56", "1.0 V", "DC", 1)
                                  << QByteArray("1,,1,V,1.0 V,DC\r\n");
    // Midnight as the first time does not step the date, since there is no earlier time to compare
    // it with.
    QTest::newRow("number counts from one")
        << record("00:00:00", "1 V", "DC", 1) << QByteArray("1,2026-03-14 00:00:00,1,V,1 V,DC\r\n");
}

void TestCsvExport::rows() {
    QFETCH(SampleRecord, sample);
    QFETCH(QByteArray, row);
    QCOMPARE(rowOf(sample), row);
    // The export's own way, from the stored bytes.
    const SampleRecord::Bytes stored = sample.encode();
    // Starts from a fresh CsvRows, as rowOf does, so both ways begin on the same date and must
    // give the same bytes.
    CsvRows rows(RunDate);
    QByteArray out;
    rows.appendStored(0, stored.data(), 1, out);
    QCOMPARE(out, row);
}

// Spreadsheets may take a cell that starts with an equals sign, plus, minus, at sign, tab or
// carriage return for a formula. A leading apostrophe makes it text, and cells that are plain
// numbers are left without one.
void TestCsvExport::formulasStayText_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QByteArray>("cells"); // value, unit, reading, function
    const auto add = [](const char* name, const QString& reading, const QString& function,
                        const QByteArray& cells) {
        QTest::newRow(name) << reading << function << cells;
    };
    add("command", "1 V", "=cmd|' /C calc'!A0", "1,V,1 V,'=cmd|' /C calc'!A0");
    add("at sign", "1 V", "@SUM(1+1)", "1,V,1 V,'@SUM(1+1)");
    add("plus", "1 V", "+A1", "1,V,1 V,'+A1");
    add("minus", "1 V", "-A1", "1,V,1 V,'-A1");
    // A minus alone is no number, so the exception for numbers does not cover it.
    add("lone minus", "1 V", "-", "1,V,1 V,'-");
    add("tab", "1 V", "\t=A1", "1,V,1 V,'\t=A1");
    // The apostrophe goes in first and the quotes go around the result, so it is still the first
    // character once the CSV reader has removed the quotes.
    add("carriage return, quoted", "1 V", "\r=A1", "1,V,1 V,\"'\r=A1\"");
    add("comma, quoted behind the apostrophe", "1 V", "=A1,B1", "1,V,1 V,\"'=A1,B1\"");
    add("quote doubled behind the apostrophe", "1 V", "=\"x\"", "1,V,1 V,\"'=\"\"x\"\"\"");
    add("formula as the value", "=1+1 V", "DC", ",V,'=1+1 V,DC");
    add("formula as the unit", "5 @X", "DC", "5,'@X,5 @X,DC");
    // The m is taken as a prefix and removed, which brings the equals sign to the front. The cell
    // therefore has to be tested after the prefix is gone: m=X itself would look harmless.
    add("prefixed unit", "5 m=X", "DC", "5,'=X,5 m=X,DC");
    add("signed reading", "+5 V", "DC", "5,V,'+5 V,DC");
    // The first character decides; an equals sign further in changes nothing.
    add("equals inside", "1 V", "A=1", "1,V,1 V,A=1");
    // A plain number opens no formula.
    add("negative number", "-5 ", "-1.5e3", "-5,,-5,-1.5e3");
    // The value cell is printed from the number and loses its plus, while the reading and function
    // cells keep the text as it was.
    add("signed number", "+5 ", "+7", "5,,+5,+7");
}

void TestCsvExport::formulasStayText() {
    QFETCH(QString, reading);
    QFETCH(QString, function);
    QFETCH(QByteArray, cells);
    double value = 0;
    // Takes the number in front of the first blank, so "5 @X" stores 5. For "=1+1" the stored
    // value does not show, as the row expects an empty value cell.
    parseReal(reading.section(' ', 0, 0), value);
    QCOMPARE(rowOf(record("12:34:56", reading, function, value)),
             "1,2026-03-14 12:34:56," + cells + "\r\n");
}

// Records hold a time but no date, so the date has to follow from the order of the times: a large
// step back means that midnight has passed.
void TestCsvExport::datesStepAtMidnight_data() {
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QStringList>("stamps");
    QTest::newRow("same day") << QStringList{"10:00:00", "10:00:01", "23:59:59"}
                              << QStringList{"2026-03-14 10:00:00", "2026-03-14 10:00:01",
                                             "2026-03-14 23:59:59"};
    QTest::newRow("midnight") << QStringList{"23:59:59", "00:00:00", "00:00:01"}
                              << QStringList{"2026-03-14 23:59:59", "2026-03-15 00:00:00",
                                             "2026-03-15 00:00:01"};
    // From 22:00 to 01:00 steps to the 15th, 20:00 stays there, and from 20:00 to 08:00 steps to
    // the 16th. Twelve hours back counts as a midnight, whereas the 59 minutes and 59 seconds of
    // the next row do not.
    QTest::newRow("two midnights, paused in between")
        << QStringList{"22:00:00", "01:00:00", "20:00:00", "08:00:00"}
        << QStringList{"2026-03-14 22:00:00", "2026-03-15 01:00:00", "2026-03-15 20:00:00",
                       "2026-03-16 08:00:00"};
    // Daylight saving time ends: the clock goes back an hour, the day stays.
    QTest::newRow("clock put back an hour")
        << QStringList{"02:59:59", "02:00:00", "02:30:00"}
        << QStringList{"2026-03-14 02:59:59", "2026-03-14 02:00:00", "2026-03-14 02:30:00"};
    // The damaged time gets an empty stamp and is passed over in the comparison: 00:00:01 is
    // measured against 23:59:58 and still steps the date.
    QTest::newRow("damaged time in between")
        << QStringList{"23:59:58", "garbage", "00:00:01"}
        << QStringList{"2026-03-14 23:59:58", "", "2026-03-15 00:00:01"};
}

void TestCsvExport::datesStepAtMidnight() {
    QFETCH(QStringList, times);
    QFETCH(QStringList, stamps);
    // One CsvRows serves all times of the row, because the date is carried from one call to the
    // next.
    CsvRows rows(RunDate);
    QStringList got;
    for (int i = 0; i < times.size(); ++i) {
        QByteArray out;
        rows.append(i, record(times[i], "1 V", "DC", 1), out);
        // The stamp is the second cell, and the number before it holds no comma, so a plain split
        // finds it.
        got << QString::fromLatin1(out.split(',').at(1));
    }
    QCOMPARE(got, stamps);
}

// The run's date is worked out from today, the clock and the first sample's time. A first time
// later than the clock cannot be today's, so the run began the day before.
void TestCsvExport::runStartDate_data() {
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("firstTime");
    QTest::addColumn<QDate>("date");
    // The clock is 300 ms past the sample's whole second, so the sample is not in the future and
    // the date stays.
    QTest::newRow("sample just taken") << QTime(12, 0, 0, 300) << "12:00:00" << RunDate;
    // 23:59:59 is later than 00:00:00.002, which gives the 13th.
    QTest::newRow("taken before midnight, stored after")
        << QTime(0, 0, 0, 2) << "23:59:59" << RunDate.addDays(-1);
    QTest::newRow("replayed file that began later in the day")
        << QTime(9, 0) << "22:15:00" << RunDate.addDays(-1);
    QTest::newRow("replayed file that began earlier") << QTime(9, 0) << "08:15:00" << RunDate;
    // With no time to compare, today's date is used.
    QTest::newRow("unreadable first time") << QTime(9, 0) << "" << RunDate;
}

void TestCsvExport::runStartDate() {
    QFETCH(QTime, now);
    QFETCH(QString, firstTime);
    QFETCH(QDate, date);
    // The leading colons pick the free function; inside the class the plain name means this test
    // slot.
    QCOMPARE(::runStartDate(RunDate, now, firstTime), date);
}

void TestCsvExport::writesEveryStoredSampleInBlocks() {
    QTemporaryDir dir;
    SampleStore store;
    store.create(dir.filePath("DATA.TMP"));
    // Two full blocks of 4096 and a part block of 10 make 8202 samples, so both block borders and
    // the short end are covered.
    const int count = CsvExport::BlockRecords * 2 + 10;
    for (int i = 0; i < count; ++i)
        store.write(i, record("23:59:59", QStringLiteral("%1 mV").arg(i), "DC", i / 1000.0));
    const QString path = dir.filePath("run.csv");

    ProgressLog log;
    FakeProgress progress(log);
    // One sample more than the store holds: what the store has is exported.
    QCOMPARE(CsvExport(store, count + 1, RunDate).write(path, progress),
             CsvExport::Result::Written);

    const QList<QByteArray> lines = fileBytes(path).split('\n');
    QCOMPARE(lines.size(), count + 2); // header, the rows, and nothing after the last CR LF
    QCOMPARE(lines.first(), Bom + "Number,Date and time,Value,Unit,Reading,Function\r");
    QCOMPARE(lines.at(1), QByteArray("1,2026-03-14 23:59:59,0,V,0 mV,DC\r"));
    // Index 8201 is number 8202, and 8201 mV is 8.201 V. The time is the same in all records, and
    // equal times must not step the date, not even across a block border.
    QCOMPARE(lines.at(count), QByteArray("8202,2026-03-14 23:59:59,8.201,V,8201 mV,DC\r"));
    QCOMPARE(lines.last(), QByteArray());
    // The bar's total is the count asked for, 8203, not the 8202 found in the store.
    QCOMPARE(log.total, qint64(count + 1));
    // Progress is told after the two full blocks; the last 10 rows bring no further call.
    QCOMPARE(log.advances, (QList<qint64>{4096, 8192}));
    QVERIFY(log.finished);
}

void TestCsvExport::cancelLeavesNothingUnderTheName() {
    QTemporaryDir dir;
    SampleStore store;
    store.create(dir.filePath("DATA.TMP"));
    for (int i = 0; i < CsvExport::BlockRecords * 3; ++i)
        store.write(i, record("12:00:00", "1 V", "DC", 1));
    const QString path = dir.filePath("old.csv");
    // An earlier export under the same name shows whether a cancelled one touches it before it is
    // complete.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier export\r\n");
    old.close();

    ProgressLog log;
    // Cancels at the second of three blocks, when rows have already been produced.
    log.cancelAt = 2;
    FakeProgress progress(log);
    QCOMPARE(CsvExport(store, CsvExport::BlockRecords * 3, RunDate).write(path, progress),
             CsvExport::Result::Cancelled);
    QCOMPARE(log.advances.size(), 2);
    QVERIFY(log.finished);
    QCOMPARE(fileBytes(path), QByteArray("earlier export\r\n"));
    // Hidden files are listed too, so a temporary file left behind would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"DATA.TMP", "old.csv"}));
}

void TestCsvExport::writeFailureNamesTheFileAndLeavesNoHalfFile() {
    QTemporaryDir dir;
    SampleStore store;
    store.create(dir.filePath("DATA.TMP"));
    for (int i = 0; i < CsvExport::BlockRecords * 2; ++i)
        store.write(i, record("12:00:00", "1.234 V", "DC", 1.234));
    const QString path = dir.filePath("full.csv");

    ProgressLog log;
    FakeProgress progress(log);
    QString message;
    {
        // A row takes at least 42 bytes, so the 4096 rows of one block need more than 170000 and
        // run into the limit.
        const FileSizeLimit fullDisk(20000); // as a disk that fills up in the first block
        try {
            CsvExport(store, CsvExport::BlockRecords * 2, RunDate).write(path, progress);
        } catch (const InOutError& e) {
            message = e.message();
        }
    }
    // The system's own reason, not "Unknown error".
    QCOMPARE(message, "Cannot export to " + path + ": File too large");
    // The bar has to be finished on the way out of a failed write as well, or it would stay open.
    QVERIFY(log.finished);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"DATA.TMP"});
}

void TestCsvExport::smallExportOnAFullDiskKeepsTheOldFile_data() {
    QTest::addColumn<FileCalls::Call>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the write") << FileCalls::Call::Write << ENOSPC << "No space left on device";
    QTest::newRow("the sync") << FileCalls::Call::Sync << ENOSPC << "No space left on device";
    // For the old file to survive this row, the rename has to come after the close: a rename done
    // earlier would already have replaced it.
    QTest::newRow("the close") << FileCalls::Call::Close << EDQUOT << "Disk quota exceeded";
    QTest::newRow("the rename") << FileCalls::Call::Rename << EIO << "Input/output error";
}

// A few hundred samples fit any write buffer: the full disk shows only at the end, and still the
// old export stays and the reason is the system's.
void TestCsvExport::smallExportOnAFullDiskKeepsTheOldFile() {
    QFETCH(FileCalls::Call, call);
    QFETCH(int, error);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    SampleStore store;
    store.create(dir.filePath("DATA.TMP"));
    for (int i = 0; i < 300; ++i)
        store.write(i, record("12:00:00", "1.234 V", "DC", 1.234));
    const QString path = dir.filePath("run.csv");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier export\r\n");
    old.close();

    FaultyFileCalls calls;
    calls.fail(call, 1, error, 1, "run.csv");
    ProgressLog log;
    FakeProgress progress(log);
    try {
        CsvExport(store, 300, RunDate).write(path, progress);
        QFAIL("written");
    } catch (const InOutError& e) {
        QCOMPARE(e.message(), "Cannot export to " + path + ": " + reason);
    }
    // The failing call is made once on the file and not tried again.
    QCOMPARE(calls.uses(call, "run.csv"), 1);
    QCOMPARE(fileBytes(path), QByteArray("earlier export\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"DATA.TMP", "run.csv"}));
}

void TestCsvExport::linkTheUserNamedIsFollowed() {
    QTemporaryDir dir;
    SampleStore store;
    store.create(dir.filePath("DATA.TMP"));
    store.write(0, record("12:00:00", "1.234 V", "DC", 1.234));
    QVERIFY(QDir(dir.path()).mkdir("exports"));
    const QString real = dir.filePath("exports/run.csv");
    // The link is made before its target exists, so the export has to create the file the link
    // points to.
    QVERIFY(QFile::link(real, dir.filePath("run.csv")));
    ProgressLog log;
    FakeProgress progress(log);
    QCOMPARE(CsvExport(store, 1, RunDate).write(dir.filePath("run.csv"), progress),
             CsvExport::Result::Written);
    // Renaming a finished file onto the link's own name would replace the link, so the target has
    // to be found first.
    QVERIFY(QFileInfo(dir.filePath("run.csv")).isSymLink());
    QVERIFY(fileBytes(real).endsWith("1,2026-03-14 12:00:00,1.234,V,1.234 V,DC\r\n"));
}

void TestCsvExport::missingFolderIsReported() {
    QTemporaryDir dir;
    SampleStore store;
    store.create(dir.filePath("DATA.TMP"));
    const QString path = dir.filePath("no/such/folder/run.csv");
    ProgressLog log;
    FakeProgress progress(log);
    // With a count of 0 there is nothing to read, so the error has to come from opening the
    // output.
    QVERIFY_THROWS_EXCEPTION(InOutError, CsvExport(store, 0, RunDate).write(path, progress));
    QVERIFY(!QFile::exists(path));
}

// The bar lets events through; one of them may end the program, which closes the store.
void TestCsvExport::storeClosedMeanwhileIsAFailure() {
    QTemporaryDir dir;
    SampleStore store;
    store.create(dir.filePath("DATA.TMP"));
    for (int i = 0; i < CsvExport::BlockRecords * 2; ++i)
        store.write(i, record("12:00:00", "1 V", "DC", 1));
    struct ClosingProgress : Progress {
        SampleStore& store;
        explicit ClosingProgress(SampleStore& s) : store(s) {}
        void start(const QString&, qint64) override {}
        bool advance(qint64) override {
            // Closes the store after the first block and returns true, so the export is not
            // cancelled and goes on to a block it can no longer read.
            store.close();
            return true;
        }
        void finish() override {}
    } progress(store);
    const QString path = dir.filePath("run.csv");
    // A store with fewer samples than asked for still counts as written, but a closed one must not
    // pass for a short one: that would leave a cut-off file reported as complete.
    QVERIFY_THROWS_EXCEPTION(
        InOutError, CsvExport(store, CsvExport::BlockRecords * 2, RunDate).write(path, progress));
    // Closing the store removes DATA.TMP, so an empty folder means that the export left nothing
    // either.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TORVIK_TEST_MAIN(TestCsvExport)
#include "test_csvexport.moc"
