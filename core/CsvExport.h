#pragma once

#include "core/SampleRecord.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <cstdint>

class Progress;
class SampleStore;

// The rows of the spreadsheet file, one per sample: number, date and time (local time, written
// "yyyy-mm-dd hh:mm:ss": the space form RFC 3339 allows, which spreadsheets read as a date where
// they keep the "T" form as text), value in base units, base unit, reading as shown, function.
// Fields are quoted as RFC 4180 asks (only where they hold a comma, a quote or a line break) and
// rows end in CR LF; the text is UTF-8. A text field that begins with "=", "+", "-", "@", a tab or
// a carriage return, and is no plain number, has an apostrophe put in front, so that a spreadsheet
// shows it instead of running it as a formula; the value is always a number.
//
// The samples carry only their time of day. The first sample is dated `runDate`; a day is added
// whenever a time falls back from the one before by more than an hour, which is a midnight. A
// smaller step back is the clock being put back (end of daylight saving time, a correction) and
// keeps the day.
class CsvRows {
public:
    explicit CsvRows(QDate runDate) : date_(runDate) {}

    static QByteArray header();
    // Appends the row of the sample with that index (numbered from 1, as the list shows it). The
    // texts are taken as Latin-1, as the store keeps them (a character beyond it is a "?").
    void append(qint64 index, const SampleRecord& record, QByteArray& out);
    void append(qint64 index, const SampleRecord::Fields& record, QByteArray& out);
    // The rows of `count` consecutive records as the store holds them, SampleRecord::Size bytes
    // each, the first with the index `firstIndex`.
    void appendStored(qint64 firstIndex, const std::uint8_t* records, qint64 count,
                      QByteArray& out);

    // The reading's value text and unit text out of the record's reading text (value, a blank,
    // unit). A Fahrenheit value stands right-aligned behind blanks; a reading whose value text was
    // empty begins with the blank itself.
    static void splitReading(const QString& readingText, QString& valueText, QString& unitText);
    // The unit the value is given in: the unit text without its prefix letter, the degrees as
    // "°C" and "°F".
    static QString baseUnitOf(const QString& unitText);
    // The unit as the windows show it, prefix included: the degrees as "°C" and "°F".
    static QString shownUnitOf(const QString& unitText);
    // The field as RFC 4180 writes it.
    static QByteArray quoted(const QString& field);

private:
    static qsizetype roomFor(const SampleRecord::Fields& record);
    // Writes the row from `out` on and returns its end; `out` has roomFor(record) bytes.
    char* put(qint64 index, const SampleRecord::Fields& record, char* out);

    QDate date_;
    QByteArray datePrefix_;   // "yyyy-mm-dd " of date_
    int previousSecond_ = -1; // of the day, of the last sample with a readable time
};

// The day the run started: the day its first sample was stored, which the program knows only as
// the day of `now`. A first time of day later than `now` belongs to the day before (the sample's
// time was taken just before midnight, or a replayed file began later in the day than it is now).
QDate runStartDate(QDate today, QTime now, const QString& firstTimeText);

// Writes samples 0 to count - 1 of the store to a CSV file. The file appears under its name only
// when it is complete, every write and the sync checked: it is written beside it under a
// temporary name and renamed at the end. A link the user named leads to the file replaced.
class CsvExport {
public:
    enum class Result { Written, Cancelled };

    static constexpr int BlockRecords = 4096;

    CsvExport(const SampleStore& store, qint64 count, QDate runDate)
        : store_(store), count_(count), runDate_(runDate) {}

    // Raises InOutError naming the file and the reason ("No space left on device") when the store
    // cannot be read or the file cannot be written; a file of that name stays as it was then, as
    // after Cancel, and nothing else is left behind.
    Result write(const QString& path, Progress& progress) const;

private:
    const SampleStore& store_;
    qint64 count_;
    QDate runDate_;
};
