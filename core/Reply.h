#pragma once

#include "core/Measurement.h"
#include "core/Number.h" // parseReal, which reads a reply's number

#include <QString>

// Splits a reply line at its first two blanks into the fields of the last reply; the unit keeps
// any further blanks, and a missing function or value is a null string. A unit that begins with "^"
// is degrees Celsius, and the meter's lower-case "o" (as in "kohm") is raised once. A field that
// came as it was keeps its string, so that a reading like the one before costs no allocation.
void splitReplyInto(QLatin1String line, QString& functionCode, QString& valueText,
                    QString& unitText);

// The unit without its prefix letter ("u", "m", "k" or "M").
QString displayUnitOf(const QString& unitText);
QLatin1String displayUnitOf(QLatin1String unitText);
double prefixFactorOf(const QString& unitText);
double prefixFactorOf(QLatin1String unitText);

// The full-scale count that the function, unit, sign and decimal point position select; readings
// that do not determine a range keep `previous`.
qint16 fullScaleFor(const QString& functionCode, const QString& valueText, const QString& unitText,
                    qint16 previous);
qint16 fullScaleFor(QLatin1String functionCode, QLatin1String valueText, QLatin1String unitText,
                    qint16 previous);

// The smallest of 100, 200, ..., 2200 above |value|; `previous` from 2200 on.
qint16 temperatureFullScale(double value, qint16 previous);

// One decimal, right-aligned in at least five characters: 77 gives " 77.0".
QString fahrenheitValueText(double fahrenheit);
