#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <array>
#include <functional>

class QLabel;

namespace ui {

// The largest size from `largest` down to `smallest` at which a text of width `widthAt(size)`
// fits `room` pixels; `smallest` when none does.
int largestFittingSize(int largest, int smallest, int room,
                       const std::function<int(int size)>& widthAt);

// Shows texts in a label at the largest pixel size up to the label's own font at which they fit
// its width, so that a long value or a wide unit in a centred label is shown whole instead of
// cut at both ends.
class FittedText {
public:
    explicit FittedText(QLabel* label);

    // Nothing happens when the text is the one shown.
    void setText(const QString& text);

private:
    // The text's width at the full size from the widths of its characters, or -1 when that is
    // not known; a reading is shown many times a second, and most fit at once.
    int quickWidth(const QString& text);

    // The size a text that does not fit at once was shown at. A meter switches between a few
    // units and ranges, and a search of the sizes costs more than the rest of a reading.
    int fittedPixels(const QString& text);

    QLabel* label_;
    QFont full_;
    QFontMetrics fullMetrics_;
    int room_;
    int shownPixels_;
    std::array<qint16, 256> charWidths_;
    struct Fitted {
        QString text;
        int pixels = 0;
    };
    std::array<Fitted, 8> fitted_;
    std::size_t nextFitted_ = 0;
};

} // namespace ui
