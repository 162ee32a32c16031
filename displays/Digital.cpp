#include "displays/Digital.h"

#include "ui/Pictures.h"
#include "ui/TextFit.h"
#include "ui/UiStyle.h"
#include "ui/Widgets.h"

#include <QLabel>
#include <QPainter>

namespace {

// Outer 447 x 163 less a sizable frame of 4 pixels and a caption of 19.
const QSize ClientSize(439, 136);
const QPoint ValueTopLeft(30, 25);

// The value ends a little short of the unit box.
constexpr int ValueRoomRight = 222;

QFont valueFont(int pointSize = ValuePointSize) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(pointSize);
    font.setBold(true);
    return font;
}

// A picture over the unit box that hides the caption beneath it.
QLabel* unitPicture(QWidget* parent, Pictures::Picture picture) {
    auto* label = new QLabel(parent);
    label->setGeometry(31, 16, 82, 65);
    label->setBackgroundRole(QPalette::Button);
    label->setAutoFillBackground(true);
    ui::setPicture(label, picture);
    label->hide();
    return label;
}

void setVisibleIfChanged(QWidget* widget, bool visible) {
    if (widget->isVisibleTo(widget->parentWidget()) != visible)
        widget->setVisible(visible);
}

} // namespace

int digitalValuePointSize(int roomPixels, const std::function<int(int pointSize)>& widthAt) {
    return ui::largestFittingSize(ValuePointSize, MinValuePointSize, roomPixels, widthAt);
}

TDigitalWindow::TDigitalWindow(const Measurement& measurement, QWidget* parent)
    : QWidget(parent, Qt::Window), m_(measurement) {
    setWindowTitle(QStringLiteral("Zorvan- DIGITAL"));
    resize(ClientSize);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // The box is opaque: a long value runs underneath it rather than through the unit.
    Panel1 = new QLabel(this);
    Panel1->setGeometry(224, 16, 209, 105);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFont(ui::arialPixels(64));
    Panel1->setBackgroundRole(QPalette::Button);
    Panel1->setAutoFillBackground(true);
    Panel1->setForegroundRole(QPalette::WindowText);
    ui::setTextColour(Panel1, Qt::blue);
    Image15 = unitPicture(Panel1, Pictures::Picture::DegreeCelsius);
    Image16 = unitPicture(Panel1, Pictures::Picture::DegreeFahrenheit);

    FormCreate();
}

void TDigitalWindow::FormCreate() {
    move(321, 1);
    Shown = ShownTexts{};
}

void TDigitalWindow::UpdateDigital() {
    if (Shown.matches(m_))
        return;
    repaint();
    Shown.remember(m_);
}

void TDigitalWindow::FormPaint() {
    QPainter painter(this);
    const int size =
        digitalValuePointSize(ValueRoomRight - ValueTopLeft.x(), [this](int pointSize) {
            return QFontMetrics(valueFont(pointSize), this).horizontalAdvance(m_.ValueText);
        });
    painter.setFont(valueFont(size));
    painter.setPen(Qt::blue);
    painter.drawText(ValueTopLeft + QPoint(0, painter.fontMetrics().ascent()), m_.ValueText);
    painter.end();
    showUnit(digitalUnitBox(m_));
}

// The unit box is changed only where it differs, so that a paint does not schedule another.
void TDigitalWindow::showUnit(const UnitBox& box) {
    setVisibleIfChanged(Image15, box.celsius);
    setVisibleIfChanged(Image16, box.fahrenheit);
    if (box.caption && Panel1->text() != *box.caption)
        Panel1->setText(*box.caption);
}

// Nothing follows the size: text and box keep their places, a smaller window cuts them off.
void TDigitalWindow::FormResize() {
    update();
}

void TDigitalWindow::paintEvent(QPaintEvent*) {
    FormPaint();
}

void TDigitalWindow::resizeEvent(QResizeEvent*) {
    FormResize();
}
