/*
 * Finds the largest pixel size at which a label's text fits its width and paints it at that size,
 * leaving the label's font alone. A new text first tries a cheap sum of cached character widths,
 * then the remembered results, and last a search over the sizes. These caches hold for one font
 * and one width, so a font, style or size change drops them together and fits the current text
 * again.
 */
#include "ui/TextFit.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace ui {

namespace {

// A reply of twenty characters fits at this size in every label that shows a part of it.
constexpr int SmallestPixels = 8;
// Room for the glyphs that reach past their advance, as an "M" does at its left.
constexpr int EdgePixels = 2;
// What kerning might add to a sum of character widths.
constexpr int KerningSlack = 2;

} // namespace

int largestFittingSize(int largest, int smallest, int room,
                       const std::function<int(int size)>& widthAt) {
    const int widest = widthAt(largest);
    if (widest <= room || largest <= smallest)
        return largest;
    // Widths are nearly proportional to the size: start at the size that makes it so.
    int size = std::clamp(int(qint64(largest) * room / qMax(widest, 1)), smallest, largest - 1);
    // With largest 20, room 90 and a width of 120 at size 20, the start is 20 * 90 / 120 = 15. If
    // that fits, the search climbs to 19 at most, as 20 is known to be too wide.
    if (widthAt(size) <= room) {
        while (size + 1 < largest && widthAt(size + 1) <= room)
            ++size;
        return size;
    }
    // Here size itself is too wide, so the answer is one below it, or smallest when nothing fits.
    while (size > smallest && widthAt(size - 1) > room)
        --size;
    return qMax(smallest, size - 1);
}

FittedLabel::FittedLabel(QWidget* parent) : QLabel(parent) {}

FittedLabel::Fit::Fit(const QFont& font, int room) : full(font), fullMetrics(font), room(room) {
    // Marks a width as not measured yet; 0 would be a valid width.
    charWidths.fill(-1);
}

FittedLabel::Fit& FittedLabel::fit() {
    if (!fit_)
        fit_.emplace(font(), contentsRect().width() - 2 * margin() - EdgePixels);
    return *fit_;
}

void FittedLabel::forgetFit() {
    fit_.reset();
    smallerFonts_.clear();
    fitted_.fill(Fitted());
    // The caches must be empty by now, because this call fills them again from the new font and
    // width.
    const int pixels = pixelsFor(text());
    if (pixels != shownPixelSize()) {
        shownPixels_ = pixels;
        update();
    }
}

int FittedLabel::shownPixelSize() const {
    return shownPixels_ > 0 ? shownPixels_ : font().pixelSize();
}

int FittedLabel::quickWidth(const QString& text) {
    Fit& f = fit();
    int width = 0;
    for (const QChar c : text) {
        // The table covers codes below 256; one character beyond it sends the whole text to the
        // exact measurement.
        if (c.unicode() >= f.charWidths.size())
            return -1;
        qint16& known = f.charWidths[c.unicode()];
        if (known < 0)
            known = qint16(f.fullMetrics.horizontalAdvance(c));
        width += known;
    }
    return width;
}

int FittedLabel::pixelsFor(const QString& text) {
    const int quick = quickWidth(text);
    // With room for 98, a sum of 96 passes at once, while 97 is measured exactly and may still get
    // the full size.
    if (quick >= 0 && quick + KerningSlack <= fit().room)
        return fit().full.pixelSize();
    return fittedPixels(text);
}

int FittedLabel::fittedPixels(const QString& text) {
    for (const Fitted& known : fitted_) {
        // The check for a positive size skips unused slots, whose empty text would otherwise match
        // an empty label.
        if (known.pixels > 0 && known.text == text)
            return known.pixels;
    }
    const Fit& f = fit();
    const int pixels =
        largestFittingSize(f.full.pixelSize(), SmallestPixels, f.room, [this, &text](int size) {
            return sizedFont(size).metrics.horizontalAdvance(text);
        });
    // The eight slots are filled in a ring, so the oldest result gives way.
    fitted_[nextFitted_] = {text, pixels};
    nextFitted_ = (nextFitted_ + 1) % fitted_.size();
    return pixels;
}

const FittedLabel::SizedFont& FittedLabel::sizedFont(int pixels) {
    auto known = smallerFonts_.find(pixels);
    if (known == smallerFonts_.end()) {
        QFont sized = font();
        sized.setPixelSize(pixels);
        known = smallerFonts_.emplace(pixels, SizedFont{sized, QFontMetrics(sized)}).first;
    }
    return known->second;
}

void FittedLabel::setFittedText(const QString& text) {
    if (QLabel::text() == text)
        return;
    shownPixels_ = pixelsFor(text);
    setText(text);
}

void FittedLabel::paintEvent(QPaintEvent* event) {
    // Rich text also stays with QLabel, because the drawing below handles plain text only.
    if (shownPixelSize() == font().pixelSize() || textFormat() == Qt::RichText) {
        QLabel::paintEvent(event);
        return;
    }
    // As QLabel draws a plain text, at the smaller size.
    QPainter painter(this);
    drawFrame(&painter);
    painter.setFont(sizedFont(shownPixels_).font);
    QStyleOption option;
    option.initFrom(this);
    const Qt::LayoutDirection direction =
        text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags =
        int(QStyle::visualAlignment(direction, alignment())) |
        (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    const int m = margin();
    style()->drawItemText(&painter, contentsRect().adjusted(m, m, -m, -m), flags, option.palette,
                          isEnabled(), text(), foregroundRole());
}

void FittedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forgetFit();
}

void FittedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    forgetFit();
}

} // namespace ui
