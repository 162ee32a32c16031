// DATA.TMP read back: the list and the graph paging through it in manual mode, the list printout
// and the graph printout. The first byte steers, the rest is the file, any bytes:
//   bits 0-1  samples the count holds beyond the end of the file (the file was cut short)
//   bits 2-3  pages the list moves on after its first one
//   bit 4     the graph's cursor on
//   bits 5-6  the printed page's height: one row a page, a few, or a whole A4 page
// The windows draw whatever the records hold; a record the file holds only part of gives the
// store's error box and nothing else. The list printout shows each whole record as it is stored,
// numbered, and the graph printout keeps every line inside its frame.

#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "fakes/FakeDialogs.h"
#include "graph/Graph.h"
#include "graph/GraphPrint.h"
#include "list/List.h"
#include "list/ListPrint.h"
#include "platform/Exception.h"
#include "print/Print.h"
#include "support/FakePrintService.h"
#include "ui/StoreErrorBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The line of a failed check goes to the log beside the input that failed it.
void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}

// The main window's side, read by the four readers; it lives for the whole run.
struct Readers {
    QTemporaryDir dir;
    SampleStore store;
    SampleTables tables;
    Measurement m;
    FakeDialogs dialogs;
    TListWindow list{tables, store, dialogs};
    std::unique_ptr<TGraphWindow> graph;
    FakePrintService printer;
    TPrintWindow printDialog;
    ListPrinter listPrinter{printer, tables, store, printDialog};
    std::unique_ptr<GraphPrinter> graphPrinter;

    Readers() {
        store.create(dir.filePath(SampleStore::FileName));
        GraphSources sources{m, tables, store, dialogs};
        graph = std::make_unique<TGraphWindow>(sources);
        graphPrinter = std::make_unique<GraphPrinter>(printer, *graph, printDialog);
        list.show();
        graph->show();
        QCoreApplication::processEvents();
    }
};

std::vector<SampleRecord> decodeAll(const QByteArray& file) {
    std::vector<SampleRecord> records;
    SampleRecord::Bytes bytes{};
    for (qsizetype at = 0; at + SampleRecord::Size <= file.size(); at += SampleRecord::Size) {
        std::memcpy(bytes.data(), file.constData() + at, bytes.size());
        records.push_back(SampleRecord::decode(bytes));
    }
    return records;
}

// One canvas for the whole run: a new one for every paint costs more than the paint.
void paintList(TListWindow& list) {
    static QImage image(list.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    list.FormPaint(painter);
}

// The rows of the list printout as number, time, reading and function, in order.
QList<QStringList> printedRows(const QList<Page>& pages, const ListPageGeometry& geometry) {
    QList<QStringList> rows;
    for (const Page& page : pages) {
        QStringList texts;
        int left = 0;
        for (const DrawOp& op : page) {
            if (op.kind != DrawOp::Text || op.y1 < geometry.y(47))
                continue;
            if (left == 0) {
                check(op.x1 == geometry.x(22));
                left = 4;
            }
            texts << op.text;
            if (--left == 0) {
                rows << texts;
                texts.clear();
            }
        }
        check(left == 0);
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Readers* readers = new Readers;
    Readers& r = *readers;
    if (size == 0)
        return 0;
    const std::uint8_t steer = data[0];
    const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const QString storePath = r.store.path(); // create() closes the store, path() with it
    r.store.create(storePath);
    {
        QFile raw(r.store.path());
        check(raw.open(QIODevice::WriteOnly));
        check(raw.write(file) == file.size());
    }
    const std::vector<SampleRecord> records = decodeAll(file);
    const qint64 whole = qint64(records.size());
    const qint64 count = whole + steer % 4;
    // Some reader reaches the record the file holds only part of.
    const bool torn = file.size() % SampleRecord::Size != 0;

    // The tables hold what the program had stored; the samples past the file's end are gone
    // from it, not from the count.
    r.tables.restartCount();
    for (qint64 i = 0; i < count; ++i) {
        r.tables.advance();
        const SampleRecord record = i < whole ? records[std::size_t(i)] : SampleRecord{};
        r.tables.add(record, record.Value);
    }
    r.dialogs.clear();

    r.list.switchToManualAtFirst();
    paintList(r.list);
    for (int page = 0; page < (steer >> 2) % 4; ++page) {
        r.list.NextPageClick();
        paintList(r.list);
    }
    r.graph->FirstValueClick();
    if (((steer >> 4) & 1) != r.graph->CursorBox->isChecked())
        r.graph->CursorBox->click();
    r.graph->NextPageClick();
    r.graph->FirstValueClick();
    QCoreApplication::processEvents(); // the boxes come after the drawing
    for (const QString& text : r.dialogs.askedTexts())
        check(text == StoreErrorBox::Text);
    if (!torn)
        check(r.dialogs.asked().isEmpty());

    static const int heights[] = {70, 80, 100, 203}; // millimetres: 1, 3, 7 and 27 rows a page
    r.printer.metrics = {3200, heights[(steer >> 5) % 4] * 12, 271, heights[(steer >> 5) % 4]};
    r.printer.submitted.clear();
    r.printer.calls.clear();
    bool printed = true;
    try {
        r.listPrinter.print(1, qint32(count));
    } catch (const Exception&) {
        printed = false;
    }
    check(printed == !(torn && count > whole));
    if (printed) {
        const QList<QStringList> rows =
            printedRows(r.printer.submitted, ListPageGeometry::fromMetrics(r.printer.metrics));
        check(rows.size() == whole);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const SampleRecord& record = records[std::size_t(i)];
            check(rows[i] ==
                  QStringList({QString::number(i + 1) + QLatin1Char('.'), record.TimeText,
                               record.ReadingText, record.FunctionCode}));
        }
    }

    r.printer.submitted.clear();
    r.graphPrinter->print(); // the trace the screen drew last, no read of its own
    check(r.printer.submitted.size() == 1);
    const GraphPageLayout frame = GraphPageLayout::fromMetrics(r.printer.metrics);
    for (const DrawOp& op : r.printer.submitted.first()) {
        if (op.kind != DrawOp::Line)
            continue;
        for (const auto& [x, y] : {std::pair(op.x1, op.y1), std::pair(op.x2, op.y2)})
            check(x >= frame.left && x <= frame.right && y >= frame.top && y <= frame.bottom);
    }
    r.printer.submitted.clear();
    r.printer.pages.clear();
    r.printer.calls.clear();
    r.dialogs.clear();
    return 0;
}
