/*
 * Checks how script text becomes the list of replies that the simulator plays. Most cases pass
 * bytes straight to ReplyScript::parse, together with a file name that reappears in the error
 * messages; loadsFiles goes through real files with load. A script that parses hands out its lines
 * through next(), starting over after the last.
 */
#include "support/TestMain.h"
#include "tools/ReplyScript.h"

#include <QTemporaryDir>

class TestMeterSimScript : public QObject {
    Q_OBJECT

private slots:
    void accepted_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::newRow("one line") << QByteArray("DC 1.234 V\n") << QList<QByteArray>{"DC 1.234 V"};
        QTest::newRow("no final line end")
            << QByteArray("DC 1.234 V") << QList<QByteArray>{"DC 1.234 V"};
        // A line of blanks alone is skipped like an empty one, and "#DC 9 V" shows that the mark
        // needs no blank after it.
        QTest::newRow("comments and blank lines")
            << QByteArray("# bench\n\nDC 1.234 V\n   \n#DC 9 V\nRES OL Mohm\n")
            << QList<QByteArray>{"DC 1.234 V", "RES OL Mohm"};
        QTest::newRow("a hash later in the line is data")
            << QByteArray("XYZ 5 #\n") << QList<QByteArray>{"XYZ 5 #"};
        // Nothing is trimmed, so blanks count towards the length limit: the last row below has 14
        // visible characters and 6 blanks, exactly 20.
        QTest::newRow("blanks are kept")
            << QByteArray(" DC  1 V \n") << QList<QByteArray>{" DC  1 V "};
        QTest::newRow("odd replies pass as they are")
            << QByteArray("OL\nTEMP 25.0 ^C\n") << QList<QByteArray>{"OL", "TEMP 25.0 ^C"};
        QTest::newRow("exactly 20 characters")
            << QByteArray("RES 1.234 kohm      ") << QList<QByteArray>{"RES 1.234 kohm      "};
    }
    void accepted() {
        QFETCH(QByteArray, content);
        QFETCH(QList<QByteArray>, replies);
        QString error;
        const std::optional<ReplyScript> script =
            ReplyScript::parse(content, QStringLiteral("bench.txt"), &error);
        QVERIFY2(script, qPrintable(error));
        QCOMPARE(script->replies(), replies);
    }

    void rejected_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // 14 characters and 7 blanks make 21. The reported line is 3 because comments are counted
        // too, so the number matches what an editor shows.
        QTest::newRow("21 characters")
            << QByteArray("# ok\nDC 1 V\nRES 1.234 kohm       \n")
            << QStringLiteral("bench.txt:3: the reply is 21 characters long; at most 20 fit");
        QTest::newRow("carriage return")
            << QByteArray("DC 1 V\nDC 2 V\r\n")
            << QStringLiteral("bench.txt:2: the line contains a carriage return");
        QTest::newRow("Windows line ends, even on a comment")
            << QByteArray("# bench\r\nDC 1 V\r\n")
            << QStringLiteral("bench.txt:1: the line contains a carriage return");
        QTest::newRow("only comments")
            << QByteArray("# nothing\n\n")
            << QStringLiteral("bench.txt: the script holds no reply lines");
        QTest::newRow("empty") << QByteArray()
                               << QStringLiteral("bench.txt: the script holds no reply lines");
    }
    void rejected() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QString error;
        QVERIFY(!ReplyScript::parse(content, QStringLiteral("bench.txt"), &error));
        // Only the start is compared, so a message may go on after the expected text.
        QVERIFY2(error.startsWith(message), qPrintable(error));
    }

    void playsInTurnAndAgain() {
        QString error;
        std::optional<ReplyScript> script =
            ReplyScript::parse("A 1 V\n# skip\nB 2 V\nC 3 V\n", QStringLiteral("s"), &error);
        QVERIFY(script);
        QList<QByteArray> played;
        // Seven draws from three replies make two full rounds and one more, which shows the wrap
        // twice.
        for (int i = 0; i < 7; ++i)
            played.append(script->next());
        QCOMPARE(played, (QList<QByteArray>{"A 1 V", "B 2 V", "C 3 V", "A 1 V", "B 2 V", "C 3 V",
                                            "A 1 V"}));
    }

    void loadsFiles() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString good = dir.filePath(QStringLiteral("good.txt"));
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("DC 1.234 V\nDC OL V\n");
        // Closing writes out the buffered bytes; load opens the file separately and could
        // otherwise find it empty.
        file.close();

        QString error;
        const std::optional<ReplyScript> script = ReplyScript::load(good, &error);
        QVERIFY2(script, qPrintable(error));
        QCOMPARE(script->replies().size(), 2);

        const QString missing = dir.filePath(QStringLiteral("missing.txt"));
        QVERIFY(!ReplyScript::load(missing, &error));
        QVERIFY2(error.startsWith(QStringLiteral("cannot read the script ") + missing),
                 qPrintable(error));

        // A directory exists but cannot be read as a file, so this failure differs from the
        // missing file above and must still name the path.
        QVERIFY(!ReplyScript::load(dir.path(), &error));
        QVERIFY2(error.contains(dir.path()), qPrintable(error));
    }
};

TORVIK_TEST_MAIN(TestMeterSimScript)
#include "test_metersim_script.moc"
