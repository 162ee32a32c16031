#include "platform/Exception.h"
#include "platform/IniFile.h"

#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void readsKeysOfASectionRegardlessOfCase();
    void missingFileOrBadValueGivesTheFallback();
    void writingKeepsEveryOtherLine();
    void writingCreatesTheFileAndTheSection();
    void unwritableFileIsReported();
    void defaultsAnswerForMissingKeysAndAreNeverWritten();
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

TORVIK_TEST_MAIN(TestIniFile)
#include "test_inifile.moc"
