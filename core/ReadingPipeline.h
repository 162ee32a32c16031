#pragma once

#include "core/DataFile.h"
#include "core/Measurement.h"
#include "core/SampleStorage.h"
#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "core/Statistics.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <string>

class Clock;

// What one reading left for whoever shows it.
struct ReadingOutcome {
    // Set when this sample could not be written and none was held back before: the disk is full,
    // say, and the samples wait in memory from now on (SampleStorage). The reading is processed
    // all the same.
    QString storageError;
    // The samples that waited are written now.
    bool storageRecovered = false;
};

// The texts a run of readings repeats, each made once: a recording names a few functions and
// units line after line. A reference stays valid until eight other texts of its kind have come.
class KnownTexts {
public:
    struct Unit {
        QString text;
        QString displayUnit; // without the prefix letter
        double prefixFactor = 1;
        PictureChange temperaturePictures = PictureChange::Keep; // for a temperature reading
    };
    const QString& function(QLatin1String text);
    const Unit& unit(QLatin1String text);

private:
    template <typename Entry> struct Recent {
        std::array<std::string, 8> keys;
        std::array<Entry, 8> entries;
        std::size_t last = 0;
        std::size_t next = 0;
        std::size_t used = 0;
        // The entry for `text`, or nullptr with `slot` the one to fill.
        Entry* find(QLatin1String text, std::size_t& slot);
    };
    Recent<QString> functions_;
    Recent<Unit> units_;
};

// The processing of one reading, live from the meter or replayed from a data file line, in one
// place for the program and the recorder: range, prefix, number and temperature conversion, the
// sample stored (store, data file line while recording, tables), the temperature range, the
// statistics. It owns what those steps change; its users show or send what they find there after
// each outcome.
class ReadingPipeline {
public:
    explicit ReadingPipeline(const Clock& clock);

    // One reply line from the meter, without its carriage return, time-stamped now.
    ReadingOutcome takeReply(QLatin1String line);
    // One line of a data file: the reading as it was recorded, converted to Fahrenheit no second
    // time.
    ReadingOutcome takeDataLine(QLatin1String line);

    // Temperatures in Fahrenheit when false.
    void setCelsius(bool celsius) { celsius_ = celsius; }
    bool celsius() const { return celsius_; }
    // Samples go to the data file too while recording (and while it is open).
    void setRecording(bool recording) { recording_ = recording; }
    bool recording() const { return recording_; }

    // While a file loads and nothing records, the time, function and value texts of the reading
    // are made when something looks at them (settleLoadedTexts), not for every line; the unit
    // and the numbers follow every line. The store collects its records and writes them in
    // blocks; ending the load writes what it still holds and raises InOutError when that fails.
    void setLoading(bool loading);
    bool loading() const { return loading_; }
    void settleLoadedTexts();
    // Before a file is replayed: the count, the range, the prefix and the statistics start afresh,
    // and the store is emptied (records still held back for it too), so that it ends where the
    // file does. Raises InOutError when the store cannot be emptied.
    void resetForReplay();

    const Measurement& measurement() const { return m_; }
    const QString& displayUnit() const { return displayUnit_; }
    // The degree pictures beside the reading: a temperature shows its unit's, any other function
    // none.
    const UnitPictures& readingPictures() const { return readingPictures_; }
    Statistics& statistics() { return stats_; }
    const Statistics& statistics() const { return stats_; }
    SampleTables& tables() { return tables_; }
    const SampleTables& tables() const { return tables_; }
    SampleStore& store() { return store_; }
    const SampleStore& store() const { return store_; }
    DataFile& dataFile() { return dataFile_; }
    const DataFile& dataFile() const { return dataFile_; }
    // The day of sample 0 of the count, for the CSV export.
    QDate runDate() const { return runDate_; }

    // Samples waiting to be written, and those given up (past the limit, or lines whose data file
    // was closed before they could be written).
    qsizetype heldBackSamples() const { return storage_.heldBack(); }
    qint64 lostSamples() const { return storage_.lost(); }
    // Writes the data file's waiting lines first, then flushes and closes it. Raises InOutError
    // when that fails or lines had to be given up; the file is closed all the same.
    void closeDataFile();

private:
    struct Fields {
        QLatin1String time;
        QLatin1String function;
        QLatin1String value;
        QLatin1String unit;
    };
    ReadingOutcome process(const Fields& fields, bool replaying);
    void stampTime();

    const Clock& clock_;
    Measurement m_;
    QString displayUnit_;
    UnitPictures readingPictures_;
    Statistics stats_;
    SampleTables tables_;
    SampleStore store_;
    SampleStorage storage_{tables_, store_};
    DataFile dataFile_;
    QDate runDate_;
    bool celsius_ = true;
    bool recording_ = false;
    bool loading_ = false;
    KnownTexts texts_;

    // The newest loaded line, whose time and value texts the measurement does not hold yet.
    std::string unsettledLine_;
    bool unsettled_ = false;
    // The reply's unit after the meter's lower-case "o" was raised.
    std::string raisedUnit_;
    // The value text of a reading converted to Fahrenheit.
    QByteArray convertedValue_;
    // The time text changes once a second; readings come faster at the shortest sample time.
    int timeSecond_ = -1;
    QString timeText_;
    QByteArray timeBytes_;
};
