/*
 * Tests the percentage shown by Gauge and the copying done by copyFile, on real files in a
 * temporary folder that init renews for each test. RecordingProgress receives the reports of a
 * copy and passes them on to a real Gauge, so positions and displayed texts can both be compared.
 * Faults come from FaultyFileSystem, handed to copyFile in place of the disk, or from
 * FaultyFileCalls, set up beside it. After a failed copy the tests look at the result and also at
 * what is left in the folder.
 */
#include "installer/FileCopy.h"
#include "installer/Gauge.h"

#include "fakes/FaultyFileCalls.h"
#include "support/TestMain.h"
#include "tests/installer/FaultyFileSystem.h"

#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// What the gauge would have been told, and what it shows after each report.
class RecordingProgress : public CopyProgress {
public:
    // One entry for each report, in step with texts: texts[i] is what the gauge showed after
    // positions[i].
    QList<qint64> positions;
    QStringList texts;
    // Starts at -1 so that a copy that never reports a size differs from one that reports 0.
    qint64 maximum = -1;

    // Has to come before the positions, since the gauge ignores a position beyond its maximum.
    void setMaximum(qint64 size) override {
        maximum = size;
        gauge.setMaxValue(size);
    }
    void setPosition(qint64 copied) override {
        positions.append(copied);
        gauge.setProgress(copied);
        texts.append(gauge.text());
    }

    Gauge gauge;
};

// Test data in which blocks differ. i * 7 alone repeats every 256 bytes, so all blocks of 4096
// would be equal and a swapped or repeated one would go unnoticed. i / 251 shifts them: byte 0 is
// 0, byte 4096 is 16.
QByteArray pattern(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives a marker text when the file cannot be opened, so a missing copy is not mistaken for a copy
// of an empty file.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Uses lstat, so a symbolic link reports its own mode and not its target's. The mask leaves out
// the file type; -1 means the path could not be examined.
int modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

} // namespace

class TestFileCopy : public QObject {
    Q_OBJECT
private slots:
    void init();

    void gaugePercent_data();
    void gaugePercent();
    void gaugeIgnoresPositionsOutOfRange();

    void copiesInBlocks_data();
    void copiesInBlocks();
    void overwritesALongerFile();
    void keepsTheProgramExecutable();
    void aReadOnlySourceInstallsAgain();
    void failures_data();
    void failures();
    void shortWriteFails();
    void namedPipeIsCopiedToItsEnd();
    void sourceEndingBeforeItsSizeFails();
    void lostWriteKeepsTheInstalledFile_data();
    void lostWriteKeepsTheInstalledFile();
    void plantedLinkIsReplacedNotFollowed();
    void leavesAFileThatIsItsOwnSource_data();
    void leavesAFileThatIsItsOwnSource();

private:
    // Assigning a new folder in init deletes the one of the previous test or data row, with all
    // its files.
    std::unique_ptr<QTemporaryDir> dir_;
    QString path(const QString& name) const { return dir_->filePath(name); }
};

void TestFileCopy::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestFileCopy::gaugePercent_data() {
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<QString>("text");
    // A maximum of 0 must give 0% and not a division by zero.
    QTest::newRow("empty file") << qint64(0) << qint64(0) << "0%";
    QTest::newRow("first block of 10000") << qint64(4096) << qint64(10000) << "40%";
    // 8192 of 10000 is 81.92 percent, shown as 81%.
    QTest::newRow("second block truncated, not rounded") << qint64(8192) << qint64(10000) << "81%";
    QTest::newRow("done") << qint64(10000) << qint64(10000) << "100%";
    // Rounding would show 100% here, before the copy is complete.
    QTest::newRow("one byte short of done") << qint64(9999) << qint64(10000) << "99%";
    // Both numbers are beyond the range of a signed 32-bit integer.
    QTest::newRow("file of several gigabytes")
        << qint64(3'000'000'000) << qint64(6'000'000'000) << "50%";
    // 200'000'000'000'000'000 * 100 is 2 * 10^19, while a qint64 ends near 9.2 * 10^18, so
    // multiplying first would overflow.
    QTest::newRow("position * 100 beyond 64 bits")
        << qint64(200'000'000'000'000'000) << qint64(400'000'000'000'000'000) << "50%";
}

void TestFileCopy::gaugePercent() {
    QFETCH(qint64, position);
    QFETCH(qint64, maximum);
    QFETCH(QString, text);
    QCOMPARE(gaugeText(position, maximum), text);
}

void TestFileCopy::gaugeIgnoresPositionsOutOfRange() {
    Gauge gauge;
    gauge.setMaxValue(1000);
    gauge.setProgress(500);
    // A position past the maximum is dropped, not clamped: clamping would move the gauge to 1000
    // and show 100%.
    gauge.setProgress(1001);
    QCOMPARE(gauge.progress(), qint64(500));
    gauge.setProgress(-1);
    QCOMPARE(gauge.progress(), qint64(500));
    QCOMPARE(gauge.text(), QString("50%"));
    // The position is still 500 from before, yet a maximum of 0 has to show 0%.
    gauge.setMaxValue(0);
    QCOMPARE(gauge.text(), QString("0%"));
}

// Each list starts with the report of 0 made before any data, followed by one report for each
// block. An empty file therefore has exactly one report, and its gauge stays at 0%.
void TestFileCopy::copiesInBlocks_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<qint64>>("positions");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("empty file") << 0 << QList<qint64>{0} << QStringList{"0%"};
    QTest::newRow("10000 bytes: 4096, 4096, 1808")
        << 10000 << QList<qint64>{0, 4096, 8192, 10000} << QStringList{"0%", "40%", "81%", "100%"};
    QTest::newRow("exactly two blocks, no empty third")
        << 8192 << QList<qint64>{0, 4096, 8192} << QStringList{"0%", "50%", "100%"};
    QTest::newRow("one byte") << 1 << QList<qint64>{0, 1} << QStringList{"0%", "100%"};
}

void TestFileCopy::copiesInBlocks() {
    QFETCH(int, size);
    QFETCH(QList<qint64>, positions);
    QFETCH(QStringList, texts);
    const QByteArray bytes = pattern(size);
    writeBytes(path("in"), bytes);

    // With no fault entered it reads and writes like the disk; it is used here for its beforeWrite
    // hook, which shows the size of each write.
    FaultyFileSystem files;
    QList<qint64> blocks;
    files.beforeWrite = [&](const QString&, qint64 count) { blocks.append(count); };
    RecordingProgress progress;
    QCOMPARE(copyFile(files, path("in"), path("out"), progress), CopyResult::Copied);

    QCOMPARE(readBytes(path("out")), bytes);
    QCOMPARE(progress.maximum, qint64(size));
    QCOMPARE(progress.positions, positions);
    QCOMPARE(progress.texts, texts);
    QCOMPARE(progress.gauge.text(), texts.last());
    for (qint64 block : blocks)
        QVERIFY(block > 0 && block <= CopyBlockSize);
    // One write for each report except the first, which is made at 0. For 10000 bytes that is 3
    // writes and 4 reports.
    QCOMPARE(blocks.size(), positions.size() - 1);
}

void TestFileCopy::overwritesALongerFile() {
    writeBytes(path("in"), "new");
    // Writing over the old bytes without cutting the file would leave 8997 of them after "new".
    writeBytes(path("out"), pattern(9000));
    DiskFileSystem files;
    RecordingProgress progress;
    QCOMPARE(copyFile(files, path("in"), path("out"), progress), CopyResult::Copied);
    QCOMPARE(readBytes(path("out")), QByteArray("new"));
}

void TestFileCopy::keepsTheProgramExecutable() {
    writeBytes(path("prog"), "#!/bin/sh\n");
    // Set explicitly because a file newly made by writeBytes has no execute bits to pass on.
    const auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    QVERIFY(QFile::setPermissions(path("prog"), executable));
    // An existing destination without the execute bits gets them too.
    writeBytes(path("old"), "old");
    DiskFileSystem files;
    RecordingProgress progress;
    QCOMPARE(copyFile(files, path("prog"), path("new"), progress), CopyResult::Copied);
    QCOMPARE(copyFile(files, path("prog"), path("old"), progress), CopyResult::Copied);
    QVERIFY(QFileInfo(path("new")).isExecutable());
    QVERIFY(QFileInfo(path("old")).isExecutable());
}

void TestFileCopy::aReadOnlySourceInstallsAgain() {
    // As on a distribution disc, seen by a user other than root: nobody may write, it may run.
    writeBytes(path("prog"), "#!/bin/sh\n");
    // Only the reported permissions are changed; the file on disk stays as it is. This gives the
    // same view of the source whoever runs the test.
    FaultyFileSystem files;
    files.permissionsOf.insert(path("prog"), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                 QFileDevice::ReadUser | QFileDevice::ExeUser);
    RecordingProgress progress;
    QCOMPARE(copyFile(files, path("prog"), path("installed"), progress), CopyResult::Copied);
    // The second copy has to replace what the first one installed, which is where a destination
    // left read-only could get in the way.
    QCOMPARE(copyFile(files, path("prog"), path("installed"), progress), CopyResult::Copied);
    // The bits themselves: run as root, the test could write whatever they say.
    const QFileDevice::Permissions installed = QFileInfo(path("installed")).permissions();
    // The source reports no write permission, so this bit must have been added by the copy, while
    // the execute bit is carried over.
    QVERIFY(installed.testFlag(QFileDevice::WriteOwner));
    QVERIFY(installed.testFlag(QFileDevice::ExeOwner));
}

// In each row one side cannot be used: the source is absent or a folder, or the destination is a
// folder or lies in one that does not exist.
void TestFileCopy::failures_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::newRow("missing source") << "missing"
                                    << "out";
    QTest::newRow("source is a directory") << "subdir"
                                           << "out";
    QTest::newRow("destination is a directory") << "in"
                                                << "subdir";
    QTest::newRow("destination folder missing") << "in"
                                                << "nowhere/out";
}

void TestFileCopy::failures() {
    QFETCH(QString, source);
    QFETCH(QString, destination);
    // Written for each row, so a row that names another source still has this file to be found
    // untouched at the end.
    writeBytes(path("in"), pattern(5000));
    QVERIFY(QDir(dir_->path()).mkdir("subdir"));
    DiskFileSystem files;
    RecordingProgress progress;
    QCOMPARE(copyFile(files, path(source), path(destination), progress), CopyResult::Failed);
    // An unreadable source is found before the destination is created.
    QVERIFY(!QFileInfo(path(destination)).isFile());
    QCOMPARE(readBytes(path("in")), pattern(5000));
}

void TestFileCopy::shortWriteFails() {
    // A failing read after the first block and a write that stores too little both end the
    // copy; the file installed before stays whole, a new one is not made, nothing is left over.
    writeBytes(path("in"), pattern(10000));
    writeBytes(path("out"), "installed before");
    FaultyFileSystem readFails;
    // 5000 lies inside the second block: the first read ends at 4096 and succeeds, the second
    // would reach 8192 and returns -1.
    readFails.failReadAt.insert(path("in"), 5000);
    RecordingProgress progress;
    QCOMPARE(copyFile(readFails, path("in"), path("out"), progress), CopyResult::Failed);
    QCOMPARE(readBytes(path("out")), QByteArray("installed before"));

    FaultyFileSystem writeShort;
    // The first write stores its 4096 bytes. The second would reach 8192, so it stores only 1904
    // of its 4096 and reports that number.
    writeShort.shortWriteAt.insert(path("out2"), 6000);
    QCOMPARE(copyFile(writeShort, path("in"), path("out2"), progress), CopyResult::Failed);
    QVERIFY(!QFileInfo::exists(path("out2")));
    // Hidden files are listed too, so a temporary file left under a dotted name would be noticed.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"in", "out"}));
}

// A source whose size shows as 0 while it has more to give: copied to its end, as a program.
void TestFileCopy::namedPipeIsCopiedToItsEnd() {
    const QByteArray fifo = QFile::encodeName(path("pipe"));
    QCOMPARE(::mkfifo(fifo.constData(), 0755), 0);
    // The mode given to mkfifo is reduced by the umask; chmod sets exactly 0755, which the copy is
    // compared with below.
    QCOMPARE(::chmod(fifo.constData(), 0755), 0);
    const QByteArray bytes = pattern(10000);
    // Opening a pipe for writing waits until a reader opens it, so the writer needs its own thread
    // while copyFile reads in this one.
    std::thread writer([&] {
        const int fd = ::open(fifo.constData(), O_WRONLY);
        if (fd >= 0) {
            (void)!::write(fd, bytes.constData(), size_t(bytes.size()));
            ::close(fd);
        }
    });
    DiskFileSystem files;
    RecordingProgress progress;
    // The result is kept and checked only after the join. A failing QCOMPARE here would return
    // with the thread still joinable, and its destructor would end the whole program.
    const CopyResult result = copyFile(files, path("pipe"), path("out"), progress);
    ::close(::open(fifo.constData(), O_RDONLY | O_NONBLOCK)); // a writer still waiting goes on
    writer.join();
    QCOMPARE(result, CopyResult::Copied);
    QCOMPARE(readBytes(path("out")), bytes);
    QCOMPARE(modeOf(path("out")), 0755);
    // The reports follow the bytes actually read, although the pipe gives no size to count
    // towards.
    QCOMPARE(progress.positions, (QList<qint64>{0, 4096, 8192, 10000}));
}

void TestFileCopy::sourceEndingBeforeItsSizeFails() {
    writeBytes(path("in"), pattern(5000));
    writeBytes(path("out"), "installed before");
    FaultyFileSystem files;
    // The file holds 5000 bytes but claims 9000, as if it had shrunk after its size was taken.
    // Reaching the end early must count as a failure, not as a shorter file to install.
    files.sizeOf.insert(path("in"), 9000);
    RecordingProgress progress;
    QCOMPARE(copyFile(files, path("in"), path("out"), progress), CopyResult::Failed);
    QCOMPARE(readBytes(path("out")), QByteArray("installed before"));
}

// One row for each step at which storing the new file can fail, from writing its data to giving it
// its name and permissions.
void TestFileCopy::lostWriteKeepsTheInstalledFile_data() {
    QTest::addColumn<FileCalls::Call>("call");
    QTest::addColumn<int>("error");
    QTest::newRow("a full disk") << FileCalls::Call::Write << ENOSPC;
    QTest::newRow("the sync") << FileCalls::Call::Sync << EIO;
    QTest::newRow("the close") << FileCalls::Call::Close << EIO;
    QTest::newRow("the rename") << FileCalls::Call::Rename << EIO;
    QTest::newRow("the permissions") << FileCalls::Call::ChangeMode << EPERM;
}

// Whatever the destination's calls report is heard: the copy fails, the file installed before
// stays, and nothing is left beside it.
void TestFileCopy::lostWriteKeepsTheInstalledFile() {
    QFETCH(FileCalls::Call, call);
    QFETCH(int, error);
    writeBytes(path("in"), pattern(10000));
    writeBytes(path("out"), "installed before");
    // Not passed to copyFile or to the file system object, so it has to be set up before the copy
    // starts.
    FaultyFileCalls calls;
    calls.fail(call, 1, error, 1, "out");
    DiskFileSystem files;
    RecordingProgress progress;
    QCOMPARE(copyFile(files, path("in"), path("out"), progress), CopyResult::Failed);
    // Ties the failure to the chosen call: a copy that never got that far would also return
    // Failed.
    QCOMPARE(calls.uses(call, "out"), 1);
    QCOMPARE(readBytes(path("out")), QByteArray("installed before"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"in", "out"}));
}

// In a folder that others can write, a link in the place of a file to install: the link is
// replaced by the file, and what it leads to keeps its contents and its permissions.
void TestFileCopy::plantedLinkIsReplacedNotFollowed() {
    writeBytes(path("in"), "<html>help</html>");
    // The source gets 0644 and the victim 0600. Because they differ, permissions applied through
    // the link would show on the victim.
    QVERIFY(QFile::setPermissions(path("in"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther));
    writeBytes(path("victim"), "precious");
    QCOMPARE(::chmod(QFile::encodeName(path("victim")).constData(), 0600), 0);
    QVERIFY(QFile::link(path("victim"), path("out")));
    DiskFileSystem files;
    RecordingProgress progress;
    QCOMPARE(copyFile(files, path("in"), path("out"), progress), CopyResult::Copied);
    QCOMPARE(readBytes(path("victim")), QByteArray("precious"));
    QCOMPARE(modeOf(path("victim")), 0600);
    QVERIFY(!QFileInfo(path("out")).isSymLink());
    QCOMPARE(readBytes(path("out")), QByteArray("<html>help</html>"));
    // The new file has the source's mode, not that of the file the link led to.
    QCOMPARE(modeOf(path("out")), 0644);
}

// Different ways to reach the same file. Comparing names would catch only the first, and resolving
// links and dots would still miss the hard link, which is a second name of equal standing.
void TestFileCopy::leavesAFileThatIsItsOwnSource_data() {
    QTest::addColumn<QString>("destination");
    QTest::newRow("same name") << "in";
    QTest::newRow("through a dot") << "./in";
    QTest::newRow("through a symbolic link to the folder") << "link/in";
    QTest::newRow("hard link") << "hard";
}

void TestFileCopy::leavesAFileThatIsItsOwnSource() {
    QFETCH(QString, destination);
    const QByteArray bytes = pattern(10000);
    writeBytes(path("in"), bytes);
    // The link leads back to the test folder itself, so link/in is in.
    QVERIFY(QFile::link(dir_->path(), path("link")));
    QCOMPARE(::link(QFile::encodeName(path("in")).constData(),
                    QFile::encodeName(path("hard")).constData()),
             0);

    DiskFileSystem files;
    RecordingProgress progress;
    QCOMPARE(copyFile(files, path("in"), dir_->path() + "/" + destination, progress),
             CopyResult::Skipped);
    // Opening the destination for writing would have emptied the source before it was read.
    QCOMPARE(readBytes(path("in")), bytes);
    // A skipped file still fills the gauge, just as a copied one does.
    QCOMPARE(progress.gauge.text(), QString("100%"));
}

// As this .cpp defines a Q_OBJECT class, the moc output included below is needed to build it.
TORVIK_TEST_MAIN(TestFileCopy)
#include "test_file_copy.moc"
