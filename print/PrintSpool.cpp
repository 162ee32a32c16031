#include "print/PrintSpool.h"

#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/File.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>

namespace {

QPen qtPen(const PrintPen& pen) {
    return QPen(QBrush(pen.color), pen.width, pen.style);
}

void setUp(QPdfWriter& writer, const QPageLayout& layout, const QString& title) {
    writer.setResolution(QtPrintService::Resolution);
    writer.setPageLayout(layout);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("TORVIK"));
}

// A printer that was never chosen: what a machine without printers starts with, and what Printer
// Setup leaves when it is told to print to a PDF file without naming one.
bool noPrinterSetUp(const PrinterChoice& choice) {
    return choice.printerName.isEmpty() && choice.fileName.isEmpty();
}

QString queueRefusal(const QString& queue, const PrintQueueStatus& status) {
    using State = PrintQueueStatus::State;
    switch (status.state) {
    case State::Accepting:
        break;
    case State::ServiceDown:
        return QStringLiteral("The printer %1 cannot take the job: the print service is not "
                              "running.")
            .arg(queue);
    case State::Missing:
        return QStringLiteral("The printer %1 is not available: the print service has no printer "
                              "of that name.")
            .arg(queue);
    case State::Rejecting:
        return status.reason.isEmpty()
                   ? QStringLiteral("The printer %1 does not accept jobs.").arg(queue)
                   : QStringLiteral("The printer %1 does not accept jobs: %2")
                         .arg(queue, status.reason);
    case State::Failed:
        return QStringLiteral("The printer %1 cannot take the job: %2").arg(queue, status.reason);
    }
    return {};
}

} // namespace

void PageCanvas::setPainter(QPainter* painter) {
    if (painter_ != painter)
        fonts_.clear();
    painter_ = painter;
    if (painter_) {
        painter_->setPen(qtPen(pen_));
        painter_->setBrush(Qt::NoBrush);
    }
}

void PageCanvas::setPen(const PrintPen& pen) {
    pen_ = pen;
    if (painter_)
        painter_->setPen(qtPen(pen_));
}

void PageCanvas::setBrush(const PrintBrush& brush) {
    if (painter_)
        painter_->setBrush(QBrush(brush.color, brush.style));
}

void PageCanvas::setFont(const PrintFont& font) {
    font_ = font;
    if (painter_)
        painter_->setFont(realized(font));
}

const QFont& PageCanvas::realized(const PrintFont& wanted) {
    for (const auto& entry : fonts_)
        if (entry.first == wanted)
            return entry.second;
    fonts_.emplace_back(wanted, realizePrintFont(wanted, painter_->device()));
    return fonts_.back().second;
}

void PageCanvas::textOut(int x, int y, const QString& text) {
    if (!painter_)
        return;
    // Text takes the font's colour; the pen stays the one for lines.
    painter_->setPen(font_.color);
    painter_->drawText(QPointF(x, y + painter_->fontMetrics().ascent()), text);
    painter_->setPen(qtPen(pen_));
}

void PageCanvas::rectangle(int left, int top, int right, int bottom) {
    if (painter_)
        painter_->drawRect(QRectF(left, top, right - left, bottom - top));
}

void PageCanvas::moveTo(int x, int y) {
    current_ = QPoint(x, y);
}

void PageCanvas::lineTo(int x, int y) {
    if (painter_)
        painter_->drawLine(current_, QPoint(x, y));
    current_ = QPoint(x, y);
}

int PageCanvas::textWidth(const QString& text) {
    return painter_ ? painter_->fontMetrics().horizontalAdvance(text) : 0;
}

// The cell height, whatever the text: a line of it is that high.
int PageCanvas::textHeight(const QString&) {
    return painter_ ? painter_->fontMetrics().height() : 0;
}

struct QtPrintService::Job {
    // The PDF file the spool becomes, or empty when it goes to the printer's queue.
    QString destination;
    QString printerName;
    QString title;
    QPageSize paper;
    std::unique_ptr<QTemporaryFile> spool;
    std::unique_ptr<QPdfWriter> writer;
    // In place of the spool where the queue takes painted pages.
    std::unique_ptr<QPrinter> printer;
    QPagedPaintDevice& device() const {
        return printer ? static_cast<QPagedPaintDevice&>(*printer) : *writer;
    }
    // Ends before the writer goes.
    QPainter painter;
};

QtPrintService::QtPrintService(QPrinter& printer, Dialogs* dialogs, PrintQueues* queues)
    : QtPrintService([&printer]() -> QPrinter& { return printer; }, dialogs, queues) {}

QtPrintService::QtPrintService(PrinterSource printer, Dialogs* dialogs, PrintQueues* queues)
    : printer_(std::move(printer)), dialogs_(dialogs),
      ownQueues_(queues ? nullptr : systemPrintQueues()), queues_(queues ? *queues : *ownQueues_) {}

QtPrintService::~QtPrintService() {
    finishJob();
}

QString QtPrintService::defaultFileName(const QString& title) {
    QString name = title;
    name.remove(QLatin1Char(' '));
    return QDir::home().filePath(name + QStringLiteral(".pdf"));
}

PrinterChoice QtPrintService::chosenPrinter() const {
    return printerChoiceOf(printer());
}

bool QtPrintService::selectOutput(const QString& title) {
    askedFile_.clear();
    if (job_ || !dialogs_ || !noPrinterSetUp(chosenPrinter()))
        return true;
    FileDialogOptions options;
    options.title = QStringLiteral("Print to File");
    options.filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
    options.defaultSuffix = QStringLiteral("pdf");
    options.directory = defaultFileName(title);
    askedFile_ = dialogs_->saveFileName(options);
    return !askedFile_.isEmpty();
}

void QtPrintService::setOrientation(Orientation orientation) {
    if (job_)
        return;
    printer().setPageOrientation(orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                      : QPageLayout::Landscape);
}

void QtPrintService::setTitle(const QString& title) {
    printer().setDocName(title);
}

void QtPrintService::requireAccepting(const QString& queue) {
    const PrintQueueStatus status = queues_.status(queue);
    if (status.state != PrintQueueStatus::State::Accepting)
        throw Exception(queueRefusal(queue, status));
}

void QtPrintService::beginDoc() {
    if (job_)
        throw Exception(QStringLiteral("A print job is already running."));
    auto job = std::make_unique<Job>();
    job->title = printer().docName();
    job->paper = printer().pageLayout().pageSize();
    const PrinterChoice chosen = chosenPrinter();
    if (noPrinterSetUp(chosen)) {
        job->destination = askedFile_;
        askedFile_.clear();
        if (job->destination.isEmpty())
            throw Exception(QStringLiteral("No printer is available."));
    } else if (chosen.printerName.isEmpty()) {
        job->destination = chosen.fileName;
    } else {
        // Asked now rather than when the drawn job is handed over: a queue that cannot take it
        // is reported before the first page, with the reason.
        requireAccepting(chosen.printerName);
        job->printerName = chosen.printerName;
    }
    startSpool(*job);
    job_ = std::move(job);
    aborted_ = false;
    page_ = 1;
    canvas_.setPainter(&job_->painter);
}

void QtPrintService::startSpool(Job& job) {
    if (job.destination.isEmpty())
        job.printer = queues_.pagePrinter(job.printerName);
    if (job.printer) {
        job.printer->setResolution(Resolution);
        job.printer->setPageLayout(printer().pageLayout());
        job.printer->setDocName(job.title);
        job.printer->setCreator(QStringLiteral("TORVIK"));
        if (!job.painter.begin(job.printer.get()))
            throw Exception(QStringLiteral("The printer %1 could not start the document.")
                                .arg(job.printerName));
        return;
    }
    if (job.destination.isEmpty()) {
        job.spool = std::make_unique<QTemporaryFile>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("TORVIK-XXXXXX.pdf")));
        if (!job.spool->open())
            throw Exception(QStringLiteral("The print spool cannot be created: %1")
                                .arg(job.spool->errorString()));
    } else {
        const QString problem = pdfFileProblem(job.destination);
        if (!problem.isEmpty())
            throw Exception(pdfFileMessage(job.destination, problem));
        // A fresh name in the file's folder, made exclusively, so that the finished job replaces
        // the file in one step and an aborted one leaves it as it was.
        job.spool = std::make_unique<QTemporaryFile>(job.destination + QStringLiteral(".XXXXXX"));
        if (!job.spool->open())
            throw Exception(pdfFileMessage(job.destination, job.spool->errorString()));
        // Named from the start (it could be made without a name), so that the pages going to
        // disk can be seen beside the file.
        job.spool->fileName();
        // A PDF file is made with the permissions a new file of the user gets.
        try {
            giveNewFilePermissions(*job.spool);
        } catch (const FileError& e) {
            throw Exception(pdfFileMessage(job.destination, e.message()));
        }
    }
    job.writer = std::make_unique<QPdfWriter>(job.spool.get());
    setUp(*job.writer, printer().pageLayout(), job.title);
    if (!job.painter.begin(job.writer.get()))
        throw Exception(QStringLiteral("The printer could not start the document."));
}

PageMetrics QtPrintService::pageMetrics() const {
    if (job_) {
        const QPagedPaintDevice& d = job_->device();
        return {d.width(), d.height(), d.widthMM(), d.heightMM()};
    }
    QPdfWriter writer(QString{});
    setUp(writer, printer().pageLayout(), {});
    return {writer.width(), writer.height(), writer.widthMM(), writer.heightMM()};
}

void QtPrintService::newPage() {
    if (!job_)
        return;
    if (!aborted_ && !job_->device().newPage())
        throw Exception(QStringLiteral("The printer could not start a new page."));
    ++page_;
    abortCheck();
}

void QtPrintService::endDoc() {
    if (!job_)
        return;
    abortCheck();
    try {
        if (!aborted_)
            deliver(*job_);
    } catch (...) {
        finishJob();
        throw;
    }
    finishJob();
}

void QtPrintService::abort() {
    if (!job_ || aborted_)
        return;
    aborted_ = true;
    // Nothing drawn from now on reaches a page.
    canvas_.setPainter(nullptr);
}

void QtPrintService::deliver(Job& job) {
    canvas_.setPainter(nullptr);
    if (!job.painter.end())
        throw Exception(QStringLiteral("The printer could not finish the document."));
    if (job.printer)
        return;
    QTemporaryFile& spool = *job.spool;
    const bool written = spool.flush() && spool.error() == QFileDevice::NoError;
    if (job.destination.isEmpty()) {
        if (!written)
            throw Exception(
                QStringLiteral("The print spool cannot be written: %1").arg(spool.errorString()));
        submit(job);
        return;
    }
    if (!written)
        throw Exception(pdfFileMessage(job.destination, spool.errorString()));
    // Replaces whatever stands at the name, a link too, without following it.
    try {
        syncAndRename(spool, job.destination);
    } catch (const FileError& e) {
        throw Exception(pdfFileMessage(job.destination, e.message()));
    }
    spool.setAutoRemove(false);
}

void QtPrintService::submit(Job& job) {
    const QString error =
        queues_.submit(job.printerName, job.spool->fileName(), job.title, job.paper);
    if (error.isEmpty())
        return;
    // The service's own words say little ("No such file or directory" for a stopped service):
    // its state says why.
    const PrintQueueStatus status = queues_.status(job.printerName);
    if (status.state != PrintQueueStatus::State::Accepting)
        throw Exception(queueRefusal(job.printerName, status));
    throw Exception(
        QStringLiteral("The printer %1 did not take the job: %2").arg(job.printerName, error));
}

void QtPrintService::finishJob() {
    canvas_.setPainter(nullptr);
    // An unfinished job painted on a printer is dropped by its spooler.
    if (job_ && job_->printer && job_->painter.isActive())
        job_->printer->abort();
    if (job_ && job_->painter.isActive())
        job_->painter.end();
    // An unfinished job's spool goes with it.
    job_.reset();
    aborted_ = false;
    page_ = 0;
    askedFile_.clear();
}
