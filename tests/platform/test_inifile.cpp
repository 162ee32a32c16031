/*
 * Drives IniFile against real files in temporary folders, comparing the bytes left on disk as well
 * as the values read back. Typically a test seeds a file with write(), changes a key and checks
 * the outcome with contents(). The failure tests make a write go wrong through a failing file
 * call, a size limit or a folder without write permission, then check that the old bytes are
 * intact and that no extra file is left. Rows for a data-driven test come from the function of the
 * same name ending in _data.
 */
#include "fakes/FaultyFileCalls.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void readsKeysOfASectionRegardlessOfCase();
    void missingFileOrBadValueGivesTheFallback();
    void writingKeepsEveryOtherLine();
    void writingChangesOnlyTheValue_data();
    void writingChangesOnlyTheValue();
    void writingCreatesTheFileAndTheSection();
    void plantedLinkIsReplacedNotFollowed();
    void namedPipeIsNoSettingsFile();
    void newFileIsTheUsersAlone();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void unwritableFileIsReported();
    void defaultsAnswerForMissingKeysAndAreNeverWritten();
    void fullDiskKeepsTheOldFile();
    void readOnlyFolderIsWrittenInPlace_data();
    void readOnlyFolderIsWrittenInPlace();
    void readOnlyFolderAndFullDiskKeepTheOldFile();
};

namespace {

// Truncates an earlier file of the same name, so a test can call it again to swap the contents
// under a live IniFile. The file is complete when the caller gets the path, because f flushes and
// closes as it goes out of scope.
QString write(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath("TORVIK.INI");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

QByteArray contents(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The whole literal, zero bytes included.
template <std::size_t N> QByteArray bytes(const char (&text)[N]) {
    // N counts the zero that ends every literal, hence N - 1: for "a\0b" N is 4 and three bytes
    // are kept. Without an explicit length QByteArray would stop at the first zero byte.
    return QByteArray(text, N - 1);
}

int permissionsOf(const QString& path) {
    struct stat info {};
    // The mask drops the file type and keeps the permission bits, so the result compares directly
    // with an octal mode such as 0600. A failed stat gives -1, which equals no mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Root passes every permission check, so to meet a read-only folder a root test takes the place
// of an unprivileged user (its effective id) for a while; other users meet it as they are.
class AsUnprivilegedUser {
public:
    // Only the effective id is changed. The real id stays 0, and that is what lets the destructor
    // become root again.
    AsUnprivilegedUser() {
        if (geteuid() == 0)
            changed_ = seteuid(65534) == 0;
        else
            changed_ = true; // nothing to change
        // The real id is asked here because after the switch the effective one no longer tells
        // that the process belongs to root.
        wasRoot_ = changed_ && getuid() == 0;
    }
    ~AsUnprivilegedUser() {
        if (wasRoot_)
            (void)seteuid(0);
    }
    // False when root could not switch. The test must then skip, since root would create files in
    // the folder whatever its permissions say.
    bool ok() const { return changed_; }
    // A copy would bring root back when it is destroyed, while the original is still meant to be
    // in force.
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

private:
    bool changed_ = false;
    bool wasRoot_ = false;
};

// A folder that takes no new file, holding a settings file that anyone may write.
struct ReadOnlyFolder {
    // Must stay declared before path: members are initialised in this order, and path is made by
    // writing a file into dir.
    QTemporaryDir dir;
    QString path;
    explicit ReadOnlyFolder(const QByteArray& text) : path(write(dir, text)) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
        // QTemporaryDir makes a folder for its owner alone. Read and search are opened to
        // everyone, so that a test that has left root can still reach the file, while the missing
        // write permission stops entries from being created, renamed or removed.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    ~ReadOnlyFolder() {
        // Deleting a file needs write permission on its folder. This body runs before the members
        // are destroyed, so dir can then remove itself with its contents.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList entries() const {
        // Hidden and System make dot files, pipes and broken links count too, so a leftover
        // temporary file shows up here.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

} // namespace

void TestIniFile::readsKeysOfASectionRegardlessOfCase() {
    QTemporaryDir dir;
    // Neither the blanks around "=" nor the CR before the LF may end up in a value.
    const IniFile ini(write(dir, "[Ports]\r\nCOM1 = /dev/ttyUSB0\r\n[default]\r\ncomport=3\r\n"));
    QCOMPARE(ini.readInteger("DEFAULT", "ComPort", -1), 3);
    QCOMPARE(ini.readString("Ports", "com1", ""), QString("/dev/ttyUSB0"));
    // ComPort stands only in [default], so asking for it under Ports must give the fallback: a key
    // is not looked for in other sections.
    QCOMPARE(ini.readInteger("Ports", "ComPort", -1), -1);
}

void TestIniFile::missingFileOrBadValueGivesTheFallback() {
    QTemporaryDir dir;
    QCOMPARE(IniFile(dir.filePath("none.ini")).readInteger("DEFAULT", "ComPort", -1), -1);
    // Celsius is present but empty. Read as an integer that is as bad as a word, so the caller's
    // fallback of 1 comes back.
    const IniFile ini(write(dir, "[DEFAULT]\nComPort=three\nCelsius=\n"));
    QCOMPARE(ini.readInteger("DEFAULT", "ComPort", -1), -1);
    QCOMPARE(ini.readInteger("DEFAULT", "Celsius", 1), 1);
}

void TestIniFile::writingKeepsEveryOtherLine() {
    QTemporaryDir dir;
    const QString path = write(dir, "; mine\n[Ports]\nCOM1=/dev/ttyUSB0\n\n[DEFAULT]\n"
                                    "Celsius=0\nComPort=2\n[Other]\nx=1\n");
    IniFile ini(path);
    ini.writeInteger("DEFAULT", "ComPort", 4);
    // Extra is a new key. It goes below the last key of its own section and above [Other], not at
    // the end of the file, where it would belong to the wrong section.
    ini.writeInteger("DEFAULT", "Extra", 7);
    QCOMPARE(contents(path), QByteArray("; mine\n[Ports]\nCOM1=/dev/ttyUSB0\n\n[DEFAULT]\n"
                                        "Celsius=0\nComPort=4\nExtra=7\n[Other]\nx=1\n"));
}

void TestIniFile::writingChangesOnlyTheValue_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    // The literal has to be broken after \xB0, because a hex escape takes in every hex digit that
    // follows it: \xB0C would be read as one escape instead of a byte and the letter C.
    QTest::newRow("CR LF and Latin-1 in other lines")
        << QByteArray("; M\xFC"
                      "ller's meter\r\n[DEFAULT]\r\nComPort=2\r\nNote=\xB5V \xB0"
                      "C\r\n")
        << "ComPort"
        << "3"
        << QByteArray("; M\xFC"
                      "ller's meter\r\n[DEFAULT]\r\nComPort=3\r\nNote=\xB5V \xB0"
                      "C\r\n");
    // The section is recognised despite the blanks inside its brackets. Only the 2 turns into 10;
    // the two blanks on each side of it and the missing final line end survive.
    QTest::newRow("the key's spelling and blanks stay")
        << QByteArray("[ default ]\r\n  comport =  2  \r\nx=1") << "ComPort"
        << "10" << QByteArray("[ default ]\r\n  comport =  10  \r\nx=1");
    QTest::newRow("an empty value") << QByteArray("[DEFAULT]\nComPort=\n") << "ComPort"
                                    << "1" << QByteArray("[DEFAULT]\nComPort=1\n");
    // The new key goes directly below ComPort, above the blank line, and takes CR LF from there
    // although the file's last line ends in LF alone.
    QTest::newRow("a new key takes the line end of the one before")
        << QByteArray("[DEFAULT]\r\nComPort=1\r\n\r\n[Other]\nx=1\n") << "Celsius"
        << "0" << QByteArray("[DEFAULT]\r\nComPort=1\r\nCelsius=0\r\n\r\n[Other]\nx=1\n");
    // The old last line gets a CR LF, as the header above it has, and the new last line has none,
    // so the file still ends without one.
    QTest::newRow("after a last line without its line end")
        << QByteArray("[DEFAULT]\r\nComPort=1") << "Celsius"
        << "0" << QByteArray("[DEFAULT]\r\nComPort=1\r\nCelsius=0");
    // The lone CR is part of the last line's bytes and is kept. The LF added to end that line, in
    // the manner of the header, lands right after it, which is why the result shows \r\n.
    QTest::newRow("a carriage return alone ends no line")
        << QByteArray("[DEFAULT]\nComPort=1\r") << "Celsius"
        << "0" << QByteArray("[DEFAULT]\nComPort=1\r\nCelsius=0");
    // A section that is missing is appended after a blank line, and both the blank line and the
    // new lines use CR LF.
    QTest::newRow("a new section in the file's line ends")
        << QByteArray("[Ports]\r\nCOM1=/dev/ttyS0\r\n") << "ComPort"
        << "1" << QByteArray("[Ports]\r\nCOM1=/dev/ttyS0\r\n\r\n[DEFAULT]\r\nComPort=1\r\n");
    // Two sections match the name. Writing to the first would add a second ComPort there and leave
    // the old 2 standing; the existing key in the later section has to change instead.
    QTest::newRow("the key where it is read, in a second section of the name")
        << QByteArray("[DEFAULT]\nCelsius=1\n[Other]\nComPort=7\n[default]\nComPort=2\n")
        << "ComPort"
        << "4" << QByteArray("[DEFAULT]\nCelsius=1\n[Other]\nComPort=7\n[default]\nComPort=4\n");
    // CR and LF each become one blank, which gives the two blanks before [Evil]. Written as they
    // are, they would start a new section in the file.
    QTest::newRow("a line end in the value stays in its line")
        << QByteArray("[DEFAULT]\nComPort=1\n") << "ComPort"
        << "2\r\n[Evil]" << QByteArray("[DEFAULT]\nComPort=2  [Evil]\n");
    QTest::newRow("a zero byte and junk elsewhere")
        << bytes("\xFF\xFE\x00junk\r\r\n[DEFAULT]\nComPort=1\n") << "ComPort"
        << "2" << bytes("\xFF\xFE\x00junk\r\r\n[DEFAULT]\nComPort=2\n");
}

// Every byte but the value's stays as it was: the line ends, the spelling, text in any encoding.
void TestIniFile::writingChangesOnlyTheValue() {
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    IniFile ini(write(dir, before));
    ini.writeString("DEFAULT", key, value);
    QTEST(contents(ini.path()), "after");
    // The expected value is what a single line can hold: line ends turned into blanks, and outer
    // blanks trimmed off. For "2\r\n[Evil]" that is "2  [Evil]".
    QCOMPARE(ini.readString("DEFAULT", key, "none"),
             QString(value).replace('\r', ' ').replace('\n', ' ').trimmed());
}

void TestIniFile::writingCreatesTheFileAndTheSection() {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("TORVIK.INI"));
    ini.writeInteger("DEFAULT", "Celsius", 0);
    // In a new file the section starts on the first line, without the blank line that sets it off
    // from earlier contents, and the line ends are LF.
    QCOMPARE(contents(ini.path()), QByteArray("[DEFAULT]\nCelsius=0\n"));
    QCOMPARE(ini.readInteger("DEFAULT", "Celsius", 1), 0);
}

// A link planted in a program folder that others can write: neither read nor written through.
void TestIniFile::plantedLinkIsReplacedNotFollowed() {
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim");
    const QByteArray precious = "[DEFAULT]\nComPort=2\n";
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(precious);
    file.close();
    const QString path = dir.filePath("TORVIK.INI");
    QVERIFY(QFile::link(victim, path));

    IniFile ini(path);
    // The file behind the link says ComPort=2, so getting the fallback shows that the link was not
    // read through.
    QCOMPARE(ini.readInteger("DEFAULT", "ComPort", -1), -1);
    ini.writeInteger("DEFAULT", "Celsius", 0);
    QCOMPARE(contents(victim), precious);
    QVERIFY(!QFileInfo(path).isSymLink());
    // Just the new key is there: a ComPort line would mean that the other file's contents had been
    // carried over into the replacement.
    QCOMPARE(contents(path), QByteArray("[DEFAULT]\nCelsius=0\n"));
}

void TestIniFile::namedPipeIsNoSettingsFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("TORVIK.INI");
    // Opening a pipe for reading normally blocks until somebody opens it for writing. Nobody does
    // here, so an IniFile that waited would hang this test.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
    IniFile ini(path);
    // Read at once, not waited on.
    QCOMPARE(ini.readInteger("DEFAULT", "ComPort", -1), -1);
    try {
        ini.writeInteger("DEFAULT", "ComPort", 1);
        QFAIL("written");
    } catch (const InOutError& e) {
        QCOMPARE(e.message(), "Cannot write the settings file " + path + ": Is not a plain file");
    }
}

void TestIniFile::newFileIsTheUsersAlone() {
    QTemporaryDir dir;
    // With this mask a file created with mode 0666 would end up as 0644, so the 0600 expected
    // below has to come from IniFile itself and not from the caller's mask. The mask belongs to
    // the whole process, so the old one is put back before a failing check can return from the
    // test.
    const mode_t umask = ::umask(022);
    IniFile ini(dir.filePath("TORVIK.INI"));
    ini.writeInteger("DEFAULT", "ComPort", 1);
    ::umask(umask);
    QCOMPARE(permissionsOf(ini.path()), 0600);
    // One that the administrator opened to a group stays open to it.
    QVERIFY(::chmod(QFile::encodeName(ini.path()).constData(), 0664) == 0);
    // An existing file's mode has to outlast the write. If the rule for new files were applied
    // again, the group would be locked out with 0600.
    ini.writeInteger("DEFAULT", "ComPort", 2);
    QCOMPARE(permissionsOf(ini.path()), 0664);
}

void TestIniFile::failedWriteKeepsTheOldFile_data() {
    QTest::addColumn<FileCalls::Call>("call");
    // Counts the calls of that kind from 1, so a row can let earlier ones succeed and fail a later
    // one.
    QTest::addColumn<int>("nth");
    QTest::addColumn<int>("error");
    // The C library's English text for the error number in the same row, so the rows depend on
    // that wording.
    QTest::addColumn<QString>("reason");
    QTest::newRow("a full disk") << FileCalls::Call::Write << 1 << ENOSPC
                                 << "No space left on device";
    // A system may report a lost write only at the sync or the close, so an error from either must
    // stop the new contents from taking the old file's place.
    QTest::newRow("the sync") << FileCalls::Call::Sync << 1 << EIO << "Input/output error";
    // The first close is that of the old file, once it has been read.
    QTest::newRow("the close") << FileCalls::Call::Close << 2 << EDQUOT << "Disk quota exceeded";
    QTest::newRow("the rename") << FileCalls::Call::Rename << 1 << EIO << "Input/output error";
}

void TestIniFile::failedWriteKeepsTheOldFile() {
    QFETCH(FileCalls::Call, call);
    QFETCH(int, nth);
    QFETCH(int, error);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QByteArray before("[DEFAULT]\nComPort=2\n");
    IniFile ini(write(dir, before));
    FaultyFileCalls calls;
    calls.fail(call, nth, error, 1, "TORVIK.INI");
    try {
        ini.writeInteger("DEFAULT", "ComPort", 3);
        QFAIL("written");
    } catch (const InOutError& e) {
        QCOMPARE(e.message(), "Cannot write the settings file " + ini.path() + ": " + reason);
    }
    QCOMPARE(contents(ini.path()), before);
    // Hidden files are listed as well, so a temporary file left behind by the failed write would
    // break this comparison.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"TORVIK.INI"});
}

void TestIniFile::unwritableFileIsReported() {
    QTemporaryDir dir;
    // The parent folders do not exist, and writing is expected to fail rather than create them.
    IniFile ini(dir.filePath("missing/folder/TORVIK.INI"));
    try {
        ini.writeInteger("DEFAULT", "ComPort", 1);
        QFAIL("no error");
    } catch (const InOutError& e) {
        QVERIFY(e.message().contains("TORVIK.INI"));
    }
}

void TestIniFile::defaultsAnswerForMissingKeysAndAreNeverWritten() {
    QTemporaryDir program;
    QTemporaryDir user;
    const QByteArray defaults = "[DEFAULT]\nComPort=2\nCelsius=0\n[Ports]\nCOM2=/dev/ttyUSB0\n";
    const QString defaultsPath = write(program, defaults);
    // The two files need separate folders because write() gives every file the same name.
    IniFile ini(user.filePath("TORVIK.INI"), defaultsPath);
    QCOMPARE(ini.readInteger("DEFAULT", "ComPort", -1), 2);
    QCOMPARE(ini.readString("ports", "com2", ""), QString("/dev/ttyUSB0"));

    ini.writeInteger("DEFAULT", "ComPort", 3);
    // Only the key that was written appears. Celsius and [Ports] stay in the defaults, where a
    // later read still finds them.
    QCOMPARE(contents(ini.path()), QByteArray("[DEFAULT]\nComPort=3\n"));
    QCOMPARE(contents(defaultsPath), defaults);
    QCOMPARE(ini.readInteger("DEFAULT", "ComPort", -1), 3);
    QCOMPARE(ini.readInteger("DEFAULT", "Celsius", 1), 0);

    // A key the user's file has wins even when its value is empty or bad.
    write(user, "[DEFAULT]\nComPort=\nCelsius=x\n");
    // ini was created before the file was rewritten, so its reads must follow the file as it is
    // now. Neither the 2 from the defaults nor the fallback "none" may answer for the empty value.
    QCOMPARE(ini.readString("DEFAULT", "ComPort", "none"), QString(""));
    // The value x is no number, so the caller's fallback of 1 answers and not the 0 in the
    // defaults.
    QCOMPARE(ini.readInteger("DEFAULT", "Celsius", 1), 1);
}

void TestIniFile::fullDiskKeepsTheOldFile() {
    QTemporaryDir dir;
    const QByteArray before("[DEFAULT]\nComPort=2\n");
    const QString path = write(dir, before);
    IniFile ini(path);
    {
        // Plays the full disk: the old text has 20 bytes and fits, while the new one would need
        // 126, which are the old 20, "Note=", a hundred x and a line end. The block lifts the
        // limit again before the checks.
        FileSizeLimit limit(64);
        QVERIFY_THROWS_EXCEPTION(
            InOutError, ini.writeString("DEFAULT", "Note", QString(100, QLatin1Char('x'))));
    }
    QCOMPARE(contents(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"TORVIK.INI"});
}

void TestIniFile::readOnlyFolderIsWrittenInPlace_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("same length") << QByteArray("[DEFAULT]\nComPort=2\nCelsius=1\n") << "ComPort"
                                 << "3" << QByteArray("[DEFAULT]\nComPort=3\nCelsius=1\n");
    QTest::newRow("longer") << QByteArray("[DEFAULT]\nComPort=2\n") << "Celsius"
                            << "0" << QByteArray("[DEFAULT]\nComPort=2\nCelsius=0\n");
    // Writing in place does not shorten a file by itself. The text goes from 36 bytes to 30, so
    // without a cut the old "00000" and its line end would remain after the new last line.
    QTest::newRow("shorter, the old tail cut off")
        << QByteArray("[DEFAULT]\nComPort=2\nCelsius=1000000\n") << "Celsius"
        << "0" << QByteArray("[DEFAULT]\nComPort=2\nCelsius=0\n");
    QTest::newRow("empty file") << QByteArray() << "ComPort"
                                << "4" << QByteArray("[DEFAULT]\nComPort=4\n");
}

void TestIniFile::readOnlyFolderIsWrittenInPlace() {
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // Declared outside the block so that user is destroyed first, also when the test skips. Root
    // is then back before the folder gets its permissions back and is removed.
    ReadOnlyFolder folder(before);
    {
        AsUnprivilegedUser user;
        if (!user.ok())
            QSKIP("cannot leave the root user's privileges");
        IniFile(folder.path).writeString("DEFAULT", key, value);
    }
    QTEST(contents(folder.path), "after");
    QCOMPARE(folder.entries(), QStringList{"TORVIK.INI"});
}

void TestIniFile::readOnlyFolderAndFullDiskKeepTheOldFile() {
    const QByteArray before("[DEFAULT]\nComPort=2\n");
    ReadOnlyFolder folder(before);
    {
        AsUnprivilegedUser user;
        if (!user.ok())
            QSKIP("cannot leave the root user's privileges");
        FileSizeLimit limit(64);
        // No second file can be made in this folder, so the write works on the only copy. Failing
        // part of the way must still leave the 20 old bytes as they were.
        IniFile ini(folder.path);
        try {
            ini.writeString("DEFAULT", "Note", QString(100, QLatin1Char('x')));
            QFAIL("no error");
        } catch (const InOutError& e) {
            // Just the start is compared; the reason that follows it is left open.
            QVERIFY2(e.message().startsWith("Cannot write the settings file " + folder.path),
                     qPrintable(e.message()));
        }
        // Not even a missing file is created in a folder that takes none.
        QVERIFY_THROWS_EXCEPTION(
            InOutError, IniFile(folder.dir.filePath("OTHER.INI")).writeInteger("DEFAULT", "A", 1));
    }
    QCOMPARE(contents(folder.path), before);
    QCOMPARE(folder.entries(), QStringList{"TORVIK.INI"});
}

TORVIK_TEST_MAIN(TestIniFile)
#include "test_inifile.moc"
