/*
 * Checks how the sample list chooses its top sample and fills its rows, with no window: a client
 * height gives the size and a fake store stands for the disk. A typical test sets the height, puts
 * the view in AUTO or manual mode, sends one command and compares the top index or the page.
 * Records carry a tag in their time text, "m" from the in-memory table and "f" from the store, so
 * comparing texts also proves which source filled a row. Indexes count from 0, while the numbers
 * given as text or to showSample count from 1.
 */
#include "list/ListView.h"

#include "support/FakeStore.h"
#include "support/TestMain.h"

#include <limits>

namespace {

// Also passed to expectRows as a first-from-memory index that no expected row reaches, which makes
// every row a store row.
constexpr qint32 MaxIndex = std::numeric_limits<qint32>::max();

// The client height that leaves room for lastRow + 1 rows.
int heightFor(int lastRow) {
    // The inverse of listlayout::lastRowFor: lastRow 9 gives 180, and (180 - 30) / 15 - 1 is 9
    // again. Negative rows work too, as -3 gives a height of 0.
    return 30 + 15 * (lastRow + 1);
}

// describe looks at the time text alone, so that field has to hold both the tag and the index,
// such as "m7" for sample 7 of the table.
SampleRecord record(qint32 index, const QString& tag = QStringLiteral("s")) {
    SampleRecord r;
    r.TimeText = QStringLiteral("%1%2").arg(tag).arg(index);
    r.ReadingText = QStringLiteral("%1 V").arg(index);
    r.FunctionCode = QStringLiteral("DC");
    return r;
}

// The newest samples as the in-memory table holds them: entry k is sample lastIndex - k.
RecentTable recentFor(qint32 lastIndex) {
    RecentTable recent;
    // The second bound stops at sample 0. With lastIndex 3 only entries 0 to 3 are filled, and
    // with -1 none is, the rest staying as default records.
    for (qint32 k = 0; k < qint32(recent.size()) && k <= lastIndex; ++k)
        recent[std::size_t(k)] = record(lastIndex - k, QStringLiteral("m"));
    return recent;
}

// What the store holds: records tagged "f".
SampleRecord stored(qint32 index) {
    return record(index, QStringLiteral("f"));
}

// "row:index:time" for each row, so a mismatch names the row.
QStringList describe(const ListPage& page) {
    QStringList rows;
    for (const ListRow& row : page.rows)
        rows << QStringLiteral("%1:%2:%3").arg(row.row).arg(row.index).arg(row.record.TimeText);
    return rows;
}

// Rows from `firstRow` showing consecutive samples from `first`, each from memory ("m") or the
// store ("f").
QStringList expectRows(qint32 first, int count, qint32 firstFromMemory, int firstRow = 0) {
    QStringList rows;
    for (int r = 0; r < count; ++r) {
        const qint32 index = first + r;
        // expectRows(50, 150, 100) gives f50 to f99 on rows 0 to 49, then m100 to m199 on rows 50
        // to 149. firstRow shifts the row numbers only, not the samples.
        const QString tag = index >= firstFromMemory ? QStringLiteral("m") : QStringLiteral("f");
        rows << QStringLiteral("%1:%2:%3%4").arg(firstRow + r).arg(index).arg(tag).arg(index);
    }
    return rows;
}

// Returns a view in manual mode, because showSample leaves AUTO; a test that wants AUTO from here
// must call follow afterwards. top has to be below MaxIndex, or top + 1 overflows.
ListView viewAt(int lastRow, qint32 top) {
    ListView view;
    view.setClientHeight(heightFor(lastRow));
    view.showSample(top + 1);
    return view;
}

// The commands that move back take no lastIndex, since sample 0 is their limit. "pos" has no
// number of its own in the tables, so lastIndex doubles as the index it should bring to the top.
void run(ListView& view, const QString& command, qint32 lastIndex) {
    if (command == "first")
        view.firstValue();
    else if (command == "last")
        view.lastValue(lastIndex);
    else if (command == "lastLine")
        view.lastLine();
    else if (command == "nextLine")
        view.nextLine(lastIndex);
    else if (command == "lastPage")
        view.lastPage();
    else if (command == "nextPage")
        view.nextPage(lastIndex);
    else if (command == "pos")
        view.showSample(lastIndex + 1);
    else
        QFAIL(qPrintable("unknown command " + command));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name. The two names must stay in step. There are no fields, so no test
// depends on what another left behind.
class TestListView : public QObject {
    Q_OBJECT

private slots:
    void lastRowFromClientHeight_data();
    void lastRowFromClientHeight();
    void sampleNumbers_data();
    void sampleNumbers();
    void printRange_data();
    void printRange();
    void commandClamps_data();
    void commandClamps();
    void everyCommandButAutoLeavesAuto();
    void newSampleInAutoMode_data();
    void newSampleInAutoMode();
    void newSampleInManualModeMovesNothing();
    void restartFromOtherWindows();
    void autoPage_data();
    void autoPage();
    void autoPageWithAFailingStoreKeepsTheNewestRows();
    void manualPage_data();
    void manualPage();
    void manualPageReadsOnlyTheVisibleRows();
    void nothingToShow_data();
    void nothingToShow();
};

// The expected values follow (height - 30) / 15 - 1 in integer division. A height of 435 gives 27
// - 1 = 26; 16 gives -14 / 15 = 0, hence -1 and not -2; 0 gives -2 - 1 = -3. The result is not
// capped, as 1545 gives 100.
void TestListView::lastRowFromClientHeight_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("lastRow");
    QTest::newRow("initial client") << 435 << 26;
    QTest::newRow("exactly one row") << 45 << 0;
    QTest::newRow("one pixel short of a row") << 44 << -1;
    QTest::newRow("just the caption") << 30 << -1;
    QTest::newRow("below the caption truncates toward zero") << 16 << -1;
    QTest::newRow("no client") << 0 << -3;
    QTest::newRow("hundred rows") << 1530 << 99;
    QTest::newRow("more than the table") << 1545 << 100;
}

void TestListView::lastRowFromClientHeight() {
    QFETCH(int, height);
    QFETCH(int, lastRow);
    QCOMPARE(listlayout::lastRowFor(height), lastRow);
}

// The number column is what the text alone yields, and accepted adds the check against the samples
// present. "26" with lastIndex 24 still reads as 26, but only 25 samples exist, so it is refused.
void TestListView::sampleNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("lastIndex");
    QTest::addColumn<int>("number"); // 0: no number
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << "" << 24 << 0 << false;
    QTest::newRow("zero") << "0" << 24 << 0 << false;
    QTest::newRow("first") << "1" << 24 << 1 << true;
    QTest::newRow("the newest") << "25" << 24 << 25 << true;
    QTest::newRow("beyond the count") << "26" << 24 << 26 << false;
    QTest::newRow("leading zeros") << "00000025" << 24 << 25 << true;
    QTest::newRow("letter at the end") << "1a" << 24 << 0 << false;
    QTest::newRow("letter in front") << "a1" << 24 << 0 << false;
    QTest::newRow("inner blank") << "1 2" << 24 << 0 << false;
    QTest::newRow("leading blank") << " 5" << 24 << 0 << false;
    QTest::newRow("sign") << "+5" << 24 << 0 << false;
    QTest::newRow("minus") << "-5" << 24 << 0 << false;
    // U+0665 is a decimal digit in Unicode, so a test for digits in general would let it through;
    // only 0 to 9 count.
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\u0665") << 24 << 0 << false;
    QTest::newRow("no samples yet") << "1" << -1 << 1 << false;
    // The sample count here would be lastIndex + 1, which does not fit in 32 bits, so the range
    // check must not form it in that type.
    QTest::newRow("largest 32-bit") << "2147483647" << MaxIndex << MaxIndex << true;
    QTest::newRow("beyond 32 bits") << "2147483648" << MaxIndex << 0 << false;
}

void TestListView::sampleNumbers() {
    QFETCH(QString, text);
    QFETCH(qint32, lastIndex);
    QFETCH(int, number);
    QFETCH(bool, accepted);
    // value_or(0) folds a missing number into 0, so the "zero" row passes whether the text yields
    // 0 or nothing.
    QCOMPARE(sampleNumber(text).value_or(0), number);
    QCOMPARE(positionAccepted(text, lastIndex), accepted);
}

// Both texts must be valid numbers from 1 up, and the begin must be strictly below the end. No
// sample count is involved, which is why 99999999 can stand as an open end.
void TestListView::printRange_data() {
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("initial texts") << "1"
                                   << "99999999" << true;
    QTest::newRow("equal") << "5"
                           << "5" << false;
    QTest::newRow("reversed") << "9"
                              << "5" << false;
    QTest::newRow("zero begin") << "0"
                                << "5" << false;
    QTest::newRow("zero end") << "1"
                              << "0" << false;
    QTest::newRow("empty begin") << ""
                                 << "5" << false;
    QTest::newRow("empty end") << "1"
                               << "" << false;
    QTest::newRow("letter in begin") << "1x"
                                     << "5" << false;
    QTest::newRow("blank in end") << "1"
                                  << "5 " << false;
}

void TestListView::printRange() {
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(bool, accepted);
    QCOMPARE(printRangeAccepted(begin, end), accepted);
}

void TestListView::commandClamps_data() {
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<qint32>("top");
    QTest::addColumn<qint32>("lastIndex");
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint32>("expected");

    QTest::newRow("first") << 9 << 37 << 100 << "first" << 0;

    // The newest sample goes on the last row: 100 - 9 = 91. When that difference is negative, as
    // for 5 - 9, the top is held at 0.
    QTest::newRow("last: more than a page") << 9 << 0 << 100 << "last" << 91;
    QTest::newRow("last: one more than a page") << 9 << 0 << 10 << "last" << 1;
    QTest::newRow("last: exactly a page") << 9 << 5 << 9 << "last" << 0;
    QTest::newRow("last: all fit") << 9 << 3 << 5 << "last" << 0;
    QTest::newRow("last: no samples") << 9 << 0 << -1 << "last" << 0;

    QTest::newRow("line back") << 9 << 5 << 100 << "lastLine" << 4;
    QTest::newRow("line back at sample 1") << 9 << 0 << 100 << "lastLine" << 0;

    QTest::newRow("line on") << 9 << 0 << 20 << "nextLine" << 1;
    QTest::newRow("line on: newest on the last row") << 9 << 11 << 20 << "nextLine" << 11;
    QTest::newRow("line on: all fit") << 9 << 0 << 3 << "nextLine" << 0;
    // Top 10 shows samples 10 to 19, so sample 20 is just out of sight and one step is allowed.
    // From top 11 sample 20 is already on the last row and the view stays.
    QTest::newRow("line on: newest just below") << 9 << 10 << 20 << "nextLine" << 11;

    // A page is lastRow + 1 samples, here 10, so neighbouring pages share no row.
    QTest::newRow("page back") << 9 << 25 << 100 << "lastPage" << 15;
    QTest::newRow("page back to sample 1") << 9 << 10 << 100 << "lastPage" << 0;
    QTest::newRow("page back stops at sample 1") << 9 << 7 << 100 << "lastPage" << 0;

    QTest::newRow("page on") << 9 << 0 << 20 << "nextPage" << 10;
    // Paging on keeps whole steps even when the next page holds a single sample: 10 + 10 = 20,
    // where "last" would have stopped at 11.
    QTest::newRow("page on leaves one sample") << 9 << 10 << 20 << "nextPage" << 20;
    QTest::newRow("page on: newest on the page") << 9 << 11 << 20 << "nextPage" << 11;
    QTest::newRow("page on: newest on the top row") << 9 << 20 << 20 << "nextPage" << 20;
    QTest::newRow("page on: all fit") << 9 << 0 << 3 << "nextPage" << 0;

    QTest::newRow("position") << 9 << 0 << 17 << "pos" << 17;

    // A window without room for a row pages as if it had one.
    QTest::newRow("no row: page back never moves on") << -3 << 5 << 100 << "lastPage" << 4;
    // Taken as it is, lastRow -3 would make a page of -2 samples and turn paging on into a step
    // back. With at least one row assumed, 5 goes to 6.
    QTest::newRow("no row: page on by one") << -3 << 5 << 100 << "nextPage" << 6;
    QTest::newRow("no row: page on stays at the newest") << -3 << 100 << 100 << "nextPage" << 100;
    QTest::newRow("no row: last stays at the newest") << -3 << 0 << 50 << "last" << 50;
    QTest::newRow("no row: line on stays at the newest") << -1 << 50 << 50 << "nextLine" << 50;

    // top + lastRow would be MaxIndex + 4, past the 32-bit range. A wrapped sum would look smaller
    // than lastIndex and move the view, although the newest sample is already on the page.
    QTest::newRow("page on near the 32-bit end")
        << 9 << MaxIndex - 5 << MaxIndex << "nextPage" << MaxIndex - 5;
    QTest::newRow("line on near the 32-bit end")
        << 9 << MaxIndex - 10 << MaxIndex << "nextLine" << MaxIndex - 9;
}

void TestListView::commandClamps() {
    QFETCH(int, lastRow);
    QFETCH(qint32, top);
    QFETCH(qint32, lastIndex);
    QFETCH(QString, command);
    QFETCH(qint32, expected);

    // The view starts in manual mode, so the autoFollow check below shows that no command switches
    // AUTO on. That the commands leave AUTO is checked by the next test.
    ListView view = viewAt(lastRow, top);
    run(view, command, lastIndex);
    QCOMPARE(view.topIndex(), expected);
    QVERIFY(!view.autoFollow());
}

void TestListView::everyCommandButAutoLeavesAuto() {
    // Each round takes a new view because a new one starts in AUTO. With lastIndex 3 and ten rows
    // everything fits, so only "pos" changes the top.
    for (const char* command :
         {"first", "last", "lastLine", "nextLine", "lastPage", "nextPage", "pos"}) {
        ListView view;
        view.setClientHeight(heightFor(9));
        QVERIFY(view.autoFollow());
        // A command that moves nothing still leaves AUTO mode.
        run(view, QString::fromLatin1(command), 3);
        QVERIFY2(!view.autoFollow(), command);
        view.follow();
        QVERIFY2(view.autoFollow(), command);
    }

    // AUTO picks up the view where the acquisition left it.
    ListView view;
    view.setClientHeight(heightFor(9));
    // The top moves to 40 - 9 = 31, and lastLine then steps back from there to 30. Starting from 0
    // instead, it could not have moved.
    view.sampleAdded(40);
    view.lastLine();
    QCOMPARE(view.topIndex(), 30);
}

void TestListView::newSampleInAutoMode_data() {
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<qint32>("top");
    QTest::addColumn<qint32>("lastIndex");
    QTest::addColumn<qint32>("expected");
    QTest::newRow("all fit") << 9 << 0 << 5 << 0;
    QTest::newRow("a page exactly") << 9 << 0 << 9 << 0;
    QTest::newRow("one more than a page") << 9 << 0 << 10 << 1;
    QTest::newRow("follows the newest") << 9 << 1 << 11 << 2;
    // AUTO moves the view only forward: 30 - 9 = 21 lies behind the top of 50, so the top stays.
    QTest::newRow("ahead of the newest stays") << 9 << 50 << 30 << 50;
    QTest::newRow("no row keeps the newest in view") << -3 << 0 << 30 << 30;
}

void TestListView::newSampleInAutoMode() {
    QFETCH(int, lastRow);
    QFETCH(qint32, top);
    QFETCH(qint32, lastIndex);
    QFETCH(qint32, expected);
    ListView view = viewAt(lastRow, top);
    // follow keeps the top that viewAt set, so sampleAdded starts from the value in the table.
    view.follow();
    // The result is true even in the rows where the top does not change: it depends on the mode
    // and not on a move.
    QVERIFY(view.sampleAdded(lastIndex));
    QCOMPARE(view.topIndex(), expected);
    QVERIFY(view.autoFollow());
}

void TestListView::newSampleInManualModeMovesNothing() {
    ListView view = viewAt(9, 3);
    QVERIFY(!view.sampleAdded(500));
    QCOMPARE(view.topIndex(), 3);
    QVERIFY(!view.autoFollow());
}

// sampleAdded(50) first takes the top to 41, so that the return to 0 is visible. The argument
// decides the mode afterwards: false stays in AUTO, which lets the second sampleAdded move the
// view again, and true leaves it.
void TestListView::restartFromOtherWindows() {
    ListView view;
    view.setClientHeight(heightFor(9));
    view.sampleAdded(50);
    view.restart(false);
    QCOMPARE(view.topIndex(), 0);
    QVERIFY(view.autoFollow());

    view.sampleAdded(50);
    view.restart(true);
    QCOMPARE(view.topIndex(), 0);
    QVERIFY(!view.autoFollow());
}

void TestListView::autoPage_data() {
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<qint32>("lastIndex");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("reads");

    QTest::newRow("first sample") << 9 << 0 << expectRows(0, 1, 0) << 0;
    QTest::newRow("fewer samples than rows") << 9 << 3 << expectRows(0, 4, 0) << 0;
    QTest::newRow("a page exactly") << 9 << 9 << expectRows(0, 10, 0) << 0;
    QTest::newRow("more samples than rows") << 9 << 49 << expectRows(40, 10, 0) << 0;
    QTest::newRow("as many rows as the table") << 99 << 499 << expectRows(400, 100, 400) << 0;
    // Rows older than the table come from the store; the newest 100 still from memory.
    QTest::newRow("taller than the table") << 149 << 199 << expectRows(50, 150, 100) << 50;
    // The table holds samples 20 to 119, so samples 0 to 19 cost one store read each.
    QTest::newRow("taller than the table, all fit") << 149 << 119 << expectRows(0, 120, 20) << 20;
}

void TestListView::autoPage() {
    QFETCH(int, lastRow);
    QFETCH(qint32, lastIndex);
    QFETCH(QStringList, rows);
    QFETCH(int, reads);

    FakeStore store(stored);
    store.count = lastIndex + 1;
    ListView view;
    view.setClientHeight(heightFor(lastRow));
    // sampleAdded was not called, so in AUTO the page has to work out its first sample from
    // lastIndex: 49 with ten rows starts at 40.
    const ListPage page = view.page(lastIndex, recentFor(lastIndex), store.reader());
    QCOMPARE(describe(page), rows);
    QVERIFY(!page.readFailed);
    QCOMPARE(store.reads.size(), reads);
}

void TestListView::autoPageWithAFailingStoreKeepsTheNewestRows() {
    FakeStore store(stored);
    store.count = 200;
    store.failAt = 60;
    ListView view;
    view.setClientHeight(heightFor(149));
    const ListPage page = view.page(199, recentFor(199), store.reader());
    QVERIFY(page.readFailed);
    // Rows 0-9 read before the failure, rows 10-49 left empty, the newest hundred from memory.
    QCOMPARE(describe(page), expectRows(50, 10, 100) + expectRows(100, 100, 100, 50));
    // Samples 50 to 59 are read and 60 fails, which makes 11 reads. Samples 61 to 99 are not tried
    // after the failure.
    QCOMPARE(store.reads.size(), 11);
}

// In manual mode the rows come from the store even where the table holds the same samples, hence
// MaxIndex in each expectRows. The qint64 casts are needed because Qt Test requires a value to
// have exactly its column's type.
void TestListView::manualPage_data() {
    QTest::addColumn<qint32>("top");
    QTest::addColumn<qint32>("lastIndex");
    QTest::addColumn<qint64>("storeCount");
    QTest::addColumn<qint64>("failAt");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("failed");

    QTest::newRow("a full page") << 5 << 99 << qint64(100) << qint64(-1)
                                 << expectRows(5, 10, MaxIndex) << false;
    QTest::newRow("last page shorter")
        << 95 << 99 << qint64(100) << qint64(-1) << expectRows(95, 5, MaxIndex) << false;
    // The end of the store bounds the view, not the count.
    QTest::newRow("past the newest sample")
        << 5 << 7 << qint64(12) << qint64(-1) << expectRows(5, 7, MaxIndex) << false;
    // Running into the end of the store just ends the page and does not count as a failed read,
    // unlike the failAt rows below.
    QTest::newRow("beyond the store")
        << 40 << 99 << qint64(30) << qint64(-1) << QStringList() << false;
    QTest::newRow("read failure keeps the rows before it")
        << 5 << 99 << qint64(100) << qint64(8) << expectRows(5, 3, MaxIndex) << true;
    QTest::newRow("read failure on the top row")
        << 5 << 99 << qint64(100) << qint64(5) << QStringList() << true;
}

void TestListView::manualPage() {
    QFETCH(qint32, top);
    QFETCH(qint32, lastIndex);
    QFETCH(qint64, storeCount);
    QFETCH(qint64, failAt);
    QFETCH(QStringList, rows);
    QFETCH(bool, failed);

    FakeStore store(stored);
    store.count = storeCount;
    store.failAt = failAt;
    ListView view = viewAt(9, top);
    const ListPage page = view.page(lastIndex, recentFor(lastIndex), store.reader());
    QCOMPARE(describe(page), rows);
    QCOMPARE(page.readFailed, failed);
}

void TestListView::manualPageReadsOnlyTheVisibleRows() {
    FakeStore store(stored);
    store.count = 50'000'000;
    ListView view = viewAt(26, 0);
    // Puts the newest sample on the last of 27 rows, so the top is 49'999'999 - 26 = 49'999'973.
    view.lastValue(49'999'999);
    const ListPage page = view.page(49'999'999, recentFor(49'999'999), store.reader());
    QCOMPARE(describe(page), expectRows(49'999'973, 27, MaxIndex));
    QList<qint32> expected;
    for (qint32 i = 49'999'973; i <= 49'999'999; ++i)
        expected << i;
    QCOMPARE(store.reads, expected);

    // One row past the end of the store costs one read more, then the page stops.
    store.reads.clear();
    // One line back leaves the newest sample just below the page. Without this step it would still
    // be in view and nextPage would not move; with it, 49'999'972 + 27 lands on the newest.
    view.lastLine();
    view.nextPage(49'999'999);
    QCOMPARE(view.topIndex(), 49'999'999);
    QCOMPARE(describe(view.page(49'999'999, recentFor(49'999'999), store.reader())),
             expectRows(49'999'999, 1, MaxIndex));
    QCOMPARE(store.reads, (QList<qint32>{49'999'999, 50'000'000}));
}

void TestListView::nothingToShow_data() {
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<qint32>("lastIndex");
    QTest::newRow("no samples, AUTO") << false << 9 << -1;
    // The store may still hold records from before a restart; nothing is shown either.
    QTest::newRow("no samples, manual") << true << 9 << -1;
    QTest::newRow("no room for a row, AUTO") << false << -1 << 20;
    QTest::newRow("no room for a row, manual") << true << -3 << 20;
}

void TestListView::nothingToShow() {
    QFETCH(bool, manual);
    QFETCH(int, lastRow);
    QFETCH(qint32, lastIndex);
    FakeStore store(stored);
    // The store has records to give, so an empty page and an empty read list prove that it was not
    // asked.
    store.count = 30;
    ListView view;
    view.setClientHeight(heightFor(lastRow));
    // Leaves AUTO with sample 0 on top, an index the store could deliver, so the empty page is not
    // due to the position.
    if (manual)
        view.firstValue();
    const ListPage page = view.page(lastIndex, recentFor(lastIndex), store.reader());
    QVERIFY(page.rows.empty());
    QVERIFY(store.reads.isEmpty());
}

// The class with Q_OBJECT is defined in this .cpp file, so its generated moc code has to be
// included here, after the definition.
TORVIK_TEST_MAIN(TestListView)
#include "test_listview.moc"
