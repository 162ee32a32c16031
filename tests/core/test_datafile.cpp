/*
 * Checks the file that readings are recorded to, one text line for each measurement. The tests
 * take a DataFile through create, writeLine, sync and flushAndClose in a temporary folder and read
 * the file back through a second handle. Expected bytes mostly come from formatDataFileLine, whose
 * own output is pinned by literal rows. Failures arrive as InOutError, and the tests then check
 * the message, whether the file is still open and which lines are left in it.
 */
#include "core/DataFile.h"

#include "core/SampleStore.h"

#include "fakes/FaultyFileCalls.h"
#include "platform/Exception.h"
#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// QFile::link makes a shortcut on Windows, a file that no file call follows.
#ifdef Q_OS_WIN
constexpr bool SymbolicLinks = false;
#else
constexpr bool SymbolicLinks = true;
#endif
const char* const NoSymbolicLinks = "symbolic links are POSIX's: QFile::link makes a shortcut here";

// The arguments stand in the order of the line: time, function, value, unit.
Measurement reading(QString time, QString function, QString value, QString unit) {
    Measurement m;
    m.TimeText = std::move(time);
    m.FunctionCode = std::move(function);
    m.ValueText = std::move(value);
    m.UnitText = std::move(unit);
    return m;
}

// Opens the file anew, so it sees what has reached the system and nothing that a DataFile might
// still hold back. A missing file reads as empty.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDataFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formatsLines_data();
    void formatsLines();
    void linesReachTheSystemAsTheyAreWritten();
    void writtenLinesAreForcedToDiskSoon();
    void createOverwritesAndClosesThePreviousFile();
    void creationFailures_data();
    void creationFailures();
    void anExistingFile_data();
    void anExistingFile();
    void appendingFileAcceptsANewOne();
    void sampleStoreCannotBeNamed();
    void fullDiskRaisesTheSystemMessage();
    void partlyWrittenLineIsTakenBack();
    void failedSyncOrCloseIsReported_data();
    void failedSyncOrCloseIsReported();
    void aLinkTheUserNamedIsFollowed();
    void closedFileIsNotWritten();

private:
    // Qt Test calls init and cleanup around each data row too, so names such as run.dat can be
    // used again without meeting an older file.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestDataFile::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestDataFile::cleanup() {
    // Deletes the folder with its files; the DataFile objects are local to the tests and are gone
    // by then.
    dir_.reset();
}

void TestDataFile::formatsLines_data() {
    QTest::addColumn<Measurement>("m");
    QTest::addColumn<QByteArray>("line");

    // The function is right-aligned in five columns with three blanks on either side: DC gets 3 +
    // 3 blanks in front, TEMP 3 + 1.
    QTest::newRow("DC") << reading("12:34:56", "DC", "1.234", "V")
                        << QByteArray("12:34:56      DC   1.234 V\r\n");
    // The fourth blank before 77.0 belongs to the value. The backquote is written as it is, where
    // the CSV export puts a degree sign.
    QTest::newRow("Fahrenheit keeps its leading blank")
        << reading("12:34:56", "TEMP", " 77.0", FahrenheitUnitText)
        << QByteArray("12:34:56    TEMP    77.0 `F\r\n");
    QTest::newRow("Celsius") << reading("01:02:03", "TEMP", "25.0", CelsiusUnitText)
                             << QByteArray("01:02:03    TEMP   25.0 `C\r\n");
    QTest::newRow("overload unchanged")
        << reading("12:34:56", "AC", "OL", "mV") << QByteArray("12:34:56      AC   OL mV\r\n");
    QTest::newRow("five characters fill the field")
        << reading("12:34:56", "ABCDE", "5", "V") << QByteArray("12:34:56   ABCDE   5 V\r\n");
    // Five is the least width, not a limit: a longer function is written whole and pushes the
    // value to the right.
    QTest::newRow("longer keyword moves the rest")
        << reading("12:34:56", "ABCDEFG", "5", "V") << QByteArray("12:34:56   ABCDEFG   5 V\r\n");
    // Empty texts keep their separators: 3 + 5 + 3 + 1 makes 12 blanks before the unit.
    QTest::newRow("empty fields") << reading("12:34:56", "", "", "OL")
                                  << QByteArray("12:34:56            OL\r\n");
    QTest::newRow("unit with blanks") << reading("12:34:56", "XYZ", "5", "k Ohm x")
                                      << QByteArray("12:34:56     XYZ   5 k Ohm x\r\n");
    // A line break inside a text becomes a blank, so one measurement stays one line for whoever
    // reads the file back.
    QTest::newRow("line breaks inside a text") << reading("12:34:56", "DC", "1.2\n34", "V\r")
                                               << QByteArray("12:34:56      DC   1.2 34 V \r\n");
}

void TestDataFile::formatsLines() {
    QFETCH(Measurement, m);
    QFETCH(QByteArray, line);
    QCOMPARE(formatDataFileLine(m.TimeText, m.FunctionCode, m.ValueText, m.UnitText), line);

    // The same measurement goes through a file as well, to show that writing adds and changes
    // nothing.
    DataFile file;
    const QString path = dir_->filePath("line.dat");
    file.create(path);
    file.writeLine(m);
    file.flushAndClose();
    QCOMPARE(fileBytes(path), line);
}

void TestDataFile::linesReachTheSystemAsTheyAreWritten() {
    DataFile file;
    const QString path = dir_->filePath("live.dat");
    file.create(path);
    QVERIFY(file.isOpen());
    QCOMPARE(file.path(), path);
    QVERIFY(!file.hasUnsyncedLines());

    const Measurement m = reading("12:34:56", "DC", "1.234", "V");
    file.writeLine(m);
    // Another reader sees the line before any flush: a killed program would have kept it.
    QCOMPARE(fileBytes(path), formatDataFileLine("12:34:56", "DC", "1.234", "V"));
    // Visible to other readers is not yet forced to disk: the line could outlive the program but
    // not a power failure, and this flag stays set until a sync.
    QVERIFY(file.hasUnsyncedLines());
    file.writeLine(m);
    QCOMPARE(fileBytes(path).count("\r\n"), 2);
    file.sync();
    QVERIFY(!file.hasUnsyncedLines());
}

void TestDataFile::writtenLinesAreForcedToDiskSoon() {
    // With a delay of 0 the sync is due at once, but it needs the event loop. The flag is
    // therefore still set right after writeLine and clears while QTRY_VERIFY lets events run.
    DataFile file(std::chrono::milliseconds(0));
    file.create(dir_->filePath("sync.dat"));
    file.writeLine(reading("12:34:56", "DC", "1.234", "V"));
    QVERIFY(file.hasUnsyncedLines());
    QTRY_VERIFY(!file.hasUnsyncedLines());
}

void TestDataFile::createOverwritesAndClosesThePreviousFile() {
    const QString first = dir_->filePath("first.dat");
    const QString second = dir_->filePath("second.dat");
    // Gives the second file old contents, so that an overwrite can be told from a newly made file.
    QFile existing(second);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old contents that must go\r\n");
    existing.close();

    DataFile file;
    file.create(first);
    file.writeLine(reading("12:00:00", "DC", "1", "V"));
    // Creating the next file ends the previous one, and the line written to that has to be
    // complete.
    file.create(second);
    QCOMPARE(file.path(), second);
    QCOMPARE(fileBytes(first), formatDataFileLine("12:00:00", "DC", "1", "V"));
    // The old contents go at creation, before the first line is written.
    QCOMPARE(fileBytes(second), QByteArray());
    file.writeLine(reading("12:00:01", "DC", "2", "V"));
    QCOMPARE(fileBytes(second), formatDataFileLine("12:00:01", "DC", "2", "V"));
}

void TestDataFile::creationFailures_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    // The messages are the system's own texts, and /proc ties the rows to Linux.
    QTest::newRow("missing directory")
        << QStringLiteral("/nonexistent-torvik-dir/x.dat") << "No such file or directory";
    QTest::newRow("a directory") << QStringLiteral("/tmp") << "Is a directory";
    QTest::newRow("a file system that takes no files")
        << QStringLiteral("/proc/x.dat") << "No such file or directory";
}

void TestDataFile::creationFailures() {
    QFETCH(QString, path);
    QFETCH(QString, message);
    DataFile file;
    try {
        file.create(path);
        QFAIL("created");
    } catch (const InOutError& e) {
        QCOMPARE(e.message(), message);
    }
    // A failed create must not leave the object looking open, or later readings would be written
    // to nowhere.
    QVERIFY(!file.isOpen());
}

// Covers the three ways to treat a name that is already taken, each with the file's bytes
// afterwards. A refusal must leave them as they were.
void TestDataFile::anExistingFile_data() {
    QTest::addColumn<int>("existing"); // DataFile::Existing
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("linked");      // the name is a link to the file
    QTest::addColumn<QByteArray>("after"); // of the file, "" after a refusal: untouched
    QTest::addColumn<QString>("refusal");

    const QByteArray old = formatDataFileLine("11:00:00", "DC", "9", "V");
    const QByteArray line = formatDataFileLine("12:00:00", "DC", "1", "V");
    const int overwrite = int(DataFile::Existing::Overwrite);
    const int refuse = int(DataFile::Existing::Refuse);
    const int append = int(DataFile::Existing::Append);
    QTest::newRow("refused") << refuse << old << false << old << "exists already";
    QTest::newRow("refused through a link") << refuse << old << true << old << "exists already";
    QTest::newRow("appended to") << append << old << false << old + line << "";
    // A last line without its CR LF gets one first; otherwise the new line would run on from "DC
    // 9".
    QTest::newRow("an unfinished last line stays its own")
        << append << QByteArray("11:00:00      DC   9") << false
        << QByteArray("11:00:00      DC   9\r\n") + line << "";
    // An empty file has no unfinished line, so no CR LF is put in front.
    QTest::newRow("an empty file appended to") << append << QByteArray() << false << line << "";
    // Appending turns links down, whereas a plain create follows them, as
    // aLinkTheUserNamedIsFollowed shows.
    QTest::newRow("no appending through a link")
        << append << old << true << old << "is a symbolic link";
    QTest::newRow("overwritten") << overwrite << old << false << line << "";
}

void TestDataFile::anExistingFile() {
    QFETCH(int, existing);
    QFETCH(QByteArray, before);
    QFETCH(bool, linked);
    QFETCH(QByteArray, after);
    QFETCH(QString, refusal);
    const QString target = dir_->filePath("run.dat");
    {
        // The inner block closes the file, which writes out its buffer before the DataFile opens
        // the same name.
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    QString name = target;
    if (linked) {
        if (!SymbolicLinks)
            QSKIP(NoSymbolicLinks);
        name = dir_->filePath("planted.dat");
        QVERIFY(QFile::link(target, name));
    }
    DataFile file;
    try {
        file.create(name, DataFile::Existing(existing));
        // Reached when create went through, which is right just for rows that expect no refusal.
        QVERIFY2(refusal.isEmpty(), "not refused");
        file.writeLine(reading("12:00:00", "DC", "1", "V"));
        file.flushAndClose();
    } catch (const InOutError& e) {
        // The end of the message is compared, so text in front of the reason does not matter.
        QVERIFY2(!refusal.isEmpty() && e.message().endsWith(refusal), qPrintable(e.message()));
        QVERIFY(!file.isOpen());
    }
    // Looks at the target and not at the link, so a write that went through the link would be
    // noticed.
    QCOMPARE(fileBytes(target), after);
}

void TestDataFile::appendingFileAcceptsANewOne() {
    const QString path = dir_->filePath("new.dat");
    DataFile file;
    // Append does not need the file to exist: a new name is simply created.
    file.create(path, DataFile::Existing::Append);
    file.writeLine(reading("12:00:00", "DC", "1", "V"));
    QCOMPARE(fileBytes(path), formatDataFileLine("12:00:00", "DC", "1", "V"));
}

void TestDataFile::sampleStoreCannotBeNamed() {
    const QString path = dir_->filePath(SampleStore::FileName);
    SampleStore store;
    store.create(path);
    SampleRecord record;
    record.TimeText = QStringLiteral("12:00:00");
    store.write(0, record);

    // Naming the store's own file would wipe its records now and delete the data at exit.
    DataFile file;
    QVERIFY_THROWS_EXCEPTION(InOutError, file.create(path));
    QVERIFY(!file.isOpen());
    // The refusal has to come before the file is emptied: truncating on opening and looking
    // afterwards would already have lost the record.
    QCOMPARE(store.recordCount(), 1);
    QCOMPARE(store.read(0).value(), record);

    // Once recorded to, a file is held the same way against a second recorder.
    const QString dat = dir_->filePath("run.dat");
    // The object that was just refused can be used again for another name.
    file.create(dat);
    file.writeLine(reading("12:00:00", "DC", "1", "V"));
    DataFile second;
    // The first recorder still has the file open, so the second is turned away and the line
    // already written stays.
    QVERIFY_THROWS_EXCEPTION(InOutError, second.create(dat));
    QCOMPARE(fileBytes(dat), formatDataFileLine("12:00:00", "DC", "1", "V"));
}

void TestDataFile::fullDiskRaisesTheSystemMessage() {
    DataFile file;
    // This Linux device can be opened like a file, but writing to it fails with "No space left on
    // device".
    file.create(QStringLiteral("/dev/full"));
    try {
        file.writeLine(reading("12:34:56", "DC", "1.234", "V"));
        QFAIL("written");
    } catch (const InOutError& e) {
        QCOMPARE(e.message(), QStringLiteral("No space left on device"));
    }
    // Still open: the next reading tries again, and the file can be closed.
    QVERIFY(file.isOpen());
    // The second line is really tried and reported again, not dropped in silence after the first
    // failure.
    QVERIFY_THROWS_EXCEPTION(InOutError, file.writeLine(reading("12:34:57", "DC", "1", "V")));
    // Must not throw: writeLine has already reported the lost lines, and none of them is waiting
    // to be written.
    file.flushAndClose();
    QVERIFY(!file.isOpen());
}

void TestDataFile::partlyWrittenLineIsTakenBack() {
    DataFile file;
    const QString path = dir_->filePath("full.dat");
    file.create(path);
    file.writeLine(reading("12:00:00", "DC", "1", "V"));
    file.writeLine(reading("12:00:01", "DC", "2", "V"));
    const QByteArray before = fileBytes(path);
    {
        // Leaves room for 10 bytes of a 24-byte line, so the system takes the start of it and
        // refuses the rest.
        FileSizeLimit limit(before.size() + 10);
        try {
            file.writeLine(reading("12:00:02", "DC", "3", "V"));
            QFAIL("written");
        } catch (const InOutError& e) {
            QCOMPARE(e.message(), QStringLiteral("File too large"));
        }
    }
    // The 10 bytes have to be cut off again, or the file would end in a torn line that the next
    // one runs into.
    QCOMPARE(fileBytes(path), before);

    // The limit ended with the block above, so this line goes in directly behind the second one.
    file.writeLine(reading("12:00:03", "DC", "4", "V"));
    file.flushAndClose();
    QCOMPARE(fileBytes(path), before + formatDataFileLine("12:00:03", "DC", "4", "V"));
}

void TestDataFile::failedSyncOrCloseIsReported_data() {
    QTest::addColumn<FileCalls::Call>("call");
    QTest::addColumn<bool>("byTheTimer");
    QTest::newRow("the sync at the end") << FileCalls::Call::Sync << false;
    QTest::newRow("the close") << FileCalls::Call::Close << false;
    QTest::newRow("a sync of the timer, told at the end") << FileCalls::Call::Sync << true;
}

// The lines may be lost: the end of a recording says so, and the file is closed all the same.
void TestDataFile::failedSyncOrCloseIsReported() {
    QFETCH(FileCalls::Call, call);
    QFETCH(bool, byTheTimer);
    FaultyFileCalls calls;
    // Names the file, so that calls on other files are not made to fail.
    calls.fail(call, 1, EIO, 1, "run.dat");
    DataFile file(std::chrono::milliseconds(0));
    file.create(dir_->filePath("run.dat"));
    file.writeLine(reading("12:00:00", "DC", "1", "V"));
    // Lets the event loop run until the timer's sync has failed. No caller is there to receive
    // that error, so it must be kept for flushAndClose. In the other rows no events run before the
    // end, and the timer cannot come first.
    if (byTheTimer)
        QTRY_COMPARE(calls.uses(FileCalls::Call::Sync, "run.dat"), 1);
    try {
        file.flushAndClose();
        QFAIL("no error");
    } catch (const InOutError& e) {
        QCOMPARE(e.message(), QString("Input/output error"));
    }
    QVERIFY(!file.isOpen());
    // The close is tried once even when it fails. Linux frees the descriptor in that case too, and
    // a second close could hit a file opened since.
    QCOMPARE(calls.uses(FileCalls::Call::Close, "run.dat"), 1);
    // The error is told once; a further call on the closed file does nothing and does not throw.
    file.flushAndClose(); // nothing left to tell
}

void TestDataFile::aLinkTheUserNamedIsFollowed() {
    if (!SymbolicLinks)
        QSKIP(NoSymbolicLinks);
    const QString real = dir_->filePath("real.dat");
    const QString link = dir_->filePath("chosen.dat");
    // The target does not exist yet, so create has to make it through the link and leave the link
    // in place.
    QVERIFY(QFile::link(real, link));
    DataFile file;
    file.create(link);
    file.writeLine(reading("12:00:00", "DC", "1", "V"));
    file.flushAndClose();
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(fileBytes(real), formatDataFileLine("12:00:00", "DC", "1", "V"));
}

void TestDataFile::closedFileIsNotWritten() {
    DataFile file;
    QVERIFY(!file.isOpen());
    // Without an open file, writing, closing and syncing do nothing and raise no error, so callers
    // need not ask isOpen first.
    file.writeLine(reading("12:00:00", "DC", "1", "V"));
    file.flushAndClose();
    file.sync();

    const QString path = dir_->filePath("closed.dat");
    file.create(path);
    file.flushAndClose();
    // The same holds after a close: the line is dropped and the file stays empty instead of being
    // opened again.
    file.writeLine(reading("12:00:00", "DC", "1", "V"));
    QCOMPARE(fileBytes(path), QByteArray());
}

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
TORVIK_TEST_MAIN(TestDataFile)
#include "test_datafile.moc"
