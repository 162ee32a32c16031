/*
 * Tests the reading of recorded data files, from raw bytes to the samples and texts in the main
 * window. The lower tests feed files or named pipes to the line reader, which hands each line to a
 * callback, and split the lines into time, function, value and unit. They cover line ends, failed
 * reads, the cut at 255 bytes and lines that cross read blocks. The last two replay lines into a
 * window between setLoadingFile(true) and setLoadingFile(false) and compare the outcome with a
 * recording or with a second window.
 */
#include "support/MainWindowRig.h"

#include "core/Replay.h"
#include "platform/Exception.h"
#include "support/TestMain.h"

#include <QLabel>

#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Every line of the file, split as File Load splits it.
void readFields(const QString& path, const std::function<void(const DataLineFields&)>& take) {
    readDataFileLines(path, [&](QLatin1String line) { take(splitDataLine(line)); });
}

// Joins value and unit with a bar, so an empty field stays visible: a line without a unit would
// give "1.0|".
QStringList valuesOf(const QString& path) {
    QStringList values;
    readFields(path, [&](const DataLineFields& l) {
        values << l.ValueText.toString() + "|" + l.UnitText.toString();
    });
    return values;
}

// The file is flushed and closed when f goes out of scope, so the path returned can be read at
// once. A second call with the same directory replaces the file.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    QFile f(dir.filePath("in.dat"));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// A named pipe fed by a thread: its size shows 0 however much it carries.
struct Pipe {
    // The order of the members matters: the path is built from the directory, and the thread,
    // started in the constructor's body, uses the path.
    QTemporaryDir dir;
    QString path = dir.filePath("pipe.dat");
    std::thread writer;

    explicit Pipe(std::function<void(QFile&)> write) {
        // The pipe must exist before the thread opens the path, since opening a missing file for
        // writing would create an ordinary one.
        mkfifo(QFile::encodeName(path).constData(), 0600);
        writer = std::thread([this, write] {
            QFile f(path);
            // Opening waits until a reader opens the other end. Unbuffered, each write goes
            // straight into the pipe and blocks while it is full.
            if (f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                write(f);
        });
    }
    // Waits for the writer, so a test has to open the pipe and read it to its end; otherwise the
    // writer stays blocked and this does not return.
    ~Pipe() { writer.join(); }
};

// Linux gives this in KiB, as the highest value so far. It does not fall when memory is freed, so
// a difference of two calls shows only growth beyond the earlier peak.
long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class TestReplay : public QObject {
    Q_OBJECT

private slots:
    void splitsLineBytes_data();
    void splitsLineBytes();
    void readsNonEmptyLinesInOrder();
    void unreadableFileIsAnError();
    void lineEnds_data();
    void lineEnds();
    void readsToTheEndWhateverSizeTheFileShows();
    void failedReadIsAnError();
    void overlongLineIsCutWhileItIsRead();
    void linesAcrossReadBlocksArriveWhole();
    void recordedFileReloadsIntoTheSameSamples();
    void loadShowsWhatEveryLineShownWouldHave();
};

// The line is split at its first blanks, and the rest belongs to the unit, inner and trailing
// blanks included. Without any blank the whole line is the unit and the other three fields are
// empty.
void TestReplay::splitsLineBytes_data() {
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

void TestReplay::splitsLineBytes() {
    QFETCH(QString, line);
    // Kept in a variable because the QLatin1String made from it only points at these bytes, and
    // the fields are read after the split.
    const QByteArray bytes = line.toLatin1();
    const DataLineFields f = splitDataLine(QLatin1String(bytes));
    QTEST((QStringList{f.TimeText.toString(), f.FunctionCode.toString(), f.ValueText.toString(),
                       f.UnitText.toString()}),
          "texts");
}

void TestReplay::readsNonEmptyLinesInOrder() {
    QTemporaryDir dir;
    QFile f(dir.filePath("a.dat"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Four lines, one of them empty. The 300 letters have no blank, so they all count as unit, cut
    // to 255, with an empty value.
    f.write("12:00:01      DC   1.0 V\r\n\r\n12:00:02      DC   2.0 V\r\n" + QByteArray(300, 'x') +
            "\r\n");
    f.close();
    QStringList values;
    QList<int> units;
    readFields(f.fileName(), [&](const DataLineFields& l) {
        values << l.ValueText.toString();
        units << int(l.UnitText.size());
    });
    QCOMPARE(values, (QStringList{"1.0", "2.0", ""}));
    QCOMPARE(units.last(), 255);
}

void TestReplay::unreadableFileIsAnError() {
    QVERIFY_THROWS_EXCEPTION(InOutError,
                             readDataFileLines("/no/such/file.dat", [](QLatin1String) {}));
}

// Expected entries are value and unit as valuesOf() joins them. Apart from the last row, each
// spells the same two lines in another way.
void TestReplay::lineEnds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("values");
    const QStringList two{"1.0|V", "2.0|V"};
    QTest::newRow("CR LF") << QByteArray("t   DC   1.0 V\r\nt   DC   2.0 V\r\n") << two;
    QTest::newRow("LF") << QByteArray("t   DC   1.0 V\nt   DC   2.0 V\n") << two;
    QTest::newRow("lone CR") << QByteArray("t   DC   1.0 V\rt   DC   2.0 V\r") << two;
    QTest::newRow("no end on the last line") << QByteArray("t   DC   1.0 V\nt   DC   2.0 V") << two;
    // CR LF, lone CR and lone LF are mixed here; however they are paired up, only empty lines
    // arise between the two readings, and those are skipped.
    QTest::newRow("blank lines of every kind")
        << QByteArray("\r\nt   DC   1.0 V\r\r\n\n\rt   DC   2.0 V\n\r\n") << two;
    QTest::newRow("Ctrl-Z after the last line")
        << QByteArray("t   DC   1.0 V\r\nt   DC   2.0 V\r\n\x1a") << two;
    QTest::newRow("Ctrl-Z ending the last line")
        << QByteArray("t   DC   1.0 V\r\nt   DC   2.0 V\x1a") << two;
    // Only a Ctrl-Z at the very end of the file is dropped. Here it stands where the unit would be
    // and comes through as the unit.
    QTest::newRow("Ctrl-Z elsewhere is text")
        << QByteArray("t   DC   1.0 \x1a\r\nt   DC   2.0 V\r\n")
        << QStringList{"1.0|\x1a", "2.0|V"};
}

void TestReplay::lineEnds() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QTEST(valuesOf(writeFile(dir, bytes)), "values");
}

// A reader that trusted the reported size would stop at once on these files, so the count and the
// last value show that it reads until the end.
void TestReplay::readsToTheEndWhateverSizeTheFileShows() {
    QByteArray text;
    for (int n = 0; n < 5000; ++n)
        text += "12:00:01      DC   " + QByteArray::number(n) + " V\r\n";
    // The writer refers to the text above, which is declared first and so outlives the pipe, whose
    // destructor joins the thread.
    Pipe pipe([&](QFile& f) {
        // Pieces of 1000 bytes do not fall on line ends, so reads can stop within a line. The text
        // has 133890 bytes: 23 for each line plus the digits of its number.
        for (qsizetype at = 0; at < text.size(); at += 1000)
            f.write(text.mid(at, 1000));
    });
    const QStringList values = valuesOf(pipe.path);
    QCOMPARE(values.size(), 5000);
    QCOMPARE(values.last(), QString("4999|V"));

    // A file under /proc shows size 0 too.
    QFile version("/proc/version");
    QVERIFY(version.open(QIODevice::ReadOnly));
    QCOMPARE(version.size(), 0);
    QStringList lines;
    readFields(version.fileName(),
               [&](const DataLineFields& l) { lines << l.UnitText.toString(); });
    QCOMPARE(lines.size(), 1);
    QVERIFY(!lines.first().isEmpty());
}

// The opening succeeds, so the exception has to come from the read itself. Taking the failure for
// the end of the file would pass a damaged file off as an empty one.
void TestReplay::failedReadIsAnError() {
    // Opens, but reading its start fails with EIO.
    QVERIFY_THROWS_EXCEPTION(InOutError, readDataFileLines("/proc/self/mem", [](QLatin1String) {}));
}

// Sends one line of 96 MiB through a pipe and checks that the reader keeps its start, skips the
// rest and finds the next line.
void TestReplay::overlongLineIsCutWhileItIsRead() {
    constexpr qsizetype LineBytes = 96 * 1024 * 1024;
    Pipe pipe([](QFile& f) {
        f.write("12:00:01      DC   1.0 ");
        // One block is written over and over, as the writer shares this process and its memory
        // counts in the peak too.
        const QByteArray block(1024 * 1024, 'u');
        for (qsizetype done = 0; done < LineBytes; done += block.size())
            f.write(block);
        f.write("\r\n12:00:02      DC   2.0 V\r\n");
    });
    const long before = peakKiB();
    QStringList units;
    readFields(pipe.path, [&](const DataLineFields& l) { units << l.UnitText.toString(); });
    QCOMPARE(units.size(), 2);
    // The text before the first u has 23 characters, so 255 - 23 = 232 of the letters remain after
    // the cut.
    QCOMPARE(units.first(), QString(255 - 23, 'u'));
    QCOMPARE(units.last(), QString("V"));
    // The limit is 16 MiB in KiB, far below the 96 MiB that holding the line would take, with room
    // for the writer's 1 MiB block.
    QVERIFY2(peakKiB() - before < 16 * 1024, "the long line was held in memory");
}

void TestReplay::linesAcrossReadBlocksArriveWhole() {
    // Lines of every length up to past the cut, with each kind of line end, so that lines and
    // CR LF pairs straddle the file's read blocks at many places.
    QByteArray file;
    QList<QByteArray> expected;
    const char* const ends[] = {"\r\n", "\n", "\r", "\r\n\r\n"};
    for (int n = 0; file.size() < 300 * 1024; ++n) {
        // The lengths run from 1 to 300: n = 0 gives 1, and n = 8 gives 1 + 296 = 297, which is
        // past the cut. As 37 and 300 share no factor, 300 lines in a row have 300 different
        // lengths.
        QByteArray line(1 + n * 37 % 300, char('A' + n % 26));
        // A digit in front makes neighbouring lines differ even at length 1, so a lost or swapped
        // line shows.
        line[0] = char('0' + n % 10);
        // The fourth kind of end adds an empty line, for which nothing is expected, since the
        // reader skips it.
        file += line + ends[n % 4];
        expected << line.left(255);
    }
    QTemporaryDir dir;
    QList<QByteArray> lines;
    int blocks = 0;
    readDataFileLines(
        writeFile(dir, file), [&](QLatin1String l) { lines << QByteArray(l.data(), l.size()); },
        [&] { ++blocks; });
    // Makes sure the file really came in several blocks; read in one piece, it would have no line
    // across a border and the test would prove nothing.
    QVERIFY(blocks >= 4);
    QCOMPARE(lines.size(), expected.size());
    for (qsizetype n = 0; n < lines.size(); ++n)
        QCOMPARE(lines[n], expected[n]);
}

// Records three readings, replays the file into the same window and checks that value, unit and
// text survive the way through the file.
void TestReplay::recordedFileReloadsIntoTheSameSamples() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\nCelsius=0\n");
    TMainWindow& w = rig.start();
    const QString path = rig.startRecording();
    rig.reading("DC 12.34 mV");
    // With Celsius=0 this is written as 25 * 9 / 5 + 32 = 77.0 `F.
    rig.reading("TEMP 25.0 ^C");
    rig.reading("DC OL V");
    // Ends the recording before the file is read back.
    w.End_MClick();

    w.ResetForReplay();
    // -1 means no sample is left, so the three found below must all come from the file.
    QCOMPARE(w.sampleTables().lastIndex(), -1);
    w.setLoadingFile(true);
    readDataFileLines(path, [&](QLatin1String l) { w.replayDataLine(l); });
    w.setLoadingFile(false);

    QCOMPARE(w.sampleTables().lastIndex(), 2);
    // The store keeps the base unit: 12.34 mV becomes 0.01234.
    QCOMPARE(w.sampleStore().read(0)->Value, 0.01234);
    // Recorded in Fahrenheit: not converted again.
    QCOMPARE(w.sampleStore().read(1)->Value, 77.0);
    QCOMPARE(w.sampleStore().read(1)->ReadingText, QString("77.0 `F"));
    QCOMPARE(w.sampleStore().read(2)->ReadingText, QString("OL V"));
    QCOMPARE(w.FunkLabel->text(), QString("DC"));
    QCOMPARE(w.MinLabel->text(), QString("0.000 V")); // restarted at the overload
}

void TestReplay::loadShowsWhatEveryLineShownWouldHave() {
    // Temperatures in both units, a unit that leaves the pictures as they are, overloads and
    // other functions in turn: what the window shows after a load, where the texts follow once
    // at the end, is what showing every line gives.
    const QList<QByteArray> lines{"t   TEMP   25.0 `C", "t     DC   1.5 V", "t   TEMP   77.0 `F",
                                  "t   TEMP   30.0 ?",  "t     DC   OL V",  "t    RES   1.2 kOhm",
                                  "t   TEMP   26.0 `C", "t   TEMP   OL `C", "t   TEMP   27.5 `C",
                                  "t   TEMP   28.0 ?"};
    // Each length from 1 to 10 is loaded on its own, so every line has its turn as the last one,
    // whose effect the window shows. Both windows are new each time, as nothing of a shorter run
    // may linger.
    for (int count = 1; count <= lines.size(); ++count) {
        MainWindowRig shown;
        MainWindowRig loaded;
        TMainWindow& each = shown.start();
        TMainWindow& once = loaded.start();
        each.ResetForReplay();
        once.ResetForReplay();
        once.setLoadingFile(true);
        for (int n = 0; n < count; ++n) {
            each.replayDataLine(QLatin1String(lines[n]));
            once.replayDataLine(QLatin1String(lines[n]));
        }
        // Must come before the comparison, because the texts are brought up to date when loading
        // ends.
        once.setLoadingFile(false);
        const auto texts = [](TMainWindow& w) {
            QStringList shownTexts;
            for (QLabel* l : std::initializer_list<QLabel*>{w.AktWertLabel, w.Panel2, w.FunkLabel,
                                                            w.MinLabel, w.MaxLabel, w.AveLabel,
                                                            w.RelDeltaLabel, w.RelProLabel})
                shownTexts << l->text();
            return shownTexts;
        };
        QCOMPARE(texts(once), texts(each));
        // One character for each picture in a fixed order, so a failed comparison shows which
        // picture differs. It asks isHidden() because the windows are not shown here, and
        // isVisible() would then be false for every picture.
        const auto pictures = [](TMainWindow& w) {
            QString visible;
            for (QLabel* p : {w.Image3, w.Image4, w.Image5, w.Image6, w.Image7, w.Image8, w.Image9,
                              w.Image10, w.Image11, w.Image12})
                visible += p->isHidden() ? '-' : '+';
            return visible;
        };
        QCOMPARE(pictures(once), pictures(each));
    }
}

TORVIK_TEST_MAIN(TestReplay)
#include "test_replay.moc"
