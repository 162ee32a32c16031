#include "print/PrintSpool.h"

#include "platform/Dialogs.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>

#include <cups/cups.h>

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
bool noPrinterSetUp(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName().isEmpty();
    return printer.printerName().isEmpty();
}

// The finished spool goes to the printer's queue whole; the queue takes PDF from any program.
void submitToQueue(const QString& printer, const QString& file, const QString& title,
                   const QPageSize& paper) {
    cups_option_t* options = nullptr;
    int count = 0;
    if (!paper.key().isEmpty())
        count = cupsAddOption("media", paper.key().toUtf8().constData(), count, &options);
    const int id = cupsPrintFile(printer.toLocal8Bit().constData(), file.toLocal8Bit().constData(),
                                 title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    if (id == 0)
        throw Exception(QStringLiteral("The printer %1 did not take the job: %2")
                            .arg(printer, QString::fromUtf8(cupsLastErrorString())));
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
    QString spoolPath;
    // The PDF file the spool becomes, or empty when it goes to the printer's queue.
    QString destination;
    QString printerName;
    QString title;
    QPageSize paper;
    std::unique_ptr<QTemporaryFile> queueSpool;
    std::unique_ptr<QPdfWriter> writer;
    // Ends before the writer goes.
    QPainter painter;
};

QtPrintService::QtPrintService(QPrinter& printer, Dialogs* dialogs)
    : printer_(printer), dialogs_(dialogs) {}

QtPrintService::~QtPrintService() {
    finishJob();
}

QString QtPrintService::defaultFileName(const QString& title) {
    QString name = title;
    name.remove(QLatin1Char(' '));
    return QDir::home().filePath(name + QStringLiteral(".pdf"));
}

bool QtPrintService::selectOutput(const QString& title) {
    askedFile_.clear();
    if (job_ || !dialogs_ || !noPrinterSetUp(printer_))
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
    printer_.setPageOrientation(orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                     : QPageLayout::Landscape);
}

void QtPrintService::setTitle(const QString& title) {
    printer_.setDocName(title);
}

void QtPrintService::beginDoc() {
    if (job_)
        throw Exception(QStringLiteral("A print job is already running."));
    auto job = std::make_unique<Job>();
    job->title = printer_.docName();
    job->paper = printer_.pageLayout().pageSize();
    if (noPrinterSetUp(printer_)) {
        job->destination = askedFile_;
        askedFile_.clear();
        if (job->destination.isEmpty())
            throw Exception(QStringLiteral("No printer is available."));
    } else if (printer_.outputFormat() == QPrinter::PdfFormat) {
        job->destination = printer_.outputFileName();
    } else {
        if (!printer_.isValid())
            throw Exception(
                QStringLiteral("The printer %1 is not available.").arg(printer_.printerName()));
        job->printerName = printer_.printerName();
    }
    if (job->destination.isEmpty()) {
        job->queueSpool = std::make_unique<QTemporaryFile>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("TORVIK-XXXXXX.pdf")));
        if (!job->queueSpool->open())
            throw Exception(QStringLiteral("The print spool cannot be created: %1")
                                .arg(job->queueSpool->errorString()));
        job->spoolPath = job->queueSpool->fileName();
        job->queueSpool->close();
    } else {
        // Beside the file, so that the finished job replaces it in one step and an aborted one
        // leaves it as it was.
        job->spoolPath = job->destination + QStringLiteral(".part");
    }
    job->writer = std::make_unique<QPdfWriter>(job->spoolPath);
    setUp(*job->writer, printer_.pageLayout(), job->title);
    if (!job->painter.begin(job->writer.get())) {
        if (!job->destination.isEmpty())
            QFile::remove(job->spoolPath);
        throw Exception(QStringLiteral("The printer could not start the document."));
    }
    job_ = std::move(job);
    aborted_ = false;
    page_ = 1;
    canvas_.setPainter(&job_->painter);
}

PageMetrics QtPrintService::pageMetrics() const {
    if (job_) {
        const QPdfWriter& w = *job_->writer;
        return {w.width(), w.height(), w.widthMM(), w.heightMM()};
    }
    QPdfWriter writer(QString{});
    setUp(writer, printer_.pageLayout(), {});
    return {writer.width(), writer.height(), writer.widthMM(), writer.heightMM()};
}

void QtPrintService::newPage() {
    if (!job_)
        return;
    if (!aborted_ && !job_->writer->newPage())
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
    if (job.destination.isEmpty()) {
        submitToQueue(job.printerName, job.spoolPath, job.title, job.paper);
        return;
    }
    if (QFile::exists(job.destination) && !QFile::remove(job.destination))
        throw Exception(QStringLiteral("The file %1 cannot be replaced.").arg(job.destination));
    if (!QFile::rename(job.spoolPath, job.destination))
        throw Exception(QStringLiteral("The file %1 cannot be written.").arg(job.destination));
}

void QtPrintService::finishJob() {
    canvas_.setPainter(nullptr);
    if (job_) {
        if (job_->painter.isActive())
            job_->painter.end();
        // Still there only when the job did not become the file.
        if (!job_->destination.isEmpty())
            QFile::remove(job_->spoolPath);
    }
    job_.reset();
    aborted_ = false;
    page_ = 0;
    askedFile_.clear();
}
