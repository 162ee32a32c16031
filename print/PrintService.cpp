#include "print/PrintService.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QFontMetrics>

#include <cmath>

namespace {

int cellHeight(const QFont& font, QPaintDevice* device) {
    return QFontMetrics(font, device).height();
}

} // namespace

QFont realizePrintFont(const PrintFont& wanted, QPaintDevice* device) {
    QFont font(wanted.name);
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    font.setUnderline(wanted.underline);
    if (wanted.height <= 0)
        return font;
    // The cell of a usual face is about 1.15 of its pixel size; start near it and step to the
    // largest size that fits.
    int pixels = qMax(1, int(std::lround(wanted.height / 1.15)));
    font.setPixelSize(pixels);
    while (pixels > 1 && cellHeight(font, device) > wanted.height)
        font.setPixelSize(--pixels);
    // A cell is never lower than its pixel size, which bounds the search.
    while (pixels < wanted.height) {
        QFont larger = font;
        larger.setPixelSize(pixels + 1);
        if (cellHeight(larger, device) > wanted.height)
            break;
        font = larger;
        ++pixels;
    }
    return font;
}

bool PrintService::abortCheck() {
    const BoxesWithoutWaiting boxes;
    QCoreApplication::processEvents();
    return aborted();
}
