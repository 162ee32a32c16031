/*
 * Fills a frameless window with blue and paints two titles on it, each drawn twice for a shadow.
 * The fill comes from the palette, so paintEvent draws the text alone. Closing the window emits
 * closed().
 */
#include "installer/Setmain.h"

#include "installer/Fonts.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>

namespace {

void drawShadowed(QPainter& painter, const QString& text, const QFont& font, QPoint white,
                  QPoint shadow) {
    painter.setFont(font);
    const QRect box(0, 0, 2000, 200);
    // Black goes first so that white covers it where they overlap; the large title's shadow lies 4
    // pixels right and 2 down, from {20, 28} to {24, 30}.
    painter.setPen(Qt::black);
    painter.drawText(box.translated(shadow), Qt::AlignLeft | Qt::AlignTop, text);
    painter.setPen(Qt::white);
    painter.drawText(box.translated(white), Qt::AlignLeft | Qt::AlignTop, text);
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    FormCreate();
}

void TForm1::FormCreate() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(7, 7, 208));
    setPalette(palette);
    setAutoFillBackground(true);
    setGeometry(area());
}

QRect TForm1::area() const {
    const QScreen* shown = screen();
    // Without a screen the window's own geometry stands in, so FormCreate leaves it unchanged.
    return shown ? shown->geometry() : geometry();
}

void TForm1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont title = arialFont(67, true);
    title.setItalic(true);
    title.setUnderline(true);
    drawShadowed(painter, QStringLiteral("TORVIK"), title, {20, 28}, {24, 30});
    drawShadowed(painter, QStringLiteral("Installation"), arialFont(40, true), {19, 126},
                 {21, 128});
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}
