/*
 * Compares a reading with the texts last drawn, and chooses between a unit caption and a degree
 * picture; the two displays differ only in the caption they give a temperature.
 */
#include "displays/DisplayState.h"

namespace {

const QString Temperature = QStringLiteral("TEMP");

UnitBox temperaturePictures(const Measurement& m) {
    UnitBox box;
    box.celsius = m.UnitText == CelsiusUnitText;
    box.fahrenheit = m.UnitText == FahrenheitUnitText;
    return box;
}

} // namespace

bool ShownTexts::matches(const Measurement& m) const {
    return m.ValueText == ShownValue && m.UnitText == ShownUnit && m.FunctionCode == ShownFunction;
}

void ShownTexts::remember(const Measurement& m) {
    ShownValue = m.ValueText;
    ShownUnit = m.UnitText;
    ShownFunction = m.FunctionCode;
}

UnitBox digitalUnitBox(const Measurement& m) {
    if (m.FunctionCode != Temperature)
        return UnitBox{m.UnitText};
    UnitBox box = temperaturePictures(m);
    // A null string still fills the optional, so the digital display clears its old caption
    // instead of keeping it.
    box.caption = QString();
    return box;
}

UnitBox analogUnitBox(const Measurement& m) {
    if (m.FunctionCode != Temperature)
        return UnitBox{m.UnitText};
    return temperaturePictures(m);
}
