// A list job of 60,000 samples through the real printing service into a PDF, A4: how long the
// program is held between two passes of its event loop (where a Cancel and the acquisition's
// ticks are seen), against the whole job as the reference that a job without pauses would hold
// it for.
//
//     build/bin/bench_printjob [samples]     (default 60000)

#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "list/ListPrint.h"
#include "print/Print.h"
#include "print/PrintSpool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int samples = argc > 1 ? QByteArray(argv[1]).toInt() : 60000;

    QTemporaryDir dir;
    SampleTables tables;
    SampleStore store;
    store.create(dir.filePath(SampleStore::FileName));
    SampleRecord record;
    record.TimeText = QStringLiteral("12:00:00");
    record.ReadingText = QStringLiteral("1.234 V");
    record.FunctionCode = QStringLiteral("DC");
    for (int i = 0; i < samples; ++i)
        store.write(tables.advance(), record);

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QtPrintService service(printer);
    TPrintWindow dialog;
    ListPrinter list(service, tables, store, dialog);

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int passes = 0;
    QTimer pass;
    pass.setInterval(0);
    QObject::connect(&pass, &QTimer::timeout, [&] {
        if (!service.printing())
            return;
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - last);
        last = now;
        ++passes;
    });
    pass.start();

    // From the start of the job, with its dialog's first paint.
    clock.start();
    list.print(1, 99999999);
    const qint64 job = clock.nsecsElapsed();
    longest = qMax(longest, job - last);

    std::printf("samples %d, pages %d, PDF %lld KiB\n", samples, passes,
                QFileInfo(path).size() / 1024);
    std::printf("whole job (reference) %.1f ms\n", job / 1e6);
    std::printf("longest hold-up %.2f ms = %.4f of the job\n", longest / 1e6,
                double(longest) / double(job));
    return 0;
}
