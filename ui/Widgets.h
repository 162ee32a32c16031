#pragma once

#include "ui/Pictures.h"

#include <QAccessible>
#include <QFrame>
#include <QGroupBox>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStyle>
#include <QStyleOption>

class QColor;
class QKeySequence;
class QLabel;
class QPaintEvent;
class QStyle;
class QPushButton;
class QWidget;

// Small builders for the controls every window lays out by hand.
namespace ui {

// A raised panel with a one-pixel edge.
QFrame* raisedPanel(QWidget* parent, const QRect& geometry);
// An engraved separator: QFrame::VLine or QFrame::HLine.
QFrame* bevel(QWidget* parent, const QRect& geometry, QFrame::Shape shape);

// A sunken line that the style draws once, until anything it depends on changes, and that is
// copied after that: a list's new row crosses its column lines at every sample.
class Bevel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap drawn_;
    // What drawn_ was drawn for.
    struct Key {
        QSize size;
        qint64 palette = 0;
        QPalette::ColorGroup colorGroup = QPalette::Active;
        const QStyle* style = nullptr;
        qreal pixelRatio = 0;
        int frameStyle = 0;
        int lineWidth = 0;
        int midLineWidth = 0;
        bool operator==(const Key& other) const;
    };
    Key key_;
};
// A push button that shows a 16 x 16 picture and names its command in a tooltip.
QPushButton* pictureButton(QWidget* parent, const QRect& geometry, Pictures::Picture picture,
                           const QString& hint);
void setTextColour(QWidget* widget, const QColor& colour);
// The label shows `which` drawn at its size. A label that is not on screen yet has it drawn when
// it is first shown: many pictures wait hidden for a state that may never come.
void setPicture(QLabel* label, Pictures::Picture which);
// A key of the button's window that presses the button, while the window is active. An edit
// with the focus keeps the keys it edits with (Home and End move its cursor).
void addKey(QPushButton* button, const QKeySequence& key);

// A group box around readings that change many times a second. The label whose text changes
// leaves a small dirty area that the box beneath repaints; the box's frame is drawn from the
// style's picture of it, stretched over the whole box, and its title is laid out and shaped on
// every such repaint although it lies outside the area and is clipped away. This one keeps the
// frame as drawn once, until anything it depends on changes, and copies the dirty area from it;
// the title it draws only when the area reaches it. The pixels stay the same.
class ReadingGroup : public QGroupBox {
public:
    explicit ReadingGroup(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the style put the title, for the option it was asked with: finding it lays the
    // title out as well.
    QRect titleRect(const QStyleOptionGroupBox& option);
    // The frame alone, drawn for this option at the widget's pixel ratio.
    const QPixmap& frame(const QStyleOptionGroupBox& option);

    QRect title_;
    QRect titleFor_;
    QString titleText_;
    QFont titleFont_;
    const QStyle* titleStyle_ = nullptr;
    Qt::Alignment titleAlignment_; // none: asked on the first paint
    QStyleOptionFrame::FrameFeatures titleFeatures_;

    QPixmap frame_;
    // What frame_ was drawn for.
    struct FrameKey {
        QRect rect;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qint64 palette = 0;
        QPalette::ColorGroup colorGroup = QPalette::Active;
        QFont font;
        QString text;
        Qt::Alignment textAlignment;
        QStyleOptionFrame::FrameFeatures features;
        int lineWidth = 0;
        int midLineWidth = 0;
        const QStyle* style = nullptr;
        qreal pixelRatio = 0;
        bool operator==(const FrameKey& other) const;
    };
    FrameKey frameKey_;
};

// Every setText on a label without an accessible name asks Qt's accessibility cache for the
// label's interface to report the new name, whether or not an assistive technology listens;
// for the labels that a reading changes that is a large part of showing it. While none
// listens, these labels carry a placeholder name, so that Qt skips the report; when one starts
// listening, the names are cleared again and the labels speak their texts as before.
// The labels are placed by hand, in no layout: they also keep a fixed size, which spares the
// layout request that a new text's size hint would post to the parent on every reading.
class QuietReadingLabels : public QAccessible::ActivationObserver {
public:
    QuietReadingLabels();
    ~QuietReadingLabels() override;
    QuietReadingLabels(const QuietReadingLabels&) = delete;
    QuietReadingLabels& operator=(const QuietReadingLabels&) = delete;

    void add(QLabel* label);
    void accessibilityActiveChanged(bool active) override;

private:
    QList<QPointer<QLabel>> labels_;
};

} // namespace ui
