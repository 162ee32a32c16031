#pragma once

#include "print/PrintService.h"

#include <QDataStream>
#include <QFont>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QPainter;
class QPrinter;
class QTemporaryFile;

// Records the drawing of a job page by page, so that nothing reaches the printer before the
// document ends and an aborted job can be dropped whole. Text extents are measured on the device
// the pages will be played on.
class PageSpool : public PrintCanvas {
public:
    explicit PageSpool(QPaintDevice* metrics);

    // Drawing is written to `device`; while it is null, drawing is dropped.
    void setDevice(QIODevice* device);
    // False once writing has failed.
    bool ok() const;
    void endPage();

    void setPen(const PrintPen& pen) override;
    void setBrush(const PrintBrush& brush) override;
    void setFont(const PrintFont& font) override;
    void textOut(int x, int y, const QString& text) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    int textWidth(const QString& text) override;
    int textHeight(const QString& text) override;

    // Draws the spooled pages from `device` with `painter`, calling `nextPage` between two pages.
    // Raises Exception when the spool cannot be read back.
    static void play(QIODevice& device, QPainter& painter, const std::function<void()>& nextPage);

private:
    const QFont& realizedFont();

    QDataStream out_;
    QPaintDevice* metrics_;
    PrintFont font_;
    std::optional<QFont> realized_;
};

// The printing service over the printer that Printer Setup chose. Pages are spooled to a
// temporary file while the job runs and go to the printer when the document ends; an abort drops
// the spool. The abort check runs as each page goes out and before the document is submitted.
class QtPrintService : public PrintService {
public:
    explicit QtPrintService(QPrinter& printer);
    ~QtPrintService() override;

    // Ignored while a job runs: its pages were laid out for the orientation it began with.
    void setOrientation(Orientation orientation) override;
    void setTitle(const QString& title) override;
    // Raises Exception when no printer is available (no printer chosen, or a file output without
    // a file name), when a job is already running, or when the spool file cannot be created.
    void beginDoc() override;
    PageMetrics pageMetrics() const override;
    PrintCanvas& canvas() override { return spool_; }
    int pageNumber() const override { return page_; }
    void newPage() override;
    // Raises Exception when the printer refuses the document or the spool fails.
    void endDoc() override;
    bool printing() const override { return printing_; }
    bool aborted() const override { return aborted_; }
    void abort() override;

private:
    void checkSpool() const;
    void submit();
    void finishJob();

    QPrinter& printer_;
    PageSpool spool_;
    std::unique_ptr<QTemporaryFile> spoolFile_;
    int page_ = 0;
    bool printing_ = false;
    bool aborted_ = false;
};
