#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPaintDevice;

// Printed pages are drawn in device units from the top-left corner of the printable area.

struct PrintPen {
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
    int width = 1;

    bool operator==(const PrintPen& o) const {
        return color == o.color && style == o.style && width == o.width;
    }
};

struct PrintBrush {
    Qt::BrushStyle style = Qt::SolidPattern;
    QColor color = Qt::white;

    bool operator==(const PrintBrush& o) const { return style == o.style && color == o.color; }
};

struct PrintFont {
    QString name = QStringLiteral("Arial");
    // Cell height (ascent plus descent) in device units; 0 leaves the device's default size.
    int height = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    bool operator==(const PrintFont& o) const {
        return name == o.name && height == o.height && bold == o.bold && italic == o.italic &&
               underline == o.underline && color == o.color;
    }
};

// The largest font of that name and style whose cell on `device` is no higher than the wanted
// cell height.
QFont realizePrintFont(const PrintFont& font, QPaintDevice* device);

// The printable area as the printer reports it.
struct PageMetrics {
    int width = 0;  // device units
    int height = 0; // device units
    int widthMm = 0;
    int heightMm = 0;
};

// The page canvas of a print job. Text is placed by the top-left corner of its cell and has no
// background; rectangles are drawn with the pen and filled with the brush.
class PrintCanvas {
public:
    virtual ~PrintCanvas() = default;

    virtual void setPen(const PrintPen& pen) = 0;
    virtual void setBrush(const PrintBrush& brush) = 0;
    virtual void setFont(const PrintFont& font) = 0;
    virtual void textOut(int x, int y, const QString& text) = 0;
    virtual void rectangle(int left, int top, int right, int bottom) = 0;
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;
    // Extent of a text in the current font.
    virtual int textWidth(const QString& text) = 0;
    virtual int textHeight(const QString& text) = 0;
};

// The printer as the printouts use it: one job at a time, from begin to end of the document.
// An abort marks the running job; what it drew is then never submitted.
class PrintService {
public:
    enum class Orientation { Portrait, Landscape };

    virtual ~PrintService() = default;

    // Readies the output for a job of that title before anything is shown: where no printer is
    // set up, asks for the file its pages go to. False when the user declined: nothing is to be
    // printed.
    virtual bool selectOutput(const QString& title) {
        Q_UNUSED(title);
        return true;
    }
    virtual void setOrientation(Orientation orientation) = 0;
    virtual void setTitle(const QString& title) = 0;
    // Starts page 1. Raises Exception when the printer cannot take a job (none available, a job
    // is already running).
    virtual void beginDoc() = 0;
    virtual PageMetrics pageMetrics() const = 0;
    virtual PrintCanvas& canvas() = 0;
    // 1 on the first page of the job.
    virtual int pageNumber() const = 0;
    // Ends the page and starts the next one.
    virtual void newPage() = 0;
    // Submits the job, or drops it after an abort; the printer is idle afterwards even when this
    // raises.
    virtual void endDoc() = 0;
    virtual bool printing() const = 0;
    virtual bool aborted() const = 0;
    // Marks a running job aborted; does nothing while idle.
    virtual void abort() = 0;

protected:
    // Polled as each page goes out: handles all pending events first, which is how a Cancel click
    // is seen, and the acquisition goes on, while a job blocks the program. A box that only
    // informs, asked meanwhile, is shown without waiting, so the job goes on under it. True once
    // aborted.
    bool abortCheck();
};
