#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

// The values the command line takes, each read from its text. False for a text that does not
// hold one.

// "90s", "15m", "8h", "2d", or seconds alone ("90", "1.5"); more than 0.
bool parseDuration(const QString& text, qint64& ms);
// "HH:MM" or "HH:MM:SS", 24 hours.
bool parseClockTime(const QString& text, QTime& time);
// A decimal number, optionally followed by one of the meter's prefix letters u, m, k or M
// ("250m" is 0.25).
bool parseThreshold(const QString& text, double& value);
// A whole number of 1 or more.
bool parseCount(const QString& text, qint64& count);

// A command line split into its words as a shell would, without running one: blanks separate
// them, single or double quotes keep blanks in a word, a backslash takes the next character as
// it is (outside single quotes). Nothing is expanded. False for an unclosed quote.
bool splitCommandLine(const QString& text, QStringList& words);

// The next moment the clock shows `at`, from `now` on: today while it is still ahead (or now),
// else tomorrow.
QDateTime nextOccurrence(const QDateTime& now, QTime at);

// "4 s", "5 min 6 s", "2 h 5 min": a span as a reader takes it in.
QString spanText(qint64 ms);
