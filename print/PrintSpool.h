#pragma once

#include "platform/qt/PrintQueues.h"
#include "platform/qt/PrinterSetup.h"
#include "print/PrintService.h"

#include <QFont>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Dialogs;
class QPainter;
class QPrinter;

// Draws a job's pages with a painter, in device units of the painter's device. Without a painter
// drawing is dropped, which is how an aborted job stops reaching its pages.
class PageCanvas : public PrintCanvas {
public:
    void setPainter(QPainter* painter);

    void setPen(const PrintPen& pen) override;
    void setBrush(const PrintBrush& brush) override;
    void setFont(const PrintFont& font) override;
    void textOut(int x, int y, const QString& text) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    int textWidth(const QString& text) override;
    int textHeight(const QString& text) override;

private:
    const QFont& realized(const PrintFont& wanted);

    QPainter* painter_ = nullptr;
    PrintPen pen_;
    PrintFont font_;
    QPoint current_;
    // Fonts are set several times a page; each is fitted to its cell height once per job.
    std::vector<std::pair<PrintFont, QFont>> fonts_;
};

// The printing service over the printer that Printer Setup chose. Every job is drawn at
// `Resolution` into a PDF spool, page by page, with the abort check as each page goes out; only
// a job that ends without an abort becomes the PDF file or goes to the printer's queue. An
// aborted job's spool is removed. Where the queue takes painted pages instead of PDF files
// (PrintQueues::pagePrinter, the Windows printers), a printer job is drawn on that printer and
// an aborted one is aborted there, so it does not print.
//
// A PDF file's spool is a new file of its own in the file's folder, renamed over the file when
// the job has been written and synced: a link planted at the file's name is replaced, never
// written through, and a failed job leaves the file as it was.
//
// Where no printer is set up (a PDF output without a file name), each job first asks for a PDF
// file through `dialogs`; without `dialogs` such a job is refused. Jobs for a printer go to
// `queues`, or to the system's print service without them.
class QtPrintService : public PrintService {
public:
    // The pens of the printouts are given in device units and were laid out for this: a frame of
    // 4 units is 0.34 mm, a trace of 6 is 0.5 mm.
    static constexpr int Resolution = 300;

    explicit QtPrintService(QPrinter& printer, Dialogs* dialogs = nullptr,
                            PrintQueues* queues = nullptr);
    // The printer made when a job or the page size first needs it: making one asks the print
    // system for its default printer, which the program's start has no need of.
    using PrinterSource = std::function<QPrinter&()>;
    explicit QtPrintService(PrinterSource printer, Dialogs* dialogs = nullptr,
                            PrintQueues* queues = nullptr);
    ~QtPrintService() override;

    bool selectOutput(const QString& title) override;
    // Ignored while a job runs: its pages were laid out for the orientation it began with.
    void setOrientation(Orientation orientation) override;
    void setTitle(const QString& title) override;
    // Raises Exception, before anything is drawn, when no printer is available (none chosen and
    // no file given), when the chosen printer's queue cannot take a job (the print service is
    // not running, the queue is gone or refuses jobs), when the PDF file cannot be made there,
    // or when a job is already running. The message names the printer or the file and why.
    void beginDoc() override;
    // The printable area of the running job, or of the next one while idle.
    PageMetrics pageMetrics() const override;
    PrintCanvas& canvas() override { return canvas_; }
    int pageNumber() const override { return page_; }
    void newPage() override;
    // Raises Exception when the file cannot be written or the printer's queue refuses the job,
    // naming the file or the printer and why.
    void endDoc() override;
    bool printing() const override { return job_ != nullptr; }
    bool aborted() const override { return aborted_; }
    void abort() override;

    // The file a job of that title is offered when it has to ask: in the home folder, named
    // after the title without its blanks ("TORVIK - List" gives TORVIK-List.pdf).
    static QString defaultFileName(const QString& title);

protected:
    // Where the next job goes, as Printer Setup left the printer.
    virtual PrinterChoice chosenPrinter() const;

private:
    struct Job;

    void startSpool(Job& job);
    void deliver(Job& job);
    void submit(Job& job);
    void finishJob();
    // Raises the reason when the queue cannot take a job now.
    void requireAccepting(const QString& queue);

    QPrinter& printer() const { return printer_(); }

    PrinterSource printer_;
    Dialogs* dialogs_;
    std::unique_ptr<PrintQueues> ownQueues_;
    PrintQueues& queues_;
    // The answer to the file question, for the job that asked.
    QString askedFile_;
    std::unique_ptr<Job> job_;
    PageCanvas canvas_;
    int page_ = 0;
    bool aborted_ = false;
};
