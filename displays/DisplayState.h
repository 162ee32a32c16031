#pragma once

#include "core/Measurement.h"

#include <QString>

#include <optional>

// The three texts of the reading a display last drew. A reading that matches them is not drawn
// again, so a steady reading at a short sample period does not flicker.
struct ShownTexts {
    QString ShownValue;
    QString ShownUnit;
    QString ShownFunction;

    bool matches(const Measurement& m) const;
    void remember(const Measurement& m);
};

// What a display's unit box shows: its caption (none: the caption stays as it is) and which of the
// two degree pictures covers it.
struct UnitBox {
    std::optional<QString> caption;
    bool celsius = false;
    bool fahrenheit = false;
};

// The digital display empties its caption for a temperature and shows the picture of its unit.
UnitBox digitalUnitBox(const Measurement& m);

// The analog display leaves its caption alone for a temperature; the picture covers it.
UnitBox analogUnitBox(const Measurement& m);
