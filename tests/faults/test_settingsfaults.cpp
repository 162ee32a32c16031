/*
 * Starts the main window on a prepared settings file and checks both directions: what the window
 * takes from the file, and what becomes of a setting written back to it. A test lays out files and
 * rights first, then starts the window through the rig, then writes a setting with
 * chooseFahrenheit, which hands back the text of the error or an empty string. The tests that take
 * rights away from the file or its folder start the window and write under an AsOrdinaryUser,
 * because root is not held back by permission bits; they skip where that user cannot be had.
 */
#include "platform/Exception.h"
#include "support/AsOrdinaryUser.h"
#include "support/MainWindowRig.h"

#include "support/TestMain.h"

#include <QLabel>
#include <QRadioButton>

// TORVIK.INI as the program finds it: unreadable, unwritable, in a read-only folder, full of
// junk, or huge. The program starts on what it can read and says so when a setting cannot be
// kept.
class TestSettingsFaults : public QObject {
    Q_OBJECT

private slots:
    void junkValues_data();
    void junkValues();
    void hugeFile();
    void unreadableFile_data();
    void unreadableFile();
    void unwritableFileIsReported();
    void readOnlyFolderStillTakesTheSetting();
    void configFolderOpenToOthersIsRefused();
};

namespace {

// The Temp dialog, Fahrenheit chosen: the setting it writes raises what the write raised.
QString chooseFahrenheit(MainWindowRig& rig) {
    // Queued before the click, because the dialog is run and answered inside Temp_MClick. The cast
    // holds only while the next dialog to open is the Temp dialog.
    rig.dialogs.onNextDialog([](QDialog& d) {
        static_cast<TTempWindow&>(d).TempFarad->setChecked(true);
        return int(QDialog::Accepted);
    });
    try {
        rig.window->Temp_MClick();
    } catch (const Exception& e) {
        return e.message();
    }
    // Empty means that the write raised nothing, so callers compare with QString() for success.
    return {};
}

// Sets exactly the rights given, so it also closes a path: with no permissions at all nobody but
// root can open it.
void openToEveryone(const QString& path, QFileDevice::Permissions permissions) {
    QVERIFY(QFile::setPermissions(path, permissions));
}

// One hex digit each for owner, user, group and other, with read 4, write 2 and execute 1. 0x7777
// is mode 0777; 0x5555 is 0555, which on a folder still allows listing and entering but not
// creating or removing entries.
const auto AllRights = QFileDevice::Permissions(0x7777);
const auto ReadOnly = QFileDevice::Permissions(0x5555);

} // namespace

void TestSettingsFaults::junkValues_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("celsius");
    QTest::newRow("words") << QByteArray("[DEFAULT]\nComPort=one\nCelsius=yes\n") << false << true;
    QTest::newRow("a fraction") << QByteArray("[DEFAULT]\nComPort=1.5\n") << false << true;
    QTest::newRow("beyond any integer")
        << QByteArray("[DEFAULT]\nComPort=99999999999999999999\nCelsius=-99999999999999999\n")
        << false << true;
    QTest::newRow("port 12") << QByteArray("[DEFAULT]\nComPort=12\n") << false << true;
    // The port is unusable but Celsius=0 still counts: one bad value does not cost the others.
    QTest::newRow("a negative port")
        << QByteArray("[DEFAULT]\nComPort=-3\nCelsius=0\n") << false << false;
    // Section and key are matched without regard to case or surrounding blanks, and CR LF line
    // ends are accepted, so port 2 opens.
    QTest::newRow("blanks and case")
        << QByteArray("[ default ]\r\n  comport =  2  \r\n") << true << true;
    QTest::newRow("no key, no equals sign")
        << QByteArray("[DEFAULT]\n=1\nComPort\n") << false << true;
    // The length is given because a plain C string would stop at the zero. The octal escape takes
    // three digits, so the bytes are 1, zero, 2: the port is read as 1, not 12, and the Celsius
    // line after it is still read.
    QTest::newRow("a zero byte ends the value")
        << QByteArray("[DEFAULT]\nComPort=1\0002\nCelsius=0\n", 32) << true << false;
    QTest::newRow("binary junk") << QByteArray("\xff\xfe\x00\x81[DEF\x00\x9a\r\r\r=\n\xc3", 15)
                                 << false << true;
}

// Junk starts the program on the defaults: no port and degrees Celsius, with no box.
void TestSettingsFaults::junkValues() {
    QFETCH(QByteArray, ini);
    QFETCH(bool, opened);
    QFETCH(bool, celsius);
    MainWindowRig rig(ini);
    TMainWindow& w = rig.start();
    QCOMPARE(w.serComm().Opened(), opened);
    QCOMPARE(w.celsius(), celsius);
    QVERIFY(rig.dialogs.asked().isEmpty());
    if (!opened)
        QCOMPARE(w.ComPanel->text(), QString());
    // The next setting written keeps the file's other lines.
    QCOMPARE(chooseFahrenheit(rig), QString());
    QVERIFY(rig.ini().contains("Celsius=0"));
}

void TestSettingsFaults::hugeFile() {
    QByteArray ini;
    // 101 bytes with its line break, so the loop stops after 207639 lines, just past 20 MiB, and
    // the settings come at the very end.
    const QByteArray comment = "; " + QByteArray(98, 'x') + "\n";
    ini.reserve(20 << 20);
    while (ini.size() < (20 << 20))
        ini += comment;
    ini += "[DEFAULT]\nComPort=1\nCelsius=1\n";
    MainWindowRig rig(ini);
    TMainWindow& w = rig.start();
    QVERIFY(w.serComm().Opened());
    QCOMPARE(chooseFahrenheit(rig), QString());
    const QByteArray written = rig.ini();
    // Only the digit after Celsius= changes, from 1 to 0, so the size must stay the same; a lost
    // or cut comment line would show here.
    QCOMPARE(written.size(), ini.size());
    QVERIFY(written.endsWith("[DEFAULT]\nComPort=1\nCelsius=0\n"));
}

void TestSettingsFaults::unreadableFile_data() {
    QTest::addColumn<bool>("folder");
    QTest::newRow("no rights to read it") << false;
    QTest::newRow("a folder of that name") << true;
}

// Read as no settings at all; the setting the user makes cannot be kept and says why.
void TestSettingsFaults::unreadableFile() {
    QFETCH(bool, folder);
    MainWindowRig rig;
    const QString path = rig.dir.filePath("TORVIK.INI");
    // The ordinary user must be able to work in the folder, so that the file alone is at fault and
    // no question about DATA.TMP spoils the check for an empty dialog list.
    openToEveryone(rig.dir.path(), AllRights);
    if (folder) {
        QVERIFY(QDir(rig.dir.path()).mkdir("TORVIK.INI"));
    } else {
        // Both values differ from the defaults: had the file been read, the port would open and
        // Celsius would be off, and the checks after the start would fail.
        rig.writeIni("[DEFAULT]\nComPort=1\nCelsius=0\n");
        openToEveryone(path, QFileDevice::Permissions());
    }
    // Taken only after the files are laid out. Declared after the rig, it is destroyed before it,
    // so the rig's folder is removed once the user has ended.
    AsOrdinaryUser user;
    if (!user.permissionsCount())
        QSKIP("cannot give up root's rights here");
    TMainWindow& w = rig.start();
    QVERIFY(!w.serComm().Opened());
    QVERIFY(w.celsius());
    QVERIFY(rig.dialogs.asked().isEmpty());
    const QString refused = chooseFahrenheit(rig);
    QVERIFY2(refused.startsWith("Cannot write the settings file " + path), qPrintable(refused));
    QVERIFY(!w.celsius()); // the choice holds for this run
    w.close();
}

void TestSettingsFaults::unwritableFileIsReported() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    openToEveryone(rig.dir.path(), AllRights);
    // The folder stays writable, so putting a new file in place of this one would be possible. The
    // test demands a refusal instead, with the old contents intact.
    openToEveryone(rig.dir.filePath("TORVIK.INI"), ReadOnly);
    AsOrdinaryUser user;
    if (!user.permissionsCount())
        QSKIP("cannot give up root's rights here");
    TMainWindow& w = rig.start();
    QVERIFY(w.serComm().Opened());
    const QString refused = chooseFahrenheit(rig);
    QVERIFY2(refused.startsWith("Cannot write the settings file"), qPrintable(refused));
    QCOMPARE(rig.ini(), QByteArray("[DEFAULT]\nComPort=1\n"));
    w.close();
}

// The folder is closed to writing but the file itself is open to it.
void TestSettingsFaults::readOnlyFolderStillTakesTheSetting() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    openToEveryone(rig.dir.filePath("TORVIK.INI"), AllRights);
    openToEveryone(rig.dir.path(), ReadOnly);
    // Queued before the start, since the question comes up while the window starts.
    rig.dialogs.answerNext(MessageResult::No); // no DATA.TMP in a read-only folder
    // Kept outside the block so that it is checked only after the folder is open again. A failing
    // check returns at once and would otherwise leave a closed folder that the temporary directory
    // could not clear.
    QString refused;
    {
        AsOrdinaryUser user;
        if (!user.permissionsCount()) {
            // QSKIP returns from the test, so the folder has to be opened here as well.
            openToEveryone(rig.dir.path(), AllRights);
            QSKIP("cannot give up root's rights here");
        }
        rig.start();
        refused = chooseFahrenheit(rig);
        rig.window->close();
    }
    openToEveryone(rig.dir.path(), AllRights);
    QCOMPARE(refused, QString());
    // The file had no Celsius line; the new key is added after the existing one, which stays as it
    // was.
    QCOMPARE(rig.ini(), QByteArray("[DEFAULT]\nComPort=1\nCelsius=0\n"));
}

// A per-user folder that someone else could have prepared takes no settings of the user's.
void TestSettingsFaults::configFolderOpenToOthersIsRefused() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    QTemporaryDir home;
    const QString folder = home.filePath(".config/TORVIK");
    QVERIFY(QDir().mkpath(folder));
    openToEveryone(folder, AllRights);
    // The predicate answers no for every path, and the settings then belong in the per-user folder
    // under home, as the refusal below shows by naming it.
    TMainWindow& w = rig.start(
        chooseFileLocations(rig.dir.path(), UserFolders{home.path(), QString(), QString()},
                            QString(), [](const QString&) { return false; }));
    const QString refused = chooseFahrenheit(rig);
    QCOMPARE(refused, "Cannot keep " + folder + "/TORVIK.INI in the folder " + folder +
                          ": other users may write to it (permissions 0777)");
    // Hidden and system entries are listed too, so a leftover temporary file would also fail the
    // test. The file beside the program must not have taken the setting instead.
    QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                 QDir::NoDotAndDotDot));
    QCOMPARE(rig.ini(), QByteArray("[DEFAULT]\nComPort=1\n"));
    w.close();
}

TORVIK_TEST_MAIN(TestSettingsFaults)
#include "test_settingsfaults.moc"
