/*
 * Reports printer state through Qt and supplies a QPrinter to paint pages on; submit sends nothing
 * and just returns a refusal text.
 */
#include "platform/qt/PrintQueues.h"

#include <QPrinter>
#include <QPrinterInfo>

PrintQueueStatus WindowsPrintQueues::status(const QString& queue) {
    using State = PrintQueueStatus::State;
    const QPrinterInfo info = QPrinterInfo::printerInfo(queue);
    if (info.isNull())
        return {State::Missing, {}};
    // Only Error counts as rejecting; an idle or active printer gets the default status.
    if (info.state() == QPrinter::Error)
        return {State::Rejecting, {}};
    return {};
}

QString WindowsPrintQueues::submit(const QString&, const QString&, const QString&,
                                   const QPageSize&) {
    return QStringLiteral("Windows printers take painted pages, not PDF files.");
}

std::unique_ptr<QPrinter> WindowsPrintQueues::pagePrinter(const QString& queue) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::NativeFormat);
    // Qt ignores an unknown name, and an empty one switches the output to PDF.
    printer->setPrinterName(queue);
    return printer;
}

std::unique_ptr<PrintQueues> systemPrintQueues() {
    return std::make_unique<WindowsPrintQueues>();
}
