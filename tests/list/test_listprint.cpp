/*
 * Tests how a list of samples is laid out, split into pages and sent to a printer. A fresh set of
 * objects is built for every test run: sample tables, a store file in a temporary directory, a
 * fake printer, a dialog, and the list printer that works on them. The job tests mostly fill
 * tables and store, call print, then compare the draw operations, call log and job count that the
 * fake recorded. Events during a job are staged through the fake's onPageOut hook. Page geometry
 * and the range calculation are tested directly from data tables, without a job.
 */
#include "list/ListPrint.h"

#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "platform/Exception.h"
#include "print/Print.h"
#include "support/FakePrintService.h"
#include "support/TestMain.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

// Every field follows from the index, so a row drawn from the wrong record shows up in a
// comparison. Index 3 gives the time "12:00003" (padded to five digits), the reading "3.000 mV"
// and the function "AC"; even indexes give "DC".
SampleRecord sample(qint32 index) {
    SampleRecord r;
    r.TimeText = QStringLiteral("12:%1").arg(index, 5, 10, QLatin1Char('0'));
    r.ReadingText = QStringLiteral("%1.000 mV").arg(index);
    r.FunctionCode = index % 2 ? QStringLiteral("AC") : QStringLiteral("DC");
    r.Value = index;
    return r;
}

// 10 device units per millimetre across, 12 down; 280 mm high, so 42 rows a page.
PageMetrics tenByTwelve() {
    return {1600, 3360, 160, 280};
}

// Keeps the drawing order, which pageBreaks relies on when it takes the first seven texts as the
// page header.
QStringList texts(const Page& page) {
    QStringList out;
    for (const DrawOp& op : page)
        if (op.kind == DrawOp::Text)
            out << op.text;
    return out;
}

// The sample numbers of a page's rows, as printed ("17.").
QStringList rowNumbers(const Page& page) {
    // Row numbers are recognised by their left edge alone: 22 mm at 10 units per millimetre is
    // 220. This works only with the tenByTwelve metrics; the "NUM:" caption stands at 250 and is
    // therefore not picked up.
    QStringList out;
    for (const DrawOp& op : page)
        if (op.kind == DrawOp::Text && op.x1 == 220)
            out << op.text;
    return out;
}

// Both ends are included. When last is below first the result is empty, which is what a page
// without rows needs: after 42 printed rows, numbers(43, 42) matches a blank second page.
QStringList numbers(int first, int last) {
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << QString::number(n) + '.';
    return out;
}

} // namespace

// Lets PageMetrics travel through the QVariant-based data tables. It has to stand at global scope
// and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(PageMetrics)

class TestListPrint : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, and again for each row of a
    // data table, so no samples, calls or dialog state carry over between rows.
    void init();
    void cleanup();

    // Qt Test finds a table by its name: the slot with the suffix _data fills the rows for the
    // test of the same name. Renaming one without the other breaks the link.
    void pageGeometry_data();
    void pageGeometry();
    void noPrintableArea_data();
    void noPrintableArea();
    void printRange_data();
    void printRange();

    void firstPage();
    void pageBreaks_data();
    void pageBreaks();
    void jobProtocol();
    void samplesArrivingDuringTheJobAreNotPrinted();
    void cancelDuringJob();
    void cancelWhileIdleDoesNothing();
    void graphTagNeverCancelsTheList();
    void secondPrintWhileRunning();
    void storeReadFailureDropsTheJob();
    void printerFailureHidesTheDialog();

private:
    void addSamples(int count);
    void damageStoreAt(qint32 index);

    // Declared in the order of dependence: members are destroyed in reverse, so even without
    // cleanup the list printer would go first and the directory last.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<SampleTables> tables_;
    std::unique_ptr<SampleStore> store_;
    std::unique_ptr<FakePrintService> printer_;
    std::unique_ptr<TPrintWindow> dialog_;
    std::unique_ptr<ListPrinter> list_;
};

void TestListPrint::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    tables_ = std::make_unique<SampleTables>();
    store_ = std::make_unique<SampleStore>();
    store_->create(dir_->filePath(SampleStore::FileName));
    printer_ = std::make_unique<FakePrintService>();
    // Set before any job so that expected coordinates are whole numbers: x in millimetres times
    // 10, y times 12. Tests that need other metrics overwrite this.
    printer_->metrics = tenByTwelve();
    dialog_ = std::make_unique<TPrintWindow>();
    list_ = std::make_unique<ListPrinter>(*printer_, *tables_, *store_, *dialog_);
}

void TestListPrint::cleanup() {
    // Reverse order of init. The list printer works on the other objects and has to go before
    // them, and the store has to go before the directory that holds its file.
    list_.reset();
    dialog_.reset();
    printer_.reset();
    store_.reset();
    tables_.reset();
    dir_.reset();
}

// Adds to whatever is already there, so it can also be called while a job runs. The same record
// goes to the store and to the tables under the index from advance. Indexes start at 0 and printed
// numbers at 1, so index 0 is row "1.".
void TestListPrint::addSamples(int count) {
    for (int i = 0; i < count; ++i) {
        const qint32 index = tables_->advance();
        store_->write(index, sample(index));
        tables_->add(sample(index), index);
    }
}

void TestListPrint::damageStoreAt(qint32 index) {
    // Cuts the file 20 bytes into the record at this index: with index 60, records 0 to 59 stay
    // whole and record 60 is only partly there. A failed check here returns from this helper only,
    // not from the calling test.
    QVERIFY(QFile::resize(store_->path(), qint64(index) * SampleRecord::Size + 20));
}

void TestListPrint::pageGeometry_data() {
    QTest::addColumn<PageMetrics>("metrics");
    // One more than the rows that fit on a page, as the test checks with rowsOnPage. The expected
    // values follow (height in mm - 65) / 5, rounded down and at least 2: 280 mm gives 43, so 42
    // rows; 279 mm gives 42, so 41 rows.
    QTest::addColumn<int>("rowsPerPage");
    QTest::addColumn<int>("x50");
    QTest::addColumn<int>("x160");
    QTest::addColumn<int>("y47");
    QTest::addColumn<int>("y252");
    QTest::addColumn<int>("font14");

    QTest::newRow("10 by 12 units per mm, 280 mm")
        << tenByTwelve() << 43 << 500 << 1600 << 564 << 3024 << 168;
    // The scale is not a whole number here: 2400 / 203 is about 11.82 units per millimetre, so
    // x(50) is 591.1 and becomes 591. Rounding the scale first would give 600.
    QTest::newRow("300 dpi A4") << PageMetrics{2400, 3300, 203, 279} << 42 << 591 << 1892 << 556
                                << 2981 << 166;
    QTest::newRow("600 dpi Letter")
        << PageMetrics{4900, 6400, 207, 271} << 41 << 1184 << 3787 << 1110 << 5951 << 331;
    QTest::newRow("1200 dpi A4 full page")
        << PageMetrics{9921, 14031, 210, 297} << 46 << 2362 << 7559 << 2220 << 11905 << 661;
    // 21 x 2.5 = 52.5 and 47 x 1.5 = 70.5: halves go to the even neighbour.
    QTest::newRow("halves to even")
        << PageMetrics{500, 300, 200, 200} << 27 << 125 << 400 << 70 << 378 << 21;
    QTest::newRow("75 mm high: one row a page")
        << PageMetrics{1000, 750, 100, 75} << 2 << 500 << 1600 << 470 << 2520 << 140;
    // The formula would go negative at 40 mm; the lower limit of 2 keeps one row a page, so a job
    // still moves forward. Positions are not squeezed to fit: y(252) is 2520 on a page only 400
    // units high.
    QTest::newRow("below 75 mm still one row a page")
        << PageMetrics{1000, 400, 100, 40} << 2 << 500 << 1600 << 470 << 2520 << 140;
}

void TestListPrint::pageGeometry() {
    QFETCH(PageMetrics, metrics);
    const ListPageGeometry page = ListPageGeometry::fromMetrics(metrics);
    QTEST(page.RowsPerPage, "rowsPerPage");
    QCOMPARE(page.rowsOnPage(), page.RowsPerPage - 1);
    QTEST(page.x(50), "x50");
    QTEST(page.x(160), "x160");
    QTEST(page.y(47), "y47");
    QTEST(page.y(252), "y252");
    QTEST(page.fontHeight(14), "font14");

    // Only this row has scales that produce exact halves. Each axis is checked in both directions:
    // 52.5 goes down to 52 and 57.5 up to 58, 70.5 down to 70 and 73.5 up to 74. Plain rounding up
    // would pass only one of each pair.
    if (QByteArray(QTest::currentDataTag()) == "halves to even") {
        QCOMPARE(page.x(21), 52);
        QCOMPARE(page.x(23), 58);
        QCOMPARE(page.y(47), 70);
        QCOMPARE(page.y(49), 74);
    }
}

void TestListPrint::noPrintableArea_data() {
    QTest::addColumn<PageMetrics>("metrics");
    QTest::newRow("nothing reported") << PageMetrics{};
    QTest::newRow("no width in mm") << PageMetrics{2400, 3300, 0, 279};
    QTest::newRow("no height in mm") << PageMetrics{2400, 3300, 203, 0};
    // A zero size would mean a division by zero, but a negative one would just give mirrored
    // coordinates, so it needs a rejection of its own.
    QTest::newRow("negative units") << PageMetrics{-2400, 3300, 203, 279};
}

void TestListPrint::noPrintableArea() {
    QFETCH(PageMetrics, metrics);
    try {
        ListPageGeometry::fromMetrics(metrics);
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("The printer reports no printable area."));
    }
}

void TestListPrint::printRange_data() {
    QTest::addColumn<qint32>("firstNumber");
    QTest::addColumn<qint32>("lastNumber");
    QTest::addColumn<qint32>("lastIndex");
    // The result is half-open and counted in indexes: first is firstNumber - 1, end is one past
    // the last index. Samples 3 to 7 become 2 up to but not including 7.
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("end");

    QTest::newRow("initial texts take every sample") << 1 << 99999999 << 9 << 0ll << 10ll;
    QTest::newRow("inside the count") << 3 << 7 << 9 << 2ll << 7ll;
    QTest::newRow("end at the newest sample") << 3 << 10 << 9 << 2ll << 10ll;
    QTest::newRow("end one above the newest") << 3 << 11 << 9 << 2ll << 10ll;
    // First may lie above end, here 19 against 10. The range is not normalised, so users of it
    // have to treat first >= end as empty.
    QTest::newRow("begin beyond the count") << 20 << 30 << 9 << 19ll << 10ll;
    QTest::newRow("no samples") << 1 << 99999999 << -1 << 0ll << 0ll;
    QTest::newRow("largest count") << 1 << 2147483647 << 2147483646 << 0ll << 2147483647ll;
    // The smallest qint32, written as a subtraction because the literal 2147483648 does not fit an
    // int and the column expects one. Taking 1 from this number in 32 bits would overflow; the
    // expected start is 0.
    QTest::newRow("nothing below sample 1") << -2147483647 - 1 << 5 << 9 << 0ll << 5ll;
}

void TestListPrint::printRange() {
    QFETCH(qint32, firstNumber);
    QFETCH(qint32, lastNumber);
    QFETCH(qint32, lastIndex);
    QFETCH(qint64, first);
    QFETCH(qint64, end);
    // The extra parentheses keep the preprocessor from splitting the braced value at its comma
    // into separate macro arguments.
    QCOMPARE(listPrintRange(firstNumber, lastNumber, lastIndex), (ListPrintRange{first, end}));
}

void TestListPrint::firstPage() {
    addSamples(3);
    list_->print(1, 99999999);

    QCOMPARE(printer_->submitted.size(), 1);
    const Page& page = printer_->submitted[0];
    QStringList drawn;
    for (const DrawOp& op : page)
        drawn << op.describe(DrawOp::Bare);
    const SampleRecord s0 = sample(0), s1 = sample(1), s2 = sample(2);
    const QStringList expected{
        // Title box, column header box, title, column captions, page field, its separator.
        "R 200 240 1600 420",
        "R 200 420 1600 540",
        "T 500 252 TORVIK 168bi",
        "T 250 444 NUM: 72i",
        "T 550 444 TIME: 72i",
        "T 850 444 VALUE: 72i",
        "T 1350 444 FUNC: 72i",
        "T 1350 252 PAGE: 72",
        "T 1350 324 1 72",
        "L 1300 240 1300 420",
        // Rows with their tops at 47, 52 and 57 mm.
        "T 220 564 1. 60",
        "T 520 564 " + s0.TimeText + " 60",
        "T 820 564 " + s0.ReadingText + " 60",
        "T 1320 564 " + s0.FunctionCode + " 60",
        "T 220 624 2. 60",
        "T 520 624 " + s1.TimeText + " 60",
        "T 820 624 " + s1.ReadingText + " 60",
        "T 1320 624 " + s1.FunctionCode + " 60",
        "T 220 684 3. 60",
        "T 520 684 " + s2.TimeText + " 60",
        "T 820 684 " + s2.ReadingText + " 60",
        "T 1320 684 " + s2.FunctionCode + " 60",
        // The table closes 5 mm below the last row (65 mm); column lines from 35 mm down.
        "R 200 540 1600 780",
        "L 500 420 500 780",
        "L 800 420 800 780",
        "L 1300 420 1300 780",
    };
    // Compares the order as well as the content: header first, then four texts per row, then the
    // table box and three column lines. pageBreaks counts back from the end of the page and
    // depends on this order.
    QCOMPARE(drawn, expected);

    // One set of tools for the whole job: a 5-unit black pen, outlines only, black Arial.
    for (const DrawOp& op : page) {
        QCOMPARE(op.pen, (PrintPen{Qt::black, Qt::SolidLine, 5}));
        QCOMPARE(op.brush.style, Qt::NoBrush);
        QCOMPARE(op.font.name, QStringLiteral("Arial"));
        QCOMPARE(op.font.color, QColor(Qt::black));
        QVERIFY(!op.font.underline);
    }
}

void TestListPrint::pageBreaks_data() {
    QTest::addColumn<int>("samples");
    QTest::addColumn<qint32>("firstNumber");
    QTest::addColumn<qint32>("lastNumber");
    QTest::addColumn<QList<int>>("rowsPerPage");
    QTest::addColumn<int>("firstPrinted");

    QTest::newRow("initial texts") << 5 << 1 << 99999999 << QList<int>{5} << 1;
    // A list without rows still prints one page with its header and an empty table.
    QTest::newRow("no samples") << 0 << 1 << 99999999 << QList<int>{0} << 0;
    QTest::newRow("begin beyond the count") << 10 << 20 << 30 << QList<int>{0} << 0;
    // Samples 10 to 50 are 41 rows, one short of a full page, so no second page is started.
    QTest::newRow("end beyond the newest") << 50 << 10 << 99 << QList<int>{41} << 10;
    QTest::newRow("one row short of a page") << 41 << 1 << 41 << QList<int>{41} << 1;
    // The next page starts right after the last row of a full page.
    QTest::newRow("one full page") << 42 << 1 << 42 << QList<int>{42, 0} << 1;
    QTest::newRow("two full pages") << 84 << 1 << 99999999 << QList<int>{42, 42, 0} << 1;
    // Samples 5 to 90 are 86 rows: 42 + 42 + 2.
    QTest::newRow("across pages") << 100 << 5 << 90 << QList<int>{42, 42, 2} << 5;
}

void TestListPrint::pageBreaks() {
    QFETCH(int, samples);
    QFETCH(qint32, firstNumber);
    QFETCH(qint32, lastNumber);
    QFETCH(QList<int>, rowsPerPage);
    QFETCH(int, firstPrinted);
    addSamples(samples);

    list_->print(firstNumber, lastNumber);

    const QList<Page>& pages = printer_->submitted;
    QCOMPARE(pages.size(), rowsPerPage.size());
    int next = firstPrinted;
    for (int p = 0; p < pages.size(); ++p) {
        const Page& page = pages[p];
        const int rows = rowsPerPage[p];
        QCOMPARE(rowNumbers(page), numbers(next, next + rows - 1));
        next += rows;
        // Every page has its header with its own number.
        const QStringList t = texts(page);
        QCOMPARE(t.mid(0, 7), (QStringList{"TORVIK", "NUM:", "TIME:", "VALUE:", "FUNC:", "PAGE:",
                                           QString::number(p + 1)}));
        // The last row's top, and the table's bottom 5 mm below the last row.
        const int bottomMm = 5 * (rows + 1) + 45;
        // The last four operations of a page are the table box and its three column lines, so the
        // box is fourth from the end.
        const DrawOp& table = page[page.size() - 4];
        QCOMPARE(table.describe(), QStringLiteral("R 200 540 1600 %1").arg(bottomMm * 12));
        // The four texts of the last row come just before the table box, which puts its number
        // eighth from the end. On a page without rows that place holds a header operation, hence
        // the condition.
        if (rows > 0) {
            const DrawOp& lastRow = page[page.size() - 8];
            QCOMPARE(lastRow.y1, (47 + 5 * (rows - 1)) * 12);
        }
        if (rows == 42) {
            QCOMPARE(page[page.size() - 8].y1, 252 * 12);
            QCOMPARE(bottomMm, 260);
        }
    }
}

void TestListPrint::jobProtocol() {
    addSamples(50);
    bool visibleDuringJob = false;
    printer_->onPageOut = [&](int) {
        // Recorded in a flag and checked after the job, because a failed check inside the hook
        // would only leave the hook. Each call overwrites the flag, so it holds the state at the
        // last page reported.
        visibleDuringJob = dialog_->isVisible() && dialog_->Tag == ListPrinter::PrintTag;
    };
    dialog_->Tag = 1; // another printout's

    list_->print(1, 99999999);

    // Fifty rows need two pages, so there is one newPage: begin opens the first page itself.
    // Orientation and title have to be set before begin.
    QCOMPARE(printer_->calls,
             (QStringList{"portrait", "title TORVIK - List", "begin", "newPage", "end"}));
    QVERIFY(visibleDuringJob);
    // The tag stays after the job; only the dialog is hidden. The next printout has to set its
    // own.
    QCOMPARE(dialog_->Tag, ListPrinter::PrintTag);
    QVERIFY(!dialog_->isVisible());
    QVERIFY(!printer_->printing());
    QCOMPARE(printer_->jobsSubmitted, 1);
}

void TestListPrint::samplesArrivingDuringTheJobAreNotPrinted() {
    addSamples(50);
    // The acquisition runs inside the abort check: a sample period elapses as page 1 goes out.
    printer_->onPageOut = [&](int page) {
        if (page == 1)
            QMetaObject::invokeMethod(
                this, [this] { addSamples(30); }, Qt::QueuedConnection);
    };

    list_->print(1, 99999999);

    // Shows that the 30 extra samples really arrived before print returned: 50 + 30 samples make
    // 79 the last index. Without this the page comparison below could pass for the wrong reason.
    QCOMPARE(tables_->lastIndex(), 79);
    QCOMPARE(printer_->submitted.size(), 2);
    // The range was fixed when the job started, so page 2 ends at 50 although sample 80 exists by
    // then.
    QCOMPARE(rowNumbers(printer_->submitted[1]), numbers(43, 50));
}

void TestListPrint::cancelDuringJob() {
    addSamples(200);
    // The user presses Cancel while page 2 goes out; the click is handled in the abort check.
    printer_->onPageOut = [&](int page) {
        if (page == 2)
            QMetaObject::invokeMethod(dialog_->CancelBtn, &QPushButton::click,
                                      Qt::QueuedConnection);
    };

    list_->print(1, 99999999);

    // The click queued during page 2 is handled after the second newPage, so page 3 is already
    // open when the job aborts. The job is still closed with end after abort.
    QCOMPARE(printer_->calls, (QStringList{"portrait", "title TORVIK - List", "begin", "newPage",
                                           "newPage", "abort", "end"}));
    // Nothing was drawn after the abort, and nothing reached the printer.
    QCOMPARE(printer_->pages.size(), 3);
    QVERIFY(printer_->pages[2].isEmpty());
    QCOMPARE(printer_->jobsSubmitted, 0);
    QVERIFY(!printer_->printing());
    QVERIFY(!dialog_->isVisible());

    // The printer is ready for the next job.
    printer_->onPageOut = nullptr;
    list_->print(1, 10);
    QCOMPARE(printer_->jobsSubmitted, 1);
    QCOMPARE(rowNumbers(printer_->submitted[0]), numbers(1, 10));
}

void TestListPrint::cancelWhileIdleDoesNothing() {
    dialog_->CancelBtn->click();
    // Calls the cancel slot directly as well, so the check does not depend on how the button is
    // connected to it.
    list_->CancelListPrint();
    QVERIFY(printer_->calls.isEmpty());
}

void TestListPrint::graphTagNeverCancelsTheList() {
    addSamples(100);
    int graphCancels = 0;
    // A graph job, cancelled from its dialog, before the list job.
    runPrintJob(*printer_, *dialog_,
                {1, QStringLiteral("TORVIK - Graph"), [&] { ++graphCancels; },
                 [&] { dialog_->CancelBtn->click(); }});
    // The list job's dialog is clicked only between pages, where no one presses Cancel; a
    // Cancel left from the graph job must not reach it.
    printer_->onPageOut = [&](int page) {
        if (page == 1)
            QCOMPARE(dialog_->Tag, ListPrinter::PrintTag);
    };

    list_->print(1, 99999999);

    // The graph's cancel callback only counts and never touches the printer, so an "abort" in the
    // log would have to come from the list's own cancelling.
    QCOMPARE(graphCancels, 1);
    QVERIFY(!printer_->calls.contains("abort"));
    // One hundred samples fill 42 + 42 + 16 rows, so three pages mean the list job ran to its end.
    QCOMPARE(printer_->submitted.size(), 3);
}

void TestListPrint::secondPrintWhileRunning() {
    addSamples(60);
    QString refused;
    int tagAfterRefusal = -1;
    printer_->onPageOut = [&](int page) {
        if (page != 1)
            return;
        // A value no job here uses, so any write to the tag by the refused call would show.
        dialog_->Tag = 7; // a refused job must leave the dialog alone
        try {
            list_->print(1, 5);
        } catch (const Exception& e) {
            // Caught inside the hook, since an exception leaving it would run through the outer
            // print and end the job that should continue.
            refused = e.message();
        }
        tagAfterRefusal = dialog_->Tag;
        // Puts back the running job's tag, so that the rest of the outer job sees the dialog as it
        // left it.
        dialog_->Tag = ListPrinter::PrintTag;
    };

    list_->print(1, 99999999);

    QCOMPARE(refused, QStringLiteral("A print job is already running."));
    QCOMPARE(tagAfterRefusal, 7);
    QCOMPARE(printer_->calls.count("begin"), 1);
    QCOMPARE(printer_->jobsSubmitted, 1);
    QCOMPARE(rowNumbers(printer_->submitted[1]), numbers(43, 60));
}

void TestListPrint::storeReadFailureDropsTheJob() {
    addSamples(100);
    // Index 60 is sample 61, on the second page (indexes 42 to 83), so the read fails after the
    // first page has been completed.
    damageStoreAt(60);

    try {
        list_->print(1, 99999999);
        QFAIL("no exception");
    } catch (const InOutError& e) {
        QCOMPARE(e.message(), QStringLiteral("Record 60 of DATA.TMP is incomplete"));
    }
    QCOMPARE(printer_->calls.mid(printer_->calls.size() - 2), (QStringList{"abort", "end"}));
    // Page 1 was drawn in full, yet nothing is submitted: a job is delivered as a whole or not at
    // all.
    QCOMPARE(printer_->jobsSubmitted, 0);
    QVERIFY(!printer_->printing());
    QVERIFY(!dialog_->isVisible());

    // Records before the damage still print.
    list_->print(1, 60);
    QCOMPARE(printer_->jobsSubmitted, 1);
    QCOMPARE(rowNumbers(printer_->submitted[1]), numbers(43, 60));
}

void TestListPrint::printerFailureHidesTheDialog() {
    addSamples(5);
    printer_->beginFails = true;
    try {
        list_->print(1, 99999999);
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("No printer is available."));
    }
    QVERIFY(!dialog_->isVisible());
    QVERIFY(!printer_->printing());

    // A printer without a printable area.
    printer_->beginFails = false;
    printer_->metrics = PageMetrics{};
    QVERIFY_THROWS_EXCEPTION(Exception, list_->print(1, 99999999));
    QVERIFY(!dialog_->isVisible());
    QVERIFY(!printer_->printing());
    QCOMPARE(printer_->jobsSubmitted, 0);
}

// The moc include after this is needed because a class with Q_OBJECT is defined in a source file,
// not in a header.
TORVIK_TEST_MAIN(TestListPrint)
#include "test_listprint.moc"
