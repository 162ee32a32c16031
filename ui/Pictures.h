#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

// The program's artwork, drawn at the size it is shown at, so that it is sharp on any screen.
namespace Pictures {

enum class Picture {
    // Temperature units, blue on a transparent ground, for any box size.
    DegreeCelsius,
    DegreeFahrenheit,
    // Sign discs of the analog meter (30 x 30).
    PlusSign,
    MinusSign,
    // Port lamps (15 x 15).
    TxDOff,
    TxDOn,
    RxDOff,
    RxDOn,
    // Link status scenes: the meter did not answer (93 x 47), requests stopped (100 x 50).
    NotAcknowledged,
    TransmissionStopped,
    // Glyph of the Min, Max and Average reset buttons (24 x 24).
    Reset,
    // Toolbar glyphs (32 x 32).
    Exit,
    Digital,
    Analog,
    List,
    Graph,
    Trans,
    SampleTime,
    Interface,
    // Navigation glyphs of the list window (16 x 16 in its 30 x 30 buttons).
    FirstValue,
    LastValue,
    LastPage,
    NextPage,
    LastLine,
    NextLine,
    // Glyph of the list's Print button (16 x 16).
    Print,
    // The list window's mode lamp (15 x 25): lime while following, red while paging by hand.
    AutoLampOn,
    AutoLampOff,
    ProgramIcon,
};

// The largest device pixel ratio of the screens, 1 without a GUI application.
qreal screenRatio();

// `which` drawn for a logical `size` at `dpr` device pixels per logical pixel. Glyphs keep their
// aspect and sit centred in a box of another shape.
QImage image(Picture which, QSize size, qreal dpr = 1);
QPixmap picture(Picture which, QSize size, qreal dpr = screenRatio());

// `which` at `size` for 1x and 2x screens, for buttons and window icons. Icons are drawn when
// first asked for a picture, not before.
QIcon icon(Picture which, QSize size);

// The program icon at the usual icon sizes from 16 to 256.
QIcon programIcon();

} // namespace Pictures
