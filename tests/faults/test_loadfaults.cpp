#include "support/FileLoadRig.h"

#include "support/TestMain.h"

#include <QLabel>

#include <sys/resource.h>

// Data files as File Load meets them: every line ending there is, missing or odd ends, overlong
// lines, junk, a file that fails while it is read, and a very large file.
class TestLoadFaults : public QObject {
    Q_OBJECT

private slots:
    void oddFiles_data();
    void oddFiles();
    void fileThatFailsWhileRead();
    void veryLargeFileKeepsMemoryFlat();
};

namespace {

struct Rig : FileLoadRig {
    Rig() { wireGraph(); }
};

QByteArray line(int n) {
    return QStringLiteral("12:00:%1      DC   %2 V")
        .arg(n % 60, 2, 10, QLatin1Char('0'))
        .arg(n)
        .toLatin1();
}

QByteArray lines(int count, const QByteArray& end) {
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += line(i) + end;
    return text;
}

// Bytes of every value but the line ends and Ctrl-Z, a line end every 50; the same every run.
QByteArray junk(int lineCount) {
    QByteArray text;
    quint32 state = 12345;
    for (int i = 0; i < lineCount; ++i) {
        for (int j = 0; j < 50; ++j) {
            state = state * 1103515245u + 12345u;
            char c = char(state >> 24);
            if (c == '\r' || c == '\n' || c == '\x1a')
                c = ' ';
            text += c;
        }
        text += "\r\n";
    }
    return text;
}

long peakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

void TestLoadFaults::oddFiles_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QString>("lastValue"); // of the last sample; empty: not checked

    QTest::newRow("CR LF") << lines(3, "\r\n") << 3 << "3";
    QTest::newRow("LF only") << lines(3, "\n") << 3 << "3";
    QTest::newRow("CR only") << lines(3, "\r") << 3 << "3";
    QTest::newRow("no final line end") << lines(3, "\r\n").chopped(2) << 3 << "3";
    QTest::newRow("a final Ctrl-Z") << lines(3, "\r\n") + "\x1a" << 3 << "3";
    QTest::newRow("a 300-character line")
        << line(1) + "\r\n" + line(2) + QByteArray(274, 'x') + "\r\n" + line(3) + "\r\n"
        << 3 << "3";
    QTest::newRow("a line of 8 MB")
        << line(1) + QByteArray(8 << 20, 'x') + "\r\n" + line(2) + "\r\n"
        << 2 << "2";
    QTest::newRow("binary junk") << junk(40) << 40 << QString();
    QTest::newRow("binary junk without a line end") << junk(1).chopped(2) << 1 << QString();
}

// Each file loads without a box, one sample a line: a long line is cut at 255 characters and its
// rest never becomes a sample of its own.
void TestLoadFaults::oddFiles() {
    QFETCH(QByteArray, contents);
    QFETCH(int, samples);
    QFETCH(QString, lastValue);

    Rig rig;
    rig.loadFile(rig.writeFile(contents));
    QVERIFY(rig.dialogs.asked().isEmpty());
    TMainWindow& w = *rig.window;
    QVERIFY(!w.loadingFile());
    QCOMPARE(w.sampleTables().lastIndex(), samples - 1);
    const Measurement& m = w.measurement();
    QVERIFY(m.TimeText.size() + m.FunctionCode.size() + m.ValueText.size() + m.UnitText.size() <=
            255);
    if (!lastValue.isEmpty()) {
        QCOMPARE(m.ValueText, lastValue);
        QCOMPARE(m.UnitText, QString("V"));
        QCOMPARE(w.sampleStore().read(0)->TimeText, QString("12:00:01"));
    }
}

// /proc/self/mem of this process: it opens, and its first read fails.
void TestLoadFaults::fileThatFailsWhileRead() {
    Rig rig;
    rig.reading("DC 1.234 V");
    rig.loadFile("/proc/self/mem");
    QCOMPARE(rig.dialogs.askedTexts(), QStringList{"File can not open!"});
    QVERIFY(!rig.window->loadingFile());
    QVERIFY(!rig.note.isVisible());
}

// 16 MB of lines: the samples go to DATA.TMP, and memory stays where it was.
void TestLoadFaults::veryLargeFileKeepsMemoryFlat() {
#ifdef __SANITIZE_ADDRESS__
    QSKIP("the address sanitizer holds freed memory back, so the peak grows anyway");
#endif
    Rig rig;
    const QString path = rig.dir.filePath("big.dat");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray block = lines(10000, "\r\n");
        while (f.size() < (16 << 20))
            f.write(block);
    }
    // A small file first, so that every table and window has reached its working size.
    rig.loadFile(rig.writeFile(lines(2000, "\r\n")));
    const long before = peakKilobytes();
    rig.loadFile(path);
    const long grown = peakKilobytes() - before;
    QVERIFY(rig.dialogs.asked().isEmpty());
    QVERIFY(rig.window->sampleTables().lastIndex() > 500000);
    QVERIFY2(grown < 8 * 1024, qPrintable(QString("peak memory grew by %1 KiB").arg(grown)));
}

TORVIK_TEST_MAIN(TestLoadFaults)
#include "test_loadfaults.moc"
