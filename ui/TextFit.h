#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>

namespace ui {

// The largest size from `largest` down to `smallest` at which a text of width `widthAt(size)`
// fits `room` pixels; `smallest` when none does. Widths grow with the size: after the largest,
// the search starts where the width at the largest says the text fits, and asks only a few sizes
// around it, since asking a size the first time loads a font for it.
int largestFittingSize(int largest, int smallest, int room,
                       const std::function<int(int size)>& widthAt);

// A label that shows its text whole: at the pixel size of its own font when the text fits its
// width, else at the largest smaller size at which it does, so that a long value or a wide unit
// in a centred label is not cut at both ends. The font stays as set; a smaller size is only
// drawn, which spares the style and layout work a change of the font sets off at every switch.
class FittedLabel : public QLabel {
public:
    explicit FittedLabel(QWidget* parent = nullptr);

    // Shows `text` at its fitting size. Nothing happens when the text is the one shown.
    void setFittedText(const QString& text);
    // The pixel size the text is drawn at.
    int shownPixelSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the fitting needs of the font and the width, made when first asked after a change.
    struct Fit {
        explicit Fit(const QFont& font, int room);
        QFont full;
        QFontMetrics fullMetrics;
        int room;
        std::array<qint16, 256> charWidths;
    };
    Fit& fit();
    // The text's width at the full size from the widths of its characters, or -1 when that is
    // not known; a reading is shown many times a second, and most fit at once.
    int quickWidth(const QString& text);
    int pixelsFor(const QString& text);
    // The size a text that does not fit at once was shown at. A meter switches between a few
    // units and ranges, and a search of the sizes costs more than the rest of a reading.
    int fittedPixels(const QString& text);
    void forgetFit();

    std::optional<Fit> fit_;
    int shownPixels_ = 0; // 0: the font's own size
    struct Fitted {
        QString text;
        int pixels = 0;
    };
    std::array<Fitted, 8> fitted_;
    // The sizes tried and drawn at, kept while the font stays: Qt lets go of a size unused for a
    // while, and finding it again costs more than a whole reading.
    struct SizedFont {
        QFont font;
        QFontMetrics metrics;
    };
    const SizedFont& sizedFont(int pixels);
    std::map<int, SizedFont> smallerFonts_;
    std::size_t nextFitted_ = 0;
};

} // namespace ui
