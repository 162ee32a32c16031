#include "print/PrintSpool.h"

#include "platform/Exception.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>

#include <utility>
#include <vector>

namespace {

enum class Op : quint8 { Pen, Brush, Font, Text, Rect, MoveTo, LineTo, PageEnd };

QDataStream& operator<<(QDataStream& s, Op op) {
    return s << quint8(op);
}

QDataStream& operator<<(QDataStream& s, const PrintPen& pen) {
    return s << pen.color << qint32(pen.style) << qint32(pen.width);
}

QDataStream& operator>>(QDataStream& s, PrintPen& pen) {
    qint32 style = 0;
    qint32 width = 0;
    s >> pen.color >> style >> width;
    pen.style = Qt::PenStyle(style);
    pen.width = width;
    return s;
}

QDataStream& operator<<(QDataStream& s, const PrintBrush& brush) {
    return s << qint32(brush.style) << brush.color;
}

QDataStream& operator>>(QDataStream& s, PrintBrush& brush) {
    qint32 style = 0;
    s >> style >> brush.color;
    brush.style = Qt::BrushStyle(style);
    return s;
}

QDataStream& operator<<(QDataStream& s, const PrintFont& font) {
    return s << font.name << qint32(font.height) << font.bold << font.italic << font.underline
             << font.color;
}

QDataStream& operator>>(QDataStream& s, PrintFont& font) {
    qint32 height = 0;
    s >> font.name >> height >> font.bold >> font.italic >> font.underline >> font.color;
    font.height = height;
    return s;
}

[[noreturn]] void raiseUnreadable() {
    throw Exception(QStringLiteral("The print spool could not be read back."));
}

// Fonts are set several times a page; each is fitted to its cell height once per job.
class FontCache {
public:
    explicit FontCache(QPaintDevice* device) : device_(device) {}
    const QFont& font(const PrintFont& wanted) {
        for (const auto& entry : fonts_)
            if (entry.first == wanted)
                return entry.second;
        fonts_.emplace_back(wanted, realizePrintFont(wanted, device_));
        return fonts_.back().second;
    }

private:
    QPaintDevice* device_;
    std::vector<std::pair<PrintFont, QFont>> fonts_;
};

QPen qtPen(const PrintPen& pen) {
    return QPen(QBrush(pen.color), pen.width, pen.style);
}

} // namespace

PageSpool::PageSpool(QPaintDevice* metrics) : metrics_(metrics) {}

void PageSpool::setDevice(QIODevice* device) {
    out_.setDevice(device);
    out_.resetStatus();
}

bool PageSpool::ok() const {
    return out_.status() == QDataStream::Ok;
}

void PageSpool::endPage() {
    out_ << Op::PageEnd;
}

void PageSpool::setPen(const PrintPen& pen) {
    out_ << Op::Pen << pen;
}

void PageSpool::setBrush(const PrintBrush& brush) {
    out_ << Op::Brush << brush;
}

void PageSpool::setFont(const PrintFont& font) {
    if (!(font == font_)) {
        font_ = font;
        realized_.reset();
    }
    out_ << Op::Font << font;
}

void PageSpool::textOut(int x, int y, const QString& text) {
    out_ << Op::Text << qint32(x) << qint32(y) << text;
}

void PageSpool::rectangle(int left, int top, int right, int bottom) {
    out_ << Op::Rect << qint32(left) << qint32(top) << qint32(right) << qint32(bottom);
}

void PageSpool::moveTo(int x, int y) {
    out_ << Op::MoveTo << qint32(x) << qint32(y);
}

void PageSpool::lineTo(int x, int y) {
    out_ << Op::LineTo << qint32(x) << qint32(y);
}

// Fitting a font takes several measurements; only extents need it while spooling.
const QFont& PageSpool::realizedFont() {
    if (!realized_)
        realized_ = realizePrintFont(font_, metrics_);
    return *realized_;
}

int PageSpool::textWidth(const QString& text) {
    return QFontMetrics(realizedFont(), metrics_).horizontalAdvance(text);
}

// The cell height, whatever the text: a line of it is that high.
int PageSpool::textHeight(const QString&) {
    return QFontMetrics(realizedFont(), metrics_).height();
}

void PageSpool::play(QIODevice& device, QPainter& painter, const std::function<void()>& nextPage) {
    QDataStream in(&device);
    FontCache fonts(painter.device());
    PrintPen pen;
    QColor textColor = Qt::black;
    QPoint current;
    painter.setPen(qtPen(pen));
    while (!in.atEnd()) {
        quint8 code = 0;
        in >> code;
        qint32 a = 0, b = 0, c = 0, d = 0;
        switch (Op(code)) {
        case Op::Pen:
            in >> pen;
            painter.setPen(qtPen(pen));
            break;
        case Op::Brush: {
            PrintBrush brush;
            in >> brush;
            painter.setBrush(QBrush(brush.color, brush.style));
            break;
        }
        case Op::Font: {
            PrintFont font;
            in >> font;
            painter.setFont(fonts.font(font));
            textColor = font.color;
            break;
        }
        case Op::Text: {
            QString text;
            in >> a >> b >> text;
            // Text takes the font's colour; the pen stays the one for lines.
            painter.setPen(textColor);
            painter.drawText(QPointF(a, b + painter.fontMetrics().ascent()), text);
            painter.setPen(qtPen(pen));
            break;
        }
        case Op::Rect:
            in >> a >> b >> c >> d;
            painter.drawRect(QRectF(a, b, c - a, d - b));
            break;
        case Op::MoveTo:
            in >> a >> b;
            current = QPoint(a, b);
            break;
        case Op::LineTo:
            in >> a >> b;
            painter.drawLine(current, QPoint(a, b));
            current = QPoint(a, b);
            break;
        case Op::PageEnd:
            nextPage();
            break;
        default:
            raiseUnreadable();
        }
        if (in.status() != QDataStream::Ok)
            raiseUnreadable();
    }
}

QtPrintService::QtPrintService(QPrinter& printer) : printer_(printer), spool_(&printer) {}

QtPrintService::~QtPrintService() = default;

void QtPrintService::setOrientation(Orientation orientation) {
    if (printing_)
        return;
    printer_.setPageOrientation(orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                     : QPageLayout::Landscape);
}

void QtPrintService::setTitle(const QString& title) {
    printer_.setDocName(title);
}

void QtPrintService::beginDoc() {
    if (printing_)
        throw Exception(QStringLiteral("A print job is already running."));
    if (!printer_.isValid() ||
        (printer_.outputFormat() == QPrinter::PdfFormat && printer_.outputFileName().isEmpty()))
        throw Exception(QStringLiteral("No printer is available."));
    auto file = std::make_unique<QTemporaryFile>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("TORVIK-XXXXXX.spl")));
    if (!file->open())
        throw Exception(
            QStringLiteral("The print spool cannot be created: %1").arg(file->errorString()));
    spoolFile_ = std::move(file);
    spool_.setDevice(spoolFile_.get());
    printing_ = true;
    aborted_ = false;
    page_ = 1;
}

PageMetrics QtPrintService::pageMetrics() const {
    return {printer_.width(), printer_.height(), printer_.widthMM(), printer_.heightMM()};
}

void QtPrintService::newPage() {
    if (!printing_)
        return;
    spool_.endPage();
    checkSpool();
    ++page_;
    abortCheck();
}

void QtPrintService::endDoc() {
    if (!printing_)
        return;
    abortCheck();
    try {
        if (!aborted_)
            submit();
    } catch (...) {
        finishJob();
        throw;
    }
    finishJob();
}

void QtPrintService::abort() {
    if (!printing_ || aborted_)
        return;
    aborted_ = true;
    // Nothing drawn from now on is kept.
    spool_.setDevice(nullptr);
    spoolFile_.reset();
}

void QtPrintService::checkSpool() const {
    if (!aborted_ && !spool_.ok())
        throw Exception(QStringLiteral("The print spool could not be written: %1")
                            .arg(spoolFile_->errorString()));
}

void QtPrintService::submit() {
    checkSpool();
    if (!spoolFile_->flush() || !spoolFile_->seek(0))
        throw Exception(QStringLiteral("The print spool could not be written: %1")
                            .arg(spoolFile_->errorString()));
    QPainter painter;
    if (!painter.begin(&printer_))
        throw Exception(QStringLiteral("The printer could not start the document."));
    PageSpool::play(*spoolFile_, painter, [this] {
        if (!printer_.newPage())
            throw Exception(QStringLiteral("The printer could not start a new page."));
    });
    if (!painter.end())
        throw Exception(QStringLiteral("The printer could not finish the document."));
}

void QtPrintService::finishJob() {
    spool_.setDevice(nullptr);
    spoolFile_.reset();
    printing_ = false;
    aborted_ = false;
    page_ = 0;
}
