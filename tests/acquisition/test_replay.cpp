#include "support/MainWindowRig.h"

#include "core/Replay.h"
#include "platform/Exception.h"
#include "support/TestMain.h"

#include <QLabel>

Q_DECLARE_METATYPE(ReplayLine)

class TestReplay : public QObject {
    Q_OBJECT

private slots:
    void splitsLines_data();
    void splitsLines();
    void readsNonEmptyLinesInOrder();
    void unreadableFileIsAnError();
    void recordedFileReloadsIntoTheSameSamples();
};

void TestReplay::splitsLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("recorded") << "12:00:01      DC   1.234 V"
                              << QStringList{"12:00:01", "DC", "1.234", "V"};
    QTest::newRow("fahrenheit blank")
        << "12:00:01    TEMP    77.0 `F" << QStringList{"12:00:01", "TEMP", "77.0", "`F"};
    QTest::newRow("overload, empty unit")
        << "12:00:01      DC   OL " << QStringList{"12:00:01", "DC", "OL", ""};
    QTest::newRow("long keyword") << "12:00:01   ABCDEFG   5 V"
                                  << QStringList{"12:00:01", "ABCDEFG", "5", "V"};
    QTest::newRow("unit keeps blanks")
        << "12:00:01      DC   1 m V  " << QStringList{"12:00:01", "DC", "1", "m V  "};
    QTest::newRow("no blank") << "garbage" << QStringList{"", "", "", "garbage"};
    QTest::newRow("blanks only") << "    " << QStringList{"", "", "", ""};
}

void TestReplay::splitsLines() {
    QFETCH(QString, line);
    const ReplayLine r = splitReplayLine(line);
    QTEST((QStringList{r.TimeText, r.FunctionCode, r.ValueText, r.UnitText}), "texts");
}

void TestReplay::readsNonEmptyLinesInOrder() {
    QTemporaryDir dir;
    QFile f(dir.filePath("a.dat"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("12:00:01      DC   1.0 V\r\n\r\n12:00:02      DC   2.0 V\r\n" + QByteArray(300, 'x') +
            "\r\n");
    f.close();
    QStringList values;
    QList<int> units;
    readDataFile(f.fileName(), [&](const ReplayLine& l) {
        values << l.ValueText;
        units << l.UnitText.size();
    });
    QCOMPARE(values, (QStringList{"1.0", "2.0", ""}));
    QCOMPARE(units.last(), 255);
}

void TestReplay::unreadableFileIsAnError() {
    QVERIFY_THROWS_EXCEPTION(InOutError,
                             readDataFile("/no/such/file.dat", [](const ReplayLine&) {}));
}

void TestReplay::recordedFileReloadsIntoTheSameSamples() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\nCelsius=0\n");
    TMainWindow& w = rig.start();
    const QString path = rig.startRecording();
    rig.reading("DC 12.34 mV");
    rig.reading("TEMP 25.0 ^C");
    rig.reading("DC OL V");
    w.End_MClick();

    w.ResetForReplay();
    QCOMPARE(w.sampleTables().lastIndex(), -1);
    w.setLoadingFile(true);
    readDataFile(path, [&](const ReplayLine& l) { w.replayReading(l); });
    w.setLoadingFile(false);

    QCOMPARE(w.sampleTables().lastIndex(), 2);
    QCOMPARE(w.sampleStore().read(0)->Value, 0.01234);
    // Recorded in Fahrenheit: not converted again.
    QCOMPARE(w.sampleStore().read(1)->Value, 77.0);
    QCOMPARE(w.sampleStore().read(1)->ReadingText, QString("77.0 `F"));
    QCOMPARE(w.sampleStore().read(2)->ReadingText, QString("OL V"));
    QCOMPARE(w.FunkLabel->text(), QString("DC"));
    QCOMPARE(w.MinLabel->text(), QString("0.000 V")); // restarted at the overload
}

TORVIK_TEST_MAIN(TestReplay)
#include "test_replay.moc"
