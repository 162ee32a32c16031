/*
 * Checks the menu files that XdgMenu and DesktopEntry produce by reading them back: entries
 * through DesktopEntryReader.h, the merged menu through readMenu. Before each test, init points
 * the XDG variables into a new temporary folder, and XdgMenu::fromEnvironment is called after
 * that, so the files land there. The tests cover quoting of the program path, the choice of base
 * folders, a second installation, links found in the way and places that cannot be written.
 */
#include "installer/DesktopEntry.h"
#include "installer/DesktopMenu.h"

#include "support/TestMain.h"
#include "tests/installer/DesktopEntryReader.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// The texts readMenu finds; all four stay empty if the file cannot be opened or is not well
// formed.
struct MergedMenu {
    QString root, name, directory, category;
};

// Keeps the names of the open elements as a path and compares it whole. The depth therefore tells
// the two Name elements apart: Menu/Name is the root's, Menu/Menu/Name the group's.
MergedMenu readMenu(const QString& path) {
    QFile file(path);
    MergedMenu menu;
    if (!file.open(QIODevice::ReadOnly))
        return menu;
    QXmlStreamReader xml(&file);
    QStringList open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement())
            open.removeLast();
        if (!xml.isStartElement())
            continue;
        open.append(xml.name().toString());
        const QString inside = open.join('/');
        QString* field = inside == "Menu/Name"                    ? &menu.root
                         : inside == "Menu/Menu/Name"             ? &menu.name
                         : inside == "Menu/Menu/Directory"        ? &menu.directory
                         : inside == "Menu/Menu/Include/Category" ? &menu.category
                                                                  : nullptr;
        if (field) {
            *field = xml.readElementText();
            // readElementText has already consumed the end tag, so the loop will not see it.
            // Without this the path would stay at Menu/Name and the group would be looked for
            // under Menu/Name/Menu.
            open.removeLast();
        }
    }
    // Drops what was read before the error, so a damaged file cannot pass on its first half.
    if (xml.hasError())
        return {};
    return menu;
}

// Leaves an empty file at path, creating the folders above it; failures() uses it to occupy a name
// that is needed as a folder.
void makeFile(const QString& path) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestDesktopMenu : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again for each data row, so no row sees
    // another's files.
    void init();

    void programPathStaysOneArgument_data();
    void programPathStaysOneArgument();
    void baseDirectory_data();
    void baseDirectory();

    void registersGroupAndItem();
    void defaultsUnderHome();
    void reinstallReplacesTheItem();
    void plantedLinksAreReplacedNotFollowed();
    void failures_data();
    void failures();

private:
    // Replacing the pointer in init deletes the previous folder with its contents. The data and
    // config folders inside do not exist until a test or the menu code creates them.
    std::unique_ptr<QTemporaryDir> dir_;
    QString data() const { return dir_->filePath("data"); }
    QString config() const { return dir_->filePath("config"); }
};

void TestDesktopMenu::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    qputenv("XDG_DATA_HOME", data().toUtf8());
    qputenv("XDG_CONFIG_HOME", config().toUtf8());
}

void TestDesktopMenu::programPathStaysOneArgument_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("plain") << "/home/anna/TORVIK/TORVIK";
    QTest::newRow("blanks") << "/home/anna/my programs/TORVIK";
    // Without quotes the leading blank would be taken for a separator and lost.
    QTest::newRow("leading blank") << " /odd/TORVIK";
    QTest::newRow("quote") << "/home/anna/say \"hi\"/TORVIK";
    QTest::newRow("shell characters") << "/home/anna/$HOME `id` a;b&c|d>e<f*g?h#i(j)k~/TORVIK";
    QTest::newRow("backslash") << "/home/anna/back\\slash\\/TORVIK";
    // Each percent sign has to be doubled in the entry. Written as it stands, 100%u%% would read
    // back as 100%u%, one sign short.
    QTest::newRow("percent, not a field code") << "/home/anna/100%u%%/TORVIK";
    QTest::newRow("tab and newline") << "/home/anna/a\tb\nc/TORVIK";
    // With its quotes left unescaped this path would split into two arguments, /tmp/x and
    // --evil/TORVIK.
    QTest::newRow("injected argument") << "/tmp/x\" \"--evil/TORVIK";
    QTest::newRow("non-ASCII") << "/home/anna/M\u00FCller \u00B4s/TORVIK";
}

void TestDesktopMenu::programPathStaysOneArgument() {
    QFETCH(QString, program);
    const QString text =
        DesktopEntry::applicationEntry("TORVIK V2.02", program, program + ".png", "/w", "X-T");
    QString exec;
    for (const QString& line : text.split('\n')) {
        if (line.startsWith("Exec="))
            exec = line.mid(5);
    }
    // A raw line break from the path, in any key, would raise the count and could start a line of
    // its own; it has to be written as an escape.
    QCOMPARE(text.count('\n'), 9);
    // The line is raw text here, so the string escapes are undone before the quoting. A missing
    // Exec line gives an empty list and fails too.
    QCOMPARE(execArguments(unescapeValue(exec)), QStringList{program});
}

void TestDesktopMenu::baseDirectory_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("set") << "/srv/data"
                         << "/srv/data";
    QTest::newRow("unset or empty") << ""
                                    << "/home/anna/.local/share";
    // A relative value is treated like none at all, not resolved against the home or the current
    // folder.
    QTest::newRow("relative is ignored") << "data"
                                         << "/home/anna/.local/share";
}

void TestDesktopMenu::baseDirectory() {
    QFETCH(QString, variable);
    QFETCH(QString, expected);
    QCOMPARE(XdgMenu::baseDirectory(variable, "/home/anna", ".local/share"), expected);
}

void TestDesktopMenu::registersGroupAndItem() {
    XdgMenu menu = XdgMenu::fromEnvironment();
    QVERIFY(menu.createGroup("TORVIK"));
    // The blanks make the Exec value need quotes, while Icon and Path must come back as plain
    // text.
    const QString installed = dir_->filePath("to my dir");
    QVERIFY(menu.addItem(installed + "/TORVIK", "TORVIK V2.02", installed + "/TORVIK.png"));

    const auto directory = readEntry(data() + "/desktop-directories/torvik-TORVIK.directory");
    QCOMPARE(directory.value("Type"), QString("Directory"));
    QCOMPARE(directory.value("Name"), QString("TORVIK"));

    const MergedMenu group = readMenu(config() + "/menus/applications-merged/torvik-TORVIK.menu");
    // Merged into the desktop's own applications menu.
    QCOMPARE(group.root, QString("Applications"));
    QCOMPARE(group.name, QString("TORVIK"));
    // A bare file name, not a path: the file itself is the one read above from
    // desktop-directories.
    QCOMPARE(group.directory, QString("torvik-TORVIK.directory"));

    const auto item = readEntry(data() + "/applications/torvik-TORVIK_V2.02.desktop");
    QCOMPARE(item.value("Type"), QString("Application"));
    QCOMPARE(item.value("Name"), QString("TORVIK V2.02"));
    QCOMPARE(execArguments(item.value("Exec")), QStringList{installed + "/TORVIK"});
    QCOMPARE(item.value("Icon"), installed + "/TORVIK.png");
    QCOMPARE(item.value("Path"), installed);
    // The item is in the group through the category the group includes.
    QVERIFY(!group.category.isEmpty());
    // Categories is a list in which each element ends with a semicolon, hence the one added here.
    QCOMPARE(item.value("Categories"), group.category + ";");
}

void TestDesktopMenu::defaultsUnderHome() {
    const QByteArray home = qgetenv("HOME");
    // One variable is missing and the other is set but empty; both must lead to the default
    // folders under HOME.
    qunsetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", "");
    qputenv("HOME", dir_->path().toUtf8());
    XdgMenu menu = XdgMenu::fromEnvironment();
    const bool group = menu.createGroup("TORVIK");
    const bool item = menu.addItem("/opt/TORVIK/TORVIK", "TORVIK V2.02", "/opt/TORVIK/TORVIK.png");
    // Restored before the checks, because a failing QVERIFY returns at once and would leave later
    // tests with the temporary HOME. The XDG variables need no such care, as init sets them again.
    qputenv("HOME", home);
    QVERIFY(group && item);
    QVERIFY(QFile::exists(dir_->filePath(".local/share/applications/torvik-TORVIK_V2.02.desktop")));
    QVERIFY(
        QFile::exists(dir_->filePath(".local/share/desktop-directories/torvik-TORVIK.directory")));
    QVERIFY(QFile::exists(dir_->filePath(".config/menus/applications-merged/torvik-TORVIK.menu")));
}

void TestDesktopMenu::reinstallReplacesTheItem() {
    XdgMenu first = XdgMenu::fromEnvironment();
    QVERIFY(first.createGroup("TORVIK"));
    QVERIFY(first.addItem("/old/TORVIK", "TORVIK V2.02", "/old/TORVIK.png"));
    // A new object stands for a second run of the installer, which knows of the first only through
    // the files on disk.
    XdgMenu second = XdgMenu::fromEnvironment();
    QVERIFY(second.createGroup("TORVIK"));
    QVERIFY(second.addItem("/new/TORVIK", "TORVIK V2.02", "/new/TORVIK.png"));
    const auto item = readEntry(data() + "/applications/torvik-TORVIK_V2.02.desktop");
    QCOMPARE(execArguments(item.value("Exec")), QStringList{"/new/TORVIK"});
    // The file name follows from the title, which is the same in both runs, so the second entry
    // must take the first one's place.
    QCOMPARE(QDir(data() + "/applications").entryList(QDir::Files).size(), 1);
}

// A link in the place of a menu file leads nowhere the installer writes: it is replaced.
void TestDesktopMenu::plantedLinksAreReplacedNotFollowed() {
    XdgMenu menu = XdgMenu::fromEnvironment();
    const QString victim = dir_->filePath("victim");
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("precious");
    file.close();
    // The paths come from the menu object itself, so the links sit exactly where it will write.
    const QStringList planted{menu.directoryFile("TORVIK"), menu.menuFile("TORVIK"),
                              menu.entryFile("TORVIK V2.02")};
    for (const QString& path : planted) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(QFile::link(victim, path));
    }
    QVERIFY(menu.createGroup("TORVIK"));
    QVERIFY(menu.addItem("/opt/TORVIK/TORVIK", "TORVIK V2.02", "/opt/TORVIK/TORVIK.png"));
    // The 8 bytes of "precious": writing through any of the links would have changed the size.
    QCOMPARE(QFileInfo(victim).size(), 8);
    for (const QString& path : planted) {
        QVERIFY2(!QFileInfo(path).isSymLink(), qPrintable(path));
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    }
}

void TestDesktopMenu::failures_data() {
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("item");
    QTest::newRow("data home is a file") << "data" << false << false;
    // The group's menu file belongs under config and fails, but the entry goes under data, so the
    // item can still be added.
    QTest::newRow("config home is a file") << "config" << false << true;
    QTest::newRow("entry name taken by a folder")
        << "data/applications/torvik-TORVIK_V2.02.desktop/" << true << false;
}

void TestDesktopMenu::failures() {
    QFETCH(QString, blocked);
    QFETCH(bool, group);
    QFETCH(bool, item);
    // The trailing slash in a row asks for a folder at that path instead of a file. A file cannot
    // replace that folder, so addItem has to report failure.
    if (blocked.endsWith('/'))
        QVERIFY(QDir().mkpath(dir_->filePath(blocked)));
    else
        makeFile(dir_->filePath(blocked));
    XdgMenu menu = XdgMenu::fromEnvironment();
    QCOMPARE(menu.createGroup("TORVIK"), group);
    QCOMPARE(menu.addItem("/opt/TORVIK/TORVIK", "TORVIK V2.02", "/opt/TORVIK/TORVIK.png"), item);
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included below.
TORVIK_TEST_MAIN(TestDesktopMenu)
#include "test_desktop_menu.moc"
