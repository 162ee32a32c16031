#include "ui/TextFit.h"

#include <QLabel>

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
    int size = largest;
    while (size > smallest && widthAt(size) > room)
        --size;
    return size;
}

FittedText::FittedText(QLabel* label)
    : label_(label), full_(label->font()), fullMetrics_(full_),
      room_(label->contentsRect().width() - EdgePixels), shownPixels_(full_.pixelSize()) {
    charWidths_.fill(-1);
}

int FittedText::quickWidth(const QString& text) {
    int width = 0;
    for (const QChar c : text) {
        if (c.unicode() >= charWidths_.size())
            return -1;
        qint16& known = charWidths_[c.unicode()];
        if (known < 0)
            known = qint16(fullMetrics_.horizontalAdvance(c));
        width += known;
    }
    return width;
}

int FittedText::fittedPixels(const QString& text) {
    for (const Fitted& known : fitted_) {
        if (known.pixels > 0 && known.text == text)
            return known.pixels;
    }
    QFont font = full_;
    const int pixels =
        largestFittingSize(full_.pixelSize(), SmallestPixels, room_, [&font, &text](int size) {
            font.setPixelSize(size);
            return QFontMetrics(font).horizontalAdvance(text);
        });
    fitted_[nextFitted_] = {text, pixels};
    nextFitted_ = (nextFitted_ + 1) % fitted_.size();
    return pixels;
}

void FittedText::setText(const QString& text) {
    if (label_->text() == text)
        return;
    const int quick = quickWidth(text);
    int pixels = full_.pixelSize();
    if (quick < 0 || quick + KerningSlack > room_)
        pixels = fittedPixels(text);
    if (pixels != shownPixels_) {
        QFont font = full_;
        font.setPixelSize(pixels);
        label_->setFont(font);
        shownPixels_ = pixels;
    }
    label_->setText(text);
}

} // namespace ui
