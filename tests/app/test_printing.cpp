#include "graph/GraphPrint.h"
#include "list/ListPrint.h"
#include "platform/qt/Application.h"
#include "platform/qt/PrinterSetup.h"
#include "print/Print.h"
#include "print/PrintSpool.h"
#include "support/MainWindowRig.h"
#include "support/PdfPages.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QTimer>

#include <memory>

// Printing through the program: the main window's printer as Printer Setup leaves it, the real
// printing service writing PDF files, and the acquisition going on while the pages go out.
class TestPrinting : public QObject {
    Q_OBJECT

private slots:
    void acquisitionGoesOnDuringALongJob();
    void printerSetupChoosesTheNextJobsPrinter();
    void withoutAPrinterPrintAsksForAPdf();
    void boxesDuringAJobLeaveItRunning();
};

namespace {

struct Rig : MainWindowRig {
    std::unique_ptr<QtPrintService> service;
    TPrintWindow dialog;
    std::unique_ptr<ListPrinter> list;

    Rig() : MainWindowRig("[DEFAULT]\nComPort=1\n") {
        TMainWindow& w = start();
        // The test makes the ticks, with the fake clock.
        w.TimerSample->stop();
        service = std::make_unique<QtPrintService>(w.printer(), &dialogs);
        list = std::make_unique<ListPrinter>(*service, w.sampleTables(), w.sampleStore(), dialog);
        w.setPrintJobRunning([this] { return service->printing(); });
    }

    void printerSetup(const QString& pdf, QPageSize::PageSizeId paper = QPageSize::A4) {
        dialogs.answerPrinterSetup(PrinterChoice{QString(), pdf, QPageSize(paper)});
        window->PrinterSetup_M->trigger();
    }
    void readings(int count) {
        for (int i = 0; i < count; ++i)
            reading("DC 1.234 V");
    }
};

} // namespace

// A job of 4000 samples on A5, 154 pages: the meter is asked on its period of 20 ticks all
// through it, its answers are stored, and the job prints the samples it began with.
void TestPrinting::acquisitionGoesOnDuringALongJob() {
    Rig rig;
    const QString path = rig.dir.filePath(QStringLiteral("list.pdf"));
    rig.printerSetup(path, QPageSize::A5);
    rig.readings(4000);
    const int rowsOnPage = (rig.window->printer().heightMM() - 65) / 5 - 1;
    const int pages = 4000 / rowsOnPage + 1;

    // One tick of the sampling timer at each pass of the event loop while the job runs, that
    // is as each page goes out.
    int ticks = 0;
    QList<int> requestTicks;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!rig.service->printing())
            return;
        const qsizetype sent = rig.serial.written().size();
        rig.tick();
        ++ticks;
        if (rig.serial.written().size() > sent) {
            requestTicks << ticks;
            rig.reply("DC 2.000 V\r");
        }
    });
    timer.start();

    rig.list->print(1, 99999999);

    QCOMPARE(ticks, pages);
    QList<int> expected;
    for (int t = 20; t <= ticks; t += 20)
        expected << t;
    QCOMPARE(requestTicks, expected);
    QCOMPARE(rig.window->sampleTables().lastIndex(), 4000 + expected.size() - 1);
    QCOMPARE(int(readPdfPages(path).size()), pages);
}

void TestPrinting::printerSetupChoosesTheNextJobsPrinter() {
    Rig rig;
    rig.readings(10);
    const QString a5 = rig.dir.filePath(QStringLiteral("a5.pdf"));
    const QString a4 = rig.dir.filePath(QStringLiteral("a4.pdf"));
    rig.printerSetup(a5, QPageSize::A5);
    const PrinterChoice chosen = printerChoiceOf(rig.window->printer());

    rig.list->print(1, 99999999);
    QList<PdfPage> pages = readPdfPages(a5);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(qRound(pages[0].heightPt), 595); // A5 portrait

    // Cancelled: the same printer, shown as it was chosen.
    QFile::remove(a5);
    rig.dialogs.answerPrinterSetup(false);
    rig.window->PrinterSetup_M->trigger();
    QCOMPARE(rig.dialogs.offeredPrinter(), chosen);
    QCOMPARE(printerChoiceOf(rig.window->printer()), chosen);
    rig.list->print(1, 99999999);
    QVERIFY(QFile::exists(a5));

    QFile::remove(a5);
    rig.printerSetup(a4, QPageSize::A4);
    rig.list->print(1, 99999999);
    pages = readPdfPages(a4);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(qRound(pages[0].heightPt), 842);
    QVERIFY(!QFile::exists(a5));
    QVERIFY(rig.dialogs.fileRequests().isEmpty()); // a chosen file is used as chosen
}

void TestPrinting::withoutAPrinterPrintAsksForAPdf() {
    Rig rig;
    rig.readings(3);
    rig.printerSetup(QString()); // a PDF file, not named: as on a machine without printers
    int shown = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] { shown += rig.dialog.isVisible(); });
    watch.start();

    const QString path = rig.dir.filePath(QStringLiteral("mine.pdf"));
    rig.dialogs.chooseFile(path);
    rig.list->print(1, 99999999);
    QCOMPARE(rig.dialogs.fileRequests().size(), 1);
    const FileDialogOptions asked = rig.dialogs.fileRequests()[0];
    QCOMPARE(asked.directory, QDir::home().filePath(QStringLiteral("TORVIK-List.pdf")));
    QCOMPARE(asked.defaultSuffix, QStringLiteral("pdf"));
    QVERIFY(asked.confirmOverwrite);
    QCOMPARE(readPdfPages(path).size(), 1);
    QVERIFY(shown > 0);
    QCOMPARE(QtPrintService::defaultFileName(GraphPrinter::JobTitle),
             QDir::home().filePath(QStringLiteral("TORVIK-Graph.pdf")));

    // Asked again at the next Print; declined, nothing is printed, shown or reported.
    QFile::remove(path);
    shown = 0;
    rig.dialog.Tag = 7; // a job that is shown sets its own
    rig.list->print(1, 99999999);
    QCOMPARE(rig.dialog.Tag, 7);
    QCOMPARE(rig.dialogs.fileRequests().size(), 2);
    QCOMPARE(shown, 0);
    QVERIFY(!rig.service->printing());
    QVERIFY(rig.dialogs.asked().isEmpty());
    QCOMPARE(QDir(rig.dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files),
             QStringList());
}

// Printer Setup and a second Print while a long job runs: their boxes are shown without holding
// the job, which goes on to its last page.
void TestPrinting::boxesDuringAJobLeaveItRunning() {
    Rig rig;
    const QString path = rig.dir.filePath(QStringLiteral("list.pdf"));
    rig.printerSetup(path, QPageSize::A5);
    rig.readings(400);
    const int pages = 400 / ((rig.window->printer().heightMM() - 65) / 5 - 1) + 1;
    rig.dialogs.clear();

    int checks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!rig.service->printing())
            return;
        ++checks;
        if (checks == 2)
            rig.window->PrinterSetup_M->trigger();
        if (checks == 3) // as the list's Print button runs it
            runGuarded(&rig.dialogs, [&] { rig.list->print(1, 10); });
    });
    timer.start();

    rig.list->print(1, 99999999);

    QCOMPARE(checks, pages);
    QCOMPARE(rig.dialogs.askedTexts(),
             (QStringList{"A print job is running. Choose the printer when it has ended.",
                          "A print job is already running."}));
    for (const auto& box : rig.dialogs.asked())
        QVERIFY2(!box.waited, qPrintable(box.text));
    QCOMPARE(rig.dialogs.printerSetups(), 0);
    QCOMPARE(int(readPdfPages(path).size()), pages);
}

TORVIK_TEST_MAIN(TestPrinting)
#include "test_printing.moc"
