#pragma once

#include <QString>
#include <QtGlobal>

// Degrees are written as a backquote followed by the letter; the windows show them as pictures.
inline const QString CelsiusUnitText = QStringLiteral("`C");
inline const QString FahrenheitUnitText = QStringLiteral("`F");

// The current reading, owned by the main window and read by every view.
struct Measurement {
    QString FunctionCode;
    QString ValueText;       // as the meter showed it, "OL" on overload
    QString UnitText;        // prefix letter included
    QString TimeText;        // "hh:mm:ss"
    double Value = 0;        // base units; 0 when ValueText is not a number
    double PrefixFactor = 1; // 1E-6 .. 1E6
    qint16 FullScale = -1;   // full-scale count of the range in ValueText's units, -1 = none

    bool isOverload() const { return ValueText == QLatin1String("OL"); }
};
