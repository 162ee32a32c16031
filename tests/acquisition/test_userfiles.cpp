#include "support/MainWindowRig.h"

#include "support/TestMain.h"

#include <QDir>
#include <QRadioButton>
#include <QToolButton>

// A program installed for all users: its folder only lends the defaults; each user's settings
// and sample store live in that user's own folders.
class TestUserFiles : public QObject {
    Q_OBJECT

private slots:
    void theProgramFolderOnlyLendsTheDefaults();
    void twoUsersAtOnceEachHaveTheirOwnStore();
};

namespace {

QByteArray fileContents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

FileLocations perUser(const QString& programDir, const QString& home) {
    return chooseFileLocations(programDir, UserFolders{home, QString(), QString()}, QString(),
                               [](const QString&) { return false; });
}

} // namespace

void TestUserFiles::theProgramFolderOnlyLendsTheDefaults() {
    const QByteArray defaults = "[DEFAULT]\nComPort=1\nCelsius=0\n";
    MainWindowRig rig(defaults);
    QTemporaryDir home;
    const FileLocations files = perUser(rig.dir.path(), home.path());
    TMainWindow& w = rig.start(files);

    QCOMPARE(w.portNumber(), 1);
    QVERIFY(w.serComm().Opened());
    QVERIFY(!w.celsius());
    QCOMPARE(w.sampleStorePath(), home.filePath(".local/state/TORVIK/DATA.TMP"));
    QVERIFY(w.sampleStore().isOpen());
    rig.reading("DC 1.234 V");
    QCOMPARE(w.sampleStore().read(0)->ReadingText, QString("1.234 V"));

    // The first setting the user changes makes their own file, with their folder.
    rig.dialogs.onNextDialog([](QDialog& d) {
        static_cast<TTempWindow&>(d).TempCelsius->setChecked(true);
        return int(QDialog::Accepted);
    });
    w.Temp_MClick();
    QVERIFY(w.celsius());
    QCOMPARE(w.iniPath(), home.filePath(".config/TORVIK/TORVIK.INI"));
    QCOMPARE(fileContents(w.iniPath()), QByteArray("[DEFAULT]\nCelsius=1\n"));

    w.ExitButton->click();
    QVERIFY(!QFileInfo::exists(home.filePath(".local/state/TORVIK/DATA.TMP")));
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"TORVIK.INI"});
    QCOMPARE(rig.ini(), defaults);

    // The next start takes the user's own value over the default, and the rest from the defaults.
    MainWindowRig again(defaults);
    TMainWindow& next = again.start(perUser(again.dir.path(), home.path()));
    QVERIFY(next.celsius());
    QCOMPARE(next.portNumber(), 1);
}

void TestUserFiles::twoUsersAtOnceEachHaveTheirOwnStore() {
    MainWindowRig ann("[DEFAULT]\nComPort=1\n");
    MainWindowRig bob;
    QTemporaryDir annHome;
    QTemporaryDir bobHome;
    TMainWindow& annWindow = ann.start(perUser(ann.dir.path(), annHome.path()));
    // Both run the one program from the one folder.
    TMainWindow& bobWindow = bob.start(perUser(ann.dir.path(), bobHome.path()));

    QVERIFY(bob.dialogs.askedTexts().isEmpty());
    QVERIFY(annWindow.sampleStore().isOpen());
    QVERIFY(bobWindow.sampleStore().isOpen());
    QVERIFY(annWindow.sampleStorePath() != bobWindow.sampleStorePath());
    ann.reading("DC 1.234 V");
    QCOMPARE(annWindow.sampleStore().recordCount(), 1);
    QCOMPARE(bobWindow.sampleStore().recordCount(), 0);
}

TORVIK_TEST_MAIN(TestUserFiles)
#include "test_userfiles.moc"
