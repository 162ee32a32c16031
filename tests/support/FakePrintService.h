#pragma once

#include "print/PrintService.h"
#include "platform/Exception.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

// What one drawing call put on a page, with the tools in effect.
struct DrawOp {
    enum Kind { Text, Rect, Line } kind;
    int x1, y1, x2, y2;
    QString text;
    PrintFont font;
    PrintPen pen;
    PrintBrush brush;

    // Quotes show a text's leading and trailing blanks.
    enum TextForm { Quoted, Bare };

    // "T 160 720 'Fakt:' 72u" (bare: "T 500 252 TORVIK 168bi"), "R 800 480 2880 2040",
    // "L 799 480 799 2040"
    QString describe(TextForm form = Quoted) const {
        switch (kind) {
        case Text:
            return (form == Quoted ? QStringLiteral("T %1 %2 '%3' %4%5%6%7")
                                   : QStringLiteral("T %1 %2 %3 %4%5%6%7"))
                .arg(x1)
                .arg(y1)
                .arg(text)
                .arg(font.height)
                .arg(font.bold ? "b" : "")
                .arg(font.italic ? "i" : "")
                .arg(font.underline ? "u" : "");
        case Rect:
            return QStringLiteral("R %1 %2 %3 %4").arg(x1).arg(y1).arg(x2).arg(y2);
        case Line:
            return QStringLiteral("L %1 %2 %3 %4").arg(x1).arg(y1).arg(x2).arg(y2);
        }
        return {};
    }
};

using Page = QList<DrawOp>;

// Keeps the drawing tools and hands every drawing call to record(). Text is 10 units wide a
// character; a text's height is its font's cell less `heightShortfall`, or `fixedHeight` when
// that is set.
class DrawOpCanvas : public PrintCanvas {
public:
    int heightShortfall = 1;
    int fixedHeight = 0;

    void setPen(const PrintPen& pen) override { pen_ = pen; }
    void setBrush(const PrintBrush& brush) override { brush_ = brush; }
    void setFont(const PrintFont& font) override { font_ = font; }
    void textOut(int x, int y, const QString& text) override {
        record({DrawOp::Text, x, y, 0, 0, text, font_, pen_, brush_});
    }
    void rectangle(int l, int t, int r, int b) override {
        record({DrawOp::Rect, l, t, r, b, {}, font_, pen_, brush_});
    }
    void moveTo(int x, int y) override { at_ = QPoint(x, y); }
    void lineTo(int x, int y) override {
        record({DrawOp::Line, at_.x(), at_.y(), x, y, {}, font_, pen_, brush_});
        at_ = QPoint(x, y);
    }
    int textWidth(const QString& text) override { return 10 * int(text.size()); }
    int textHeight(const QString&) override {
        return fixedHeight ? fixedHeight : font_.height - heightShortfall;
    }

protected:
    virtual void record(const DrawOp& op) = 0;

private:
    PrintPen pen_;
    PrintBrush brush_;
    PrintFont font_;
    QPoint at_;
};

// One page drawn straight onto the canvas, without a job.
class RecordingCanvas : public DrawOpCanvas {
public:
    Page page;

protected:
    void record(const DrawOp& op) override { page.append(op); }
};

// A printer that keeps every page it is given; nothing is drawn once a job is aborted. Pages
// reach `submitted` only when their job ends without an abort. `calls` lists the printing
// operations in their order.
class FakePrintService : public PrintService, private DrawOpCanvas {
public:
    PageMetrics metrics{3200, 2400, 271, 203};
    bool beginFails = false;
    // Called as the job's first printing operation is made.
    std::function<void()> onOrientation;
    // Called as a page goes out, with the number of that page, before the abort check.
    std::function<void(int)> onPageOut;

    QStringList calls;
    // The pages of the running or the last job.
    QList<Page> pages;
    // The pages of every job that ended without an abort, in their order.
    QList<Page> submitted;
    int jobsSubmitted = 0;

    void setOrientation(Orientation o) override {
        calls << (o == Orientation::Portrait ? "portrait" : "landscape");
        if (onOrientation)
            onOrientation();
    }
    void setTitle(const QString& title) override { calls << "title " + title; }
    void beginDoc() override {
        calls << "begin";
        if (beginFails)
            throw Exception(QStringLiteral("No printer is available."));
        printing_ = true;
        aborted_ = false;
        page_ = 1;
        pages = {Page()};
    }
    PageMetrics pageMetrics() const override { return metrics; }
    PrintCanvas& canvas() override { return *this; }
    int pageNumber() const override { return page_; }
    void newPage() override {
        calls << "newPage";
        pages.append(Page());
        ++page_;
        if (onPageOut)
            onPageOut(page_ - 1);
        abortCheck();
    }
    void endDoc() override {
        calls << "end";
        if (onPageOut)
            onPageOut(page_);
        abortCheck();
        if (!aborted_) {
            submitted += pages;
            ++jobsSubmitted;
        }
        printing_ = false;
        aborted_ = false;
    }
    bool printing() const override { return printing_; }
    bool aborted() const override { return aborted_; }
    void abort() override {
        calls << "abort";
        if (printing_)
            aborted_ = true;
    }

private:
    void record(const DrawOp& op) override {
        if (printing_ && !aborted_)
            pages.last().append(op);
    }

    bool printing_ = false;
    bool aborted_ = false;
    int page_ = 0;
};
