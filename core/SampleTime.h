#pragma once

#include <QString>

// What a change of the sample time text does to the OK button.
enum class SampleTimeVerdict { KeepButton, Enable, Disable };

// Whole and half seconds only: digits and points, and a point may be followed by at most one
// character, a "5" or a "0". A point at the end ("2.") reads as the whole number; a lone point is
// no number and refused.
SampleTimeVerdict judgeSampleTimeText(const QString& text);

// The sample period in half seconds from an accepted text, rounded to the nearest step;
// false for a text that is not a number.
bool sampleTicksFromText(const QString& text, int& ticks);

// A period of `ticks` half seconds, as "1.0", "0.5" or "12.5".
QString samplePeriodText(int ticks);
