/*
 * Checks that a file is replaced as a whole or not at all, how links are treated, and how File
 * deals with short writes. A ReplacementFile collects the new contents in a second file beside the
 * target, and commit() puts that in the target's place; replaceFile does both in one call. The
 * tests look at the folder afterwards to see that no second file stays behind. FaultyFileCalls
 * objects make chosen system calls fail or store less than asked.
 */
#include "fakes/FaultyFileCalls.h"
#include "platform/File.h"

#include "support/TestMain.h"

#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>

// The file layer over the real file system, with the faults the disk will not make on demand
// coming from the fake calls.
class TestFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void replacementTakesThePlaceOnlyWhenCommitted();
    void plantedLinkIsReplacedNotFollowed();
    void linkTheUserNamedIsFollowed();
    void failuresKeepTheTargetAndLeaveNothing_data();
    void failuresKeepTheTargetAndLeaveNothing();
    void shortWritesAreContinued();
    void noFollowRefusesALink();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Hidden and system entries are listed too, so a leftover temporary file or a dangling link
    // cannot escape the checks that count what is in the folder.
    QStringList entries() const {
        return QDir(dir_->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }

    std::unique_ptr<QTemporaryDir> dir_;
};

namespace {

// The marker keeps a missing or unreadable file from comparing equal to an empty one.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// lstat looks at a link itself, not at what it points to. The mask drops the file type and keeps
// the permission bits, and -1 for a failed call matches no real mode.
int permissionsOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

bool isLink(const QString& path) {
    return QFileInfo(path).isSymLink();
}

} // namespace

// Qt Test calls this before each test function and each data row. Replacing the pointer destroys
// the previous folder with its files, so every run starts with an empty one.
void TestFile::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestFile::replacementTakesThePlaceOnlyWhenCommitted() {
    put(path("target"), "old");
    // With this umask a mode given at creation would shrink from 0751 to 0700, so the check
    // further down fails unless the mode is set separately. The umask belongs to the whole process
    // and is put back after the commit.
    const mode_t umask = ::umask(077);
    {
        ReplacementFile file(path("target"), 0751);
        file.write("new contents");
        QCOMPARE(contents(path("target")), QByteArray("old"));
        QCOMPARE(entries().size(), 2); // the target and the file that will replace it
        file.commit();
    }
    ::umask(umask);
    QCOMPARE(contents(path("target")), QByteArray("new contents"));
    // Set on the descriptor, so the umask takes nothing away.
    QCOMPARE(permissionsOf(path("target")), 0751);
    QCOMPARE(entries(), QStringList{"target"});

    // A replacement that is never committed leaves nothing.
    {
        ReplacementFile file(path("target"));
        file.write("lost");
    }
    QCOMPARE(contents(path("target")), QByteArray("new contents"));
    QCOMPARE(entries(), QStringList{"target"});
    // Without permissions of its own the file keeps the target's.
    replaceFile(path("target"), "again");
    QCOMPARE(permissionsOf(path("target")), 0751);
}

void TestFile::plantedLinkIsReplacedNotFollowed() {
    put(path("victim"), "precious");
    QVERIFY(
        QFile::setPermissions(path("victim"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(QFile::link(path("victim"), path("target")));
    // The link sits at the target's own path and following is not asked for, so the link itself
    // gives way to a regular file. Both the contents and the 0600 of the file it pointed to must
    // survive.
    replaceFile(path("target"), "written", 0644);
    QCOMPARE(contents(path("victim")), QByteArray("precious"));
    QCOMPARE(permissionsOf(path("victim")), 0600);
    QVERIFY(!isLink(path("target")));
    QCOMPARE(contents(path("target")), QByteArray("written"));
    QCOMPARE(permissionsOf(path("target")), 0644);
}

void TestFile::linkTheUserNamedIsFollowed() {
    QVERIFY(QDir(dir_->path()).mkdir("elsewhere"));
    put(path("elsewhere/real.csv"), "old");
    QVERIFY(QFile::link(path("elsewhere/real.csv"), path("chosen.csv")));
    ReplacementFile file(path("chosen.csv"), ReplacementFile::TargetsPermissions,
                         ReplacementFile::Link::Follow);
    // The target is reported with links resolved. The expected path is made canonical too, since
    // the temporary folder may itself be reached through a link.
    QCOMPARE(file.target(), QFileInfo(path("elsewhere/real.csv")).canonicalFilePath());
    file.write("new");
    file.commit();
    QVERIFY(isLink(path("chosen.csv")));
    QCOMPARE(contents(path("elsewhere/real.csv")), QByteArray("new"));
    // The folder of the real file must hold no leftover either, hidden ones included.
    QCOMPARE(QDir(path("elsewhere")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"real.csv"});
}

// Each row names the system call to fail, the error number it gives and the system's text for that
// number, which is expected as the message unchanged.
void TestFile::failuresKeepTheTargetAndLeaveNothing_data() {
    QTest::addColumn<FileCalls::Call>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a full disk") << FileCalls::Call::Write << ENOSPC << "No space left on device";
    QTest::newRow("a sync that loses the data")
        << FileCalls::Call::Sync << EIO << "Input/output error";
    QTest::newRow("a close that reports a lost write")
        << FileCalls::Call::Close << EDQUOT << "Disk quota exceeded";
    QTest::newRow("permissions refused")
        << FileCalls::Call::ChangeMode << EPERM << "Operation not permitted";
    QTest::newRow("the rename") << FileCalls::Call::Rename << EXDEV << "Invalid cross-device link";
    QTest::newRow("no new file in the folder")
        << FileCalls::Call::Open << EACCES << "Permission denied";
}

void TestFile::failuresKeepTheTargetAndLeaveNothing() {
    QFETCH(FileCalls::Call, call);
    QFETCH(int, error);
    QFETCH(QString, reason);
    put(path("target"), "old");
    // The object is not handed to replaceFile: it acts on the file layer by being alive, so it has
    // to be created before the call under test.
    FaultyFileCalls calls;
    calls.fail(call, 1, error);
    try {
        replaceFile(path("target"), QByteArray(10000, 'x'), 0644);
        QFAIL("no error");
    } catch (const FileError& e) {
        QCOMPARE(e.message(), reason);
        QCOMPARE(e.code(), error);
    }
    // The failed call must not be tried again: the fault covers the first use, so a second try
    // could succeed and hide the error.
    QCOMPARE(calls.uses(call), 1);
    QCOMPARE(contents(path("target")), QByteArray("old"));
    QCOMPARE(entries(), QStringList{"target"});
}

void TestFile::shortWritesAreContinued() {
    FaultyFileCalls calls;
    // The first write stores 3 of the 10 bytes at offset 5, so the second has to put the remaining
    // 7 at offset 8. The 5 bytes before the data were never written and read back as zeros.
    calls.shortenWrite(1, 3);
    File file = File::open(path("f"), FileCalls::WriteOnly | FileCalls::Create);
    file.write("0123456789", 10, 5);
    QCOMPARE(calls.uses(FileCalls::Call::Write), 2);
    file.close();
    QCOMPARE(contents(path("f")), QByteArray(5, '\0') + "0123456789");

    // A write that stores nothing at all is a full disk, with what got stored before it.
    calls.shortenWrite(1, 2);
    // Of the 6 bytes the first write stores 2 and the second none. Going on would loop without
    // progress, so the write ends with ENOSPC, and done() tells the 2 bytes that did get stored.
    calls.shortenWrite(2, 0);
    File again = File::open(path("f"), FileCalls::WriteOnly | FileCalls::Append);
    try {
        again.write("abcdef", 6);
        QFAIL("no error");
    } catch (const FileError& e) {
        QCOMPARE(e.code(), ENOSPC);
        QCOMPARE(e.done(), qint64(2));
    }
}

void TestFile::noFollowRefusesALink() {
    put(path("victim"), "precious");
    QVERIFY(QFile::link(path("victim"), path("link")));
    try {
        File::open(path("link"), FileCalls::ReadWrite | FileCalls::NoFollow);
        QFAIL("opened");
    } catch (const FileError& e) {
        QCOMPARE(e.message(), QString("Is a symbolic link, which is not followed"));
    }
    // A link further up the path is no business of this flag.
    QVERIFY(QFile::link(dir_->path(), path("folder")));
    // "folder" points back to the temporary folder, so the path passes through a link but ends at
    // the regular file. An exception from open would fail the test here.
    File::open(path("folder/victim"), FileCalls::ReadOnly | FileCalls::NoFollow).close();
}

TORVIK_TEST_MAIN(TestFile)
#include "test_file.moc"
