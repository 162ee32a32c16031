/*
 * Builds the windows' small parts: panels, bevels, picture labels and buttons, the group box and
 * the quiet labels. Much of it spares work when readings change often. The bevel and the group box
 * keep their frame as a pixmap, with a key of the state it was drawn from, and copy only the areas
 * to repaint. A picture for a label that is not visible waits for its show event, and quiet labels
 * carry a placeholder name while accessibility is inactive.
 */
#include "ui/Widgets.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace ui {

QFrame* raisedPanel(QWidget* parent, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    panel->setGeometry(geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    // Filled with the window's colour, as the ground beneath it is: a label that changes on it
    // repaints the panel, and no longer the window beneath as well.
    panel->setAutoFillBackground(true);
    return panel;
}

QFrame* bevel(QWidget* parent, const QRect& geometry, QFrame::Shape shape) {
    auto* line = new Bevel(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry);
    return line;
}

// A field added to the key must be compared here as well, or a change in it would leave the old
// picture on screen.
bool Bevel::Key::operator==(const Key& other) const {
    return size == other.size && palette == other.palette && colorGroup == other.colorGroup &&
           style == other.style && pixelRatio == other.pixelRatio &&
           frameStyle == other.frameStyle && lineWidth == other.lineWidth &&
           midLineWidth == other.midLineWidth;
}

void Bevel::paintEvent(QPaintEvent* event) {
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    const Key key{size(),       palette().cacheKey(), group,         style(), devicePixelRatioF(),
                  frameStyle(), lineWidth(),          midLineWidth()};
    if (drawn_.isNull() || !(key == key_)) {
        // The pixmap is sized in device pixels: 100 x 4 at a ratio of 1.5 gives 150 x 6. Setting
        // the ratio on it next lets drawFrame keep working in logical coordinates.
        drawn_ = QPixmap(size() * key.pixelRatio);
        drawn_.setDevicePixelRatio(key.pixelRatio);
        // A new pixmap has undefined contents, and the frame does not cover all of it.
        drawn_.fill(Qt::transparent);
        QPainter painter(&drawn_);
        drawFrame(&painter);
        key_ = key;
    }
    QPainter painter(this);
    const qreal ratio = key.pixelRatio;
    // The target is in logical pixels but the source in the pixmap's own, hence the factor: at a
    // ratio of 2, an area starting at (10, 0) is read from (20, 0).
    for (const QRect& area : event->region())
        painter.drawPixmap(area, drawn_,
                           QRectF(area.topLeft() * ratio, QSizeF(area.size()) * ratio));
}

namespace {

// Waits as a child of the label for its first show, then draws the picture once and removes
// itself. The size is read at that moment, so the label may still be resized after the picture is
// chosen.
class PictureWhenShown : public QObject {
public:
    PictureWhenShown(QLabel* label, Pictures::Picture which) : QObject(label), which_(which) {
        label->installEventFilter(this);
    }
    void setPicture(Pictures::Picture which) { which_ = which; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* label = static_cast<QLabel*>(watched);
            // The deletion below happens only back in the event loop, so the filter is taken off
            // now to keep another show from drawing again.
            label->removeEventFilter(this);
            label->setPixmap(Pictures::picture(which_, label->size()));
            // A direct delete would destroy the object while its own eventFilter is running.
            deleteLater();
        }
        return false;
    }

private:
    Pictures::Picture which_;
};

} // namespace

void setPicture(QLabel* label, Pictures::Picture which) {
    PictureWhenShown* waiting = nullptr;
    for (QObject* child : label->children()) {
        // The waiting class has no Q_OBJECT macro, so Qt's own casts and findChild could not tell
        // it from other children.
        if (auto* found = dynamic_cast<PictureWhenShown*>(child))
            waiting = found;
    }
    // A label inside a hidden parent counts as not visible too; it gets its show event along with
    // the parent.
    if (label->isVisible()) {
        delete waiting;
        label->setPixmap(Pictures::picture(which, label->size()));
    } else if (waiting) {
        waiting->setPicture(which);
    } else {
        new PictureWhenShown(label, which);
    }
}

QPushButton* pictureButton(QWidget* parent, const QRect& geometry, Pictures::Picture picture,
                           const QString& hint) {
    auto* button = new QPushButton(parent);
    button->setGeometry(geometry);
    button->setIcon(Pictures::icon(picture, QSize(16, 16)));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    return button;
}

void addKey(QPushButton* button, const QKeySequence& key) {
    // The shortcut belongs to the window the button is in at this call, so the button must already
    // have its final parent.
    auto* shortcut = new QShortcut(key, button->window());
    // A click, so that a disabled button stays disabled for its key too.
    QObject::connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    // Without a colour group given, the colour is set for the active, inactive and disabled states
    // alike.
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

ReadingGroup::ReadingGroup(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    // Filled with the window's colour, as the ground beneath it is: a label that changes inside
    // repaints the box, and no longer the window and the client area beneath it as well.
    setAutoFillBackground(true);
}

void ReadingGroup::paintEvent(QPaintEvent* event) {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // The cached frame is copied first and the title drawn over it, so a change inside the box
    // that stays clear of the title costs only a pixmap copy.
    const QPixmap& drawn = frame(option);
    QStylePainter painter(this);
    const qreal ratio = drawn.devicePixelRatio();
    for (const QRect& area : event->region())
        painter.drawPixmap(area, drawn,
                           QRectF(area.topLeft() * ratio, QSizeF(area.size()) * ratio));
    if (!event->region().intersects(titleRect(option)))
        return;
    // The frame is already on screen from the pixmap; drawing it again here would undo the saving.
    option.subControls &= ~QStyle::SC_GroupBoxFrame;
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

bool ReadingGroup::FrameKey::operator==(const FrameKey& other) const {
    return rect == other.rect && state == other.state && direction == other.direction &&
           palette == other.palette && colorGroup == other.colorGroup && font == other.font &&
           text == other.text && textAlignment == other.textAlignment &&
           features == other.features && lineWidth == other.lineWidth &&
           midLineWidth == other.midLineWidth && style == other.style &&
           pixelRatio == other.pixelRatio;
}

const QPixmap& ReadingGroup::frame(const QStyleOptionGroupBox& option) {
    const FrameKey key{option.rect,
                       option.state,
                       option.direction,
                       option.palette.cacheKey(),
                       option.palette.currentColorGroup(),
                       font(),
                       option.text,
                       option.textAlignment,
                       option.features,
                       option.lineWidth,
                       option.midLineWidth,
                       style(),
                       devicePixelRatioF()};
    // The title's text, font and alignment are part of the key although only the frame is drawn,
    // since a style may leave a gap for the title.
    if (frame_.isNull() || !(key == frameKey_)) {
        frame_ = QPixmap(option.rect.size() * key.pixelRatio);
        frame_.setDevicePixelRatio(key.pixelRatio);
        QStyleOptionGroupBox frameOnly = option;
        frameOnly.subControls = QStyle::SC_GroupBoxFrame;
        QPainter painter(&frame_);
        // On the ground the box is filled with, so that a repaint copies the picture instead of
        // blending it.
        painter.fillRect(QRect(QPoint(), option.rect.size()), palette().brush(backgroundRole()));
        style()->drawComplexControl(QStyle::CC_GroupBox, &frameOnly, &painter, this);
        frameKey_ = key;
    }
    return frame_;
}

QRect ReadingGroup::titleRect(const QStyleOptionGroupBox& option) {
    // Asking the style for the title's place is repeated only when one of these six inputs
    // differs. Each one compared here must also be stored below, or the rectangle would be worked
    // out on every paint.
    if (option.rect != titleFor_ || option.text != titleText_ || font() != titleFont_ ||
        style() != titleStyle_ || option.textAlignment != titleAlignment_ ||
        option.features != titleFeatures_) {
        titleAlignment_ = option.textAlignment;
        titleFeatures_ = option.features;
        title_ =
            style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        titleFor_ = option.rect;
        titleText_ = option.text;
        titleFont_ = font();
        titleStyle_ = style();
    }
    return title_;
}

namespace {

// Never spoken: it is there only while nothing speaks.
const QString quietName = QStringLiteral(" ");

} // namespace

QuietReadingLabels::QuietReadingLabels() {
    QAccessible::installActivationObserver(this);
}

// Qt keeps a plain pointer to the observer, so it has to be withdrawn before the object goes.
QuietReadingLabels::~QuietReadingLabels() {
    QAccessible::removeActivationObserver(this);
}

void QuietReadingLabels::add(QLabel* label) {
    labels_ << label;
    // Fixes the label at its present size, so its geometry must be set before it is added; a
    // longer text then cannot resize it.
    label->setFixedSize(label->size());
    // QLabel announces a text change to accessibility only while its accessible name is empty, so
    // this name keeps it quiet.
    if (!QAccessible::isActive())
        label->setAccessibleName(quietName);
}

void QuietReadingLabels::accessibilityActiveChanged(bool active) {
    for (const QPointer<QLabel>& label : labels_) {
        // On activation this picks the labels that bear the quiet name and empties it, so that
        // their text is read again; on deactivation it picks those without it. A name of a label's
        // own would be overwritten, so add only labels that have none. Labels destroyed meanwhile
        // are null here and skipped.
        if (label && (label->accessibleName() == quietName) != !active)
            label->setAccessibleName(active ? QString() : quietName);
    }
}

} // namespace ui
