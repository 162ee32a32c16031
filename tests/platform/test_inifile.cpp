#include "platform/Exception.h"
#include "platform/IniFile.h"

#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <unistd.h>

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void readsKeysOfASectionRegardlessOfCase();
    void missingFileOrBadValueGivesTheFallback();
    void writingKeepsEveryOtherLine();
    void writingCreatesTheFileAndTheSection();
    void unwritableFileIsReported();
    void defaultsAnswerForMissingKeysAndAreNeverWritten();
    void fullDiskKeepsTheOldFile();
    void readOnlyFolderIsWrittenInPlace_data();
    void readOnlyFolderIsWrittenInPlace();
    void readOnlyFolderAndFullDiskKeepTheOldFile();
};

namespace {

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

// Root passes every permission check, so to meet a read-only folder a root test takes the place
// of an unprivileged user (its effective id) for a while; other users meet it as they are.
class AsUnprivilegedUser {
public:
    AsUnprivilegedUser() {
        if (geteuid() == 0)
            changed_ = seteuid(65534) == 0;
        else
            changed_ = true; // nothing to change
        wasRoot_ = changed_ && getuid() == 0;
    }
    ~AsUnprivilegedUser() {
        if (wasRoot_)
            (void)seteuid(0);
    }
    bool ok() const { return changed_; }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

private:
    bool changed_ = false;
    bool wasRoot_ = false;
};

// A folder that takes no new file, holding a settings file that anyone may write.
struct ReadOnlyFolder {
    QTemporaryDir dir;
    QString path;
    explicit ReadOnlyFolder(const QByteArray& text) : path(write(dir, text)) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    ~ReadOnlyFolder() {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

} // namespace

void TestIniFile::readsKeysOfASectionRegardlessOfCase() {
    QTemporaryDir dir;
    const IniFile ini(write(dir, "[Ports]\r\nCOM1 = /dev/ttyUSB0\r\n[default]\r\ncomport=3\r\n"));
    QCOMPARE(ini.readInteger("DEFAULT", "ComPort", -1), 3);
    QCOMPARE(ini.readString("Ports", "com1", ""), QString("/dev/ttyUSB0"));
    QCOMPARE(ini.readInteger("Ports", "ComPort", -1), -1);
}

void TestIniFile::missingFileOrBadValueGivesTheFallback() {
    QTemporaryDir dir;
    QCOMPARE(IniFile(dir.filePath("none.ini")).readInteger("DEFAULT", "ComPort", -1), -1);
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
    ini.writeInteger("DEFAULT", "Extra", 7);
    QCOMPARE(contents(path), QByteArray("; mine\n[Ports]\nCOM1=/dev/ttyUSB0\n\n[DEFAULT]\n"
                                        "Celsius=0\nComPort=4\nExtra=7\n[Other]\nx=1\n"));
}

void TestIniFile::writingCreatesTheFileAndTheSection() {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("TORVIK.INI"));
    ini.writeInteger("DEFAULT", "Celsius", 0);
    QCOMPARE(contents(ini.path()), QByteArray("[DEFAULT]\nCelsius=0\n"));
    QCOMPARE(ini.readInteger("DEFAULT", "Celsius", 1), 0);
}

void TestIniFile::unwritableFileIsReported() {
    QTemporaryDir dir;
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
    IniFile ini(user.filePath("TORVIK.INI"), defaultsPath);
    QCOMPARE(ini.readInteger("DEFAULT", "ComPort", -1), 2);
    QCOMPARE(ini.readString("ports", "com2", ""), QString("/dev/ttyUSB0"));

    ini.writeInteger("DEFAULT", "ComPort", 3);
    QCOMPARE(contents(ini.path()), QByteArray("[DEFAULT]\nComPort=3\n"));
    QCOMPARE(contents(defaultsPath), defaults);
    QCOMPARE(ini.readInteger("DEFAULT", "ComPort", -1), 3);
    QCOMPARE(ini.readInteger("DEFAULT", "Celsius", 1), 0);

    // A key the user's file has wins even when its value is empty or bad.
    write(user, "[DEFAULT]\nComPort=\nCelsius=x\n");
    QCOMPARE(ini.readString("DEFAULT", "ComPort", "none"), QString(""));
    QCOMPARE(ini.readInteger("DEFAULT", "Celsius", 1), 1);
}

void TestIniFile::fullDiskKeepsTheOldFile() {
    QTemporaryDir dir;
    const QByteArray before("[DEFAULT]\nComPort=2\n");
    const QString path = write(dir, before);
    IniFile ini(path);
    {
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
        IniFile ini(folder.path);
        try {
            ini.writeString("DEFAULT", "Note", QString(100, QLatin1Char('x')));
            QFAIL("no error");
        } catch (const InOutError& e) {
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
