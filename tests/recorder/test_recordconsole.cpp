/*
 * Runs the built torvik-record.exe as a child process, once per table row, and compares its exit
 * code and parts of what it printed. The program is found through an environment variable or a
 * path relative to this test's own executable.
 */
#include "support/TestMain.h"

#include <QDir>
#include <QProcess>

namespace {

QString programPath() {
    // An unset variable and an empty one both lead to the relative path.
    QString folder = qEnvironmentVariable("TORVIK_BIN_DIR");
    if (folder.isEmpty())
        folder = QDir(QCoreApplication::applicationDirPath()).filePath("../../bin");
    return QDir(folder).filePath("torvik-record.exe");
}

} // namespace

// torvik-record as a Windows console program answers on its command line. (Ctrl+C is sent by
// scripts/test-windows: Wine turns a SIGINT into it, and has no GenerateConsoleCtrlEvent.)
class TestRecordConsole : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
};

void TestRecordConsole::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out"); // part of standard output
    QTest::addColumn<QString>("err"); // part of standard error

    // The version macro is joined to its neighbours as a string literal. The line ends are CR LF,
    // as the console program writes them.
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << "torvik-record " TORVIK_VERSION
                                "\r\nMQTT publishing: not in this build\r\n"
                             << "";
    QTest::newRow("help") << QStringList{"--help"} << 0
                          << "Ctrl+Break prints the link's health; Ctrl+C and closing the console "
                             "end the recording cleanly."
                          << "";
    // Bad usage exits with 2, and a port that cannot be opened, in the next row, with 3.
    QTest::newRow("a bad option") << QStringList{"--samples", "many"} << 2 << ""
                                  << "--samples takes a whole number";
    // COM87 must not exist on the machine. It appears as COM1 because a port given by its own name
    // takes that number.
    QTest::newRow("a port past COM9 by its own name")
        << QStringList{"--port", "COM87"} << 3 << ""
        << "cannot open COM1 (COM87): Missing Hardware";
    // The ports differ between machines, so only the exit code is really tested: an empty expected
    // part matches any output.
    QTest::newRow("the port list") << QStringList{"--list-ports"} << 0 << ""
                                   << "";
}

void TestRecordConsole::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess recorder;
    recorder.start(programPath(), arguments);
    // Also fails when the program could not be started. The exit code and the full output are
    // there only once it has ended.
    QVERIFY(recorder.waitForFinished(20000));
    const QByteArray output = recorder.readAllStandardOutput();
    const QByteArray errors = recorder.readAllStandardError();
    QTEST(recorder.exitCode(), "code");
    QVERIFY2(QString::fromLocal8Bit(output).contains(out), output.constData());
    QVERIFY2(QString::fromLocal8Bit(errors).contains(err), errors.constData());
    // A failure is explained in exactly one line.
    if (recorder.exitCode() != 0)
        QCOMPARE(errors.count('\n'), 1);
}

TORVIK_TEST_MAIN(TestRecordConsole)
#include "test_recordconsole.moc"
