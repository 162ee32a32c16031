#pragma once

#include <QPageSize>
#include <QString>

#include <memory>

class QPrinter;

// How one queue of the system's print service would meet a job now.
struct PrintQueueStatus {
    enum class State {
        Accepting,
        ServiceDown, // the print service does not answer at all
        Missing,     // the service has no queue of that name (removed since it was chosen)
        Rejecting,   // the queue is there but refuses new jobs
        Failed,      // the service answered with an error of its own
    };
    State state = State::Accepting;
    // The service's own words: why a queue rejects jobs, or the error it answered with. May be
    // empty.
    QString reason;
};

// The queues of the system's print service, which the printouts' finished PDF files go to.
class PrintQueues {
public:
    virtual ~PrintQueues() = default;

    virtual PrintQueueStatus status(const QString& queue) = 0;
    // Hands the PDF file to the queue as one job. Empty when the queue took it, otherwise the
    // service's reason.
    virtual QString submit(const QString& queue, const QString& pdfFile, const QString& title,
                           const QPageSize& paper) = 0;
    // Where the queue takes drawn pages rather than a finished PDF file: a printer for one job
    // on that queue, which the job's pages are painted on and which submit() is not asked for.
    // None where the queue takes PDF files.
    virtual std::unique_ptr<QPrinter> pagePrinter(const QString& queue);
};

// The system's print service: CupsPrintQueues, or the Windows printers.
std::unique_ptr<PrintQueues> systemPrintQueues();

// The print service through its own library, the one Qt's printing is built on.
class CupsPrintQueues : public PrintQueues {
public:
    PrintQueueStatus status(const QString& queue) override;
    QString submit(const QString& queue, const QString& pdfFile, const QString& title,
                   const QPageSize& paper) override;
};

// The printers of Windows through Qt's print support; a job is painted on the printer, so an
// aborted one is dropped by the spooler before it prints.
class WindowsPrintQueues : public PrintQueues {
public:
    PrintQueueStatus status(const QString& queue) override;
    QString submit(const QString& queue, const QString& pdfFile, const QString& title,
                   const QPageSize& paper) override;
    std::unique_ptr<QPrinter> pagePrinter(const QString& queue) override;
};
