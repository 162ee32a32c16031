#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// The numbers in the texts the program reads and writes: replies, data files, edit fields,
// labels and the export. The decimal point is "." whatever the user's locale.

// The whole text is a decimal number: an optional sign, digits with at most one point and at
// least one digit, an optional exponent ("e" or "E", an optional sign, digits). No blank.
bool isDecimalNumber(QStringView text);
bool isDecimalNumber(QLatin1String text);

// A decimal number as isDecimalNumber has it, surrounding blanks (space, tab, line breaks)
// ignored, to the nearest double. False, and `value` untouched, for any other text and for a
// number the doubles cannot hold: above the largest, or not 0 and below the smallest.
bool parseReal(QStringView text, double& value);
bool parseReal(QLatin1String text, double& value);

// Decimal digits only, no sign, no blank; beyond 32 bits is no number.
std::optional<qint32> parseDigits(QStringView text);

// The class library's integer conversion: leading blanks, an optional sign, then decimal digits
// or "$" and hexadecimal digits, nothing after them. Numbers beyond 32 bits are no numbers.
std::optional<qint32> integerFromText(QStringView text);

// Fixed notation with 0 to 3 decimals as QString::number(number, 'f', decimals) writes it: the
// exact binary value rounded, halves away from zero; a zero has no sign, a negative number that
// rounds to zero keeps its "-"; "inf", "-inf", "nan".
inline constexpr int MaxFixedDecimals = 3;
inline constexpr int FixedRoom = 320;
// Writes into `out`, which has FixedRoom characters, and returns the end.
char* putFixed(char* out, double number, int decimals);
QString fixedText(double number, int decimals);

// Significant digits as QByteArray::number(number, 'g', digits) writes them (1 to 15 digits):
// the nearest such number, a half away from zero; trailing zeros dropped; an exponent ("e-05",
// "e+12") below 1e-4 and from 10^digits on; a zero without a sign; "inf", "-inf", "nan".
inline constexpr int GeneralRoom = 32;
// Writes into `out`, which has GeneralRoom characters, and returns the end.
char* putGeneral(char* out, double number, int digits);
