#include "print/PrintSpool.h"

#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "list/ListPrint.h"
#include "platform/Exception.h"
#include "print/Print.h"
#include "support/PdfPages.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Page objects of a PDF file; the page tree ("/Type /Pages") is not one.
int pdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"))));
}

SampleRecord sample(qint32 index) {
    SampleRecord r;
    r.TimeText = QStringLiteral("10:00:00");
    r.ReadingText = QStringLiteral("%1 V").arg(index);
    r.FunctionCode = QStringLiteral("DC");
    return r;
}

PrintFont arial(int height, bool bold = false, bool italic = false) {
    PrintFont font;
    font.height = height;
    font.bold = bold;
    font.italic = italic;
    return font;
}

// The rows and columns of `image` inside `area` that carry a pixel of `colour`.
QRect inkOf(const QImage& image, const QRect& area, QColor colour) {
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

class TestListPrintSpool : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fontsFitTheirCell_data();
    void fontsFitTheirCell();
    void canvasDrawsOnThePage();
    void listToPdf();
    void pdfPagesAsLaidOut_data();
    void pdfPagesAsLaidOut();
    void cancelAtAnyMomentOfALongJob_data();
    void cancelAtAnyMomentOfALongJob();
    void abortDropsTheJob();
    void abortWhileIdleDoesNothing();
    void oneJobAtATime();
    void noPrinterAvailable();
    void printerRefusesTheDocument();

private:
    QString pdfPath() const { return dir_->filePath(QStringLiteral("list.pdf")); }
    void fillStore(int count);

    std::unique_ptr<QTemporaryDir> storeDir_;
    std::unique_ptr<SampleTables> tables_;
    std::unique_ptr<SampleStore> store_;

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QPrinter> printer_;
};

void TestListPrintSpool::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(pdfPath());
    printer_->setPageSize(QPageSize(QPageSize::A4));
}

void TestListPrintSpool::fillStore(int count) {
    storeDir_ = std::make_unique<QTemporaryDir>();
    tables_ = std::make_unique<SampleTables>();
    store_ = std::make_unique<SampleStore>();
    store_->create(storeDir_->filePath(SampleStore::FileName));
    for (int i = 0; i < count; ++i)
        store_->write(tables_->advance(), sample(i));
}

void TestListPrintSpool::cleanup() {
    store_.reset();
    tables_.reset();
    storeDir_.reset();
    printer_.reset();
    dir_.reset();
}

void TestListPrintSpool::fontsFitTheirCell_data() {
    QTest::addColumn<int>("cell");
    QTest::addColumn<bool>("boldItalic");
    QTest::addColumn<bool>("onPrinter");
    QTest::newRow("screen row, 12") << 12 << false << false;
    QTest::newRow("screen title, 60") << 60 << true << false;
    QTest::newRow("1200 dpi row, 236") << 236 << false << true;
    QTest::newRow("1200 dpi title, 661") << 661 << true << true;
}

void TestListPrintSpool::fontsFitTheirCell() {
    QFETCH(int, cell);
    QFETCH(bool, boldItalic);
    QFETCH(bool, onPrinter);
    QImage image(10, 10, QImage::Format_RGB32);
    QPaintDevice* device = onPrinter ? static_cast<QPaintDevice*>(printer_.get()) : &image;

    const QFont font = realizePrintFont(arial(cell, boldItalic, boldItalic), device);
    QCOMPARE(font.bold(), boldItalic);
    QCOMPARE(font.italic(), boldItalic);
    QVERIFY(QFontMetrics(font, device).height() <= cell);
    QFont larger = font;
    larger.setPixelSize(font.pixelSize() + 1);
    QVERIFY(QFontMetrics(larger, device).height() > cell);
}

void TestListPrintSpool::canvasDrawsOnThePage() {
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PageCanvas canvas;
    canvas.setPainter(&painter);

    canvas.setPen({Qt::black, Qt::SolidLine, 5});
    canvas.setBrush({Qt::NoBrush, Qt::black});
    canvas.rectangle(150, 10, 190, 40); // on the first page only
    painter.fillRect(image.rect(), Qt::white);
    PrintFont font = arial(40);
    font.color = Qt::red;
    canvas.setFont(font);
    canvas.textOut(30, 60, QStringLiteral("TORVIK"));
    canvas.rectangle(20, 50, 180, 130);
    canvas.moveTo(100, 20);
    canvas.lineTo(100, 45);
    QVERIFY(canvas.textHeight(QStringLiteral("TORVIK")) <= 40);
    QVERIFY(canvas.textWidth(QStringLiteral("TORVIK")) > canvas.textWidth(QStringLiteral("T")));
    // Without a painter, as after an abort, nothing reaches the page.
    canvas.setPainter(nullptr);
    canvas.rectangle(0, 0, 199, 149);
    canvas.textOut(0, 0, QStringLiteral("TORVIK"));
    painter.end();

    const QColor black(Qt::black), red(Qt::red), white(Qt::white);
    QCOMPARE(inkOf(image, QRect(140, 0, 60, 48), black), QRect()); // the first page's box
    // A 5-unit outline centred on the box's edges, nothing inside it.
    QCOMPARE(inkOf(image, QRect(0, 85, 200, 1), black), QRect(18, 85, 5, 1) | QRect(178, 85, 5, 1));
    QCOMPARE(inkOf(image, QRect(100, 40, 1, 100), black).top(), 40);
    QCOMPARE(image.pixelColor(100, 120), white);
    // The text has the font's colour, with its cell's top at y and its left at x.
    const QRect ink = inkOf(image, QRect(25, 55, 150, 40), red);
    QVERIFY(!ink.isEmpty());
    QVERIFY(ink.left() >= 30 && ink.left() <= 34);
    QVERIFY(ink.top() >= 60 && ink.top() <= 68);
    QVERIFY(ink.bottom() < 100);
    QCOMPARE(inkOf(image, ink, black), QRect());
    QCOMPARE(inkOf(image, QRect(0, 0, 200, 10), black), QRect());
}

void TestListPrintSpool::listToPdf() {
    printer_->setPageOrientation(QPageLayout::Landscape);
    QtPrintService service(*printer_);
    QTemporaryDir storeDir;
    SampleTables tables;
    SampleStore store;
    store.create(storeDir.filePath(SampleStore::FileName));
    for (int i = 0; i < 100; ++i)
        store.write(tables.advance(), sample(i));
    TPrintWindow dialog;
    ListPrinter list(service, tables, store, dialog);

    list.print(1, 99999999);

    QCOMPARE(printer_->pageLayout().orientation(), QPageLayout::Portrait);
    QCOMPARE(printer_->docName(), QStringLiteral("TORVIK - List"));
    const int rowsOnPage = (printer_->heightMM() - 65) / 5 - 1;
    QVERIFY(rowsOnPage > 33 && rowsOnPage < 50); // three pages for 100 rows
    QCOMPARE(pdfPages(pdfPath()), 100 / rowsOnPage + 1);
    QVERIFY(!service.printing());
    QVERIFY(!dialog.isVisible());
}

void TestListPrintSpool::pdfPagesAsLaidOut_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("pages");
    // 45 rows a page on A4 (297 mm less 10 pt margins), 68 on A3.
    QTest::newRow("A4") << int(QPageSize::A4) << 3;
    QTest::newRow("A3") << int(QPageSize::A3) << 2;
}

void TestListPrintSpool::pdfPagesAsLaidOut() {
    QFETCH(int, paper);
    printer_->setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    printer_->setPageOrientation(QPageLayout::Landscape);
    QtPrintService service(*printer_);
    fillStore(100);
    TPrintWindow dialog;
    ListPrinter list(service, *tables_, *store_, dialog);

    list.print(1, 99999999);

    const QList<PdfPage> pages = readPdfPages(pdfPath());
    QTEST(int(pages.size()), "pages");
    const QSizeF paperPt = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
    for (const PdfPage& page : pages) {
        QVERIFY(!page.landscape());
        QCOMPARE(qRound(page.widthPt), qRound(paperPt.width()));
        QCOMPARE(qRound(page.heightPt), qRound(paperPt.height()));
        // The pen of 5 device units at 300 dpi.
        QCOMPARE(page.strokes, (QList<PdfStroke>{PdfStroke{0.423, false}}));
    }
}

void TestListPrintSpool::cancelAtAnyMomentOfALongJob_data() {
    QTest::addColumn<int>("cancelAt"); // the abort check that sees Cancel; 0 is the last one
    QTest::newRow("as page 1 goes out") << 1;
    QTest::newRow("in the middle") << 30;
    QTest::newRow("at the end of the document") << 0;
}

// Cancel is pressed while the real service writes a PDF of 67 pages: whatever page goes out then,
// no file is left, neither the PDF nor its spool, and nothing is reported.
void TestListPrintSpool::cancelAtAnyMomentOfALongJob() {
    QFETCH(int, cancelAt);
    QtPrintService service(*printer_);
    fillStore(3000);
    TPrintWindow dialog;
    ListPrinter list(service, *tables_, *store_, dialog);
    const int pages = 3000 / ((printer_->heightMM() - 65) / 5 - 1) + 1;

    // Every pass of the event loop while the job runs: one for each page that goes out and one
    // as the document ends, which is where Cancel and the acquisition are seen.
    int checks = 0;
    bool visibleAtCancel = false;
    QTimer eachCheck;
    eachCheck.setInterval(0);
    QObject::connect(&eachCheck, &QTimer::timeout, [&] {
        if (!service.printing())
            return;
        ++checks;
        if (checks == (cancelAt == 0 ? pages : cancelAt)) {
            visibleAtCancel = dialog.isVisible();
            dialog.CancelBtn->click();
        }
    });
    eachCheck.start();

    list.print(1, 99999999);

    QVERIFY(visibleAtCancel);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!service.printing());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Uncancelled, the same job goes out whole, with one abort check for each page, and its
    // pages reach the disk between the checks rather than all at the end.
    checks = 0;
    cancelAt = -1;
    QList<qint64> written;
    QObject::connect(&eachCheck, &QTimer::timeout, [&] {
        if (!service.printing())
            return;
        qint64 bytes = 0;
        for (const QFileInfo& file : QDir(dir_->path()).entryInfoList(QDir::Files | QDir::Hidden))
            bytes += file.size();
        written << bytes;
    });
    list.print(1, 99999999);
    QCOMPARE(checks, pages);
    QCOMPARE(written.size(), pages);
    QVERIFY(written[pages / 2] > 0);
    QVERIFY(written[pages - 1] > written[pages / 2]);
    QCOMPARE(int(readPdfPages(pdfPath()).size()), pages);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("list.pdf")});
}

void TestListPrintSpool::abortDropsTheJob() {
    QtPrintService service(*printer_);
    service.beginDoc();
    QCOMPARE(service.pageNumber(), 1);
    service.canvas().rectangle(100, 100, 500, 500);
    // The user's Cancel, seen by the abort check as the page goes out.
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&] { service.abort(); }, Qt::QueuedConnection);
    service.newPage();
    QVERIFY(service.aborted());
    QVERIFY(service.printing());
    service.canvas().rectangle(100, 100, 500, 500);
    service.newPage();
    service.endDoc();

    QVERIFY(!service.printing());
    QVERIFY(!service.aborted());
    QVERIFY(!QFile::exists(pdfPath()));

    // The next job goes out whole.
    service.beginDoc();
    service.canvas().rectangle(100, 100, 500, 500);
    service.newPage();
    QCOMPARE(service.pageNumber(), 2);
    service.endDoc();
    QCOMPARE(pdfPages(pdfPath()), 2);
}

void TestListPrintSpool::abortWhileIdleDoesNothing() {
    QtPrintService service(*printer_);
    service.abort();
    QVERIFY(!service.aborted());
    service.beginDoc();
    service.endDoc();
    QCOMPARE(pdfPages(pdfPath()), 1);
}

void TestListPrintSpool::oneJobAtATime() {
    QtPrintService service(*printer_);
    service.beginDoc();
    try {
        service.beginDoc();
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("A print job is already running."));
    }
    QVERIFY(service.printing());
    service.newPage();
    service.endDoc();
    QCOMPARE(pdfPages(pdfPath()), 2);
}

void TestListPrintSpool::noPrinterAvailable() {
    printer_->setOutputFileName(QString());
    printer_->setOutputFormat(QPrinter::PdfFormat);
    QtPrintService service(*printer_);
    try {
        service.beginDoc();
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("No printer is available."));
    }
    QVERIFY(!service.printing());
}

// Printer Setup took the file when its folder was there; the folder has gone since. Print says
// which file and why before a page is drawn, and the next Print starts afresh.
void TestListPrintSpool::printerRefusesTheDocument() {
    const QString folder = dir_->filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkdir(folder));
    printer_->setOutputFileName(folder + QStringLiteral("/list.pdf"));
    QVERIFY(QDir(folder).removeRecursively());
    QtPrintService service(*printer_);
    fillStore(1);
    TPrintWindow dialog;
    ListPrinter list(service, *tables_, *store_, dialog);

    try {
        list.print(1, 99999999);
        QFAIL("no exception");
    } catch (const Exception& e) {
        // Named as the system names files (C:\...\gone on Windows).
        QCOMPARE(e.message(), QStringLiteral("The PDF file %1 cannot be written: the "
                                             "folder %2 does not exist.")
                                  .arg(QDir::toNativeSeparators(folder + "/list.pdf"),
                                       QDir::toNativeSeparators(folder)));
    }
    QVERIFY(!service.printing());
    QVERIFY(!dialog.isVisible());

    printer_->setOutputFileName(pdfPath());
    list.print(1, 99999999);
    QCOMPARE(pdfPages(pdfPath()), 1);
}

TORVIK_TEST_MAIN(TestListPrintSpool)
#include "test_listprintspool.moc"
