/*
 * Builds up one temporary tree and looks for the help page after each step: nothing is found while
 * the tree is empty, then the copy under the sibling share folder, then the one beside the
 * program. The steps lean on each other, so their order matters.
 */
#include "platform/qt/BrowserHelpEngine.h"

#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TestHelpEngine : public QObject {
    Q_OBJECT

private slots:
    void findsTheHelpBesideOrWhereInstalled();
};

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed open marks the test as failed but returns only from this helper, so the caller runs
    // on.
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

void TestHelpEngine::findsTheHelpBesideOrWhereInstalled() {
    QTemporaryDir root;
    const QString bin = root.filePath("usr/bin");
    QDir().mkpath(bin);
    QVERIFY(BrowserHelpEngine::locate("TORVIK.html", bin).isEmpty());

    touch(root.filePath("usr/share/torvik/TORVIK.html"));
    QCOMPARE(BrowserHelpEngine::locate("TORVIK.html", bin),
             root.filePath("usr/share/torvik/TORVIK.html"));

    // A copy beside the program is the one the user put there: it wins.
    touch(root.filePath("usr/bin/TORVIK.html"));
    QCOMPARE(BrowserHelpEngine::locate("TORVIK.html", bin), root.filePath("usr/bin/TORVIK.html"));
}

TORVIK_TEST_MAIN(TestHelpEngine)
#include "test_helpengine.moc"
