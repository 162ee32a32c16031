/*
 * Turns one text line, a meter reply or a data file line, into a stored sample and updated
 * statistics. Both entry points cut the line into four text views and hand them to one routine,
 * which works out range and number, stores the sample and then steps the statistics. The views
 * point into the caller's line or into member buffers, so they hold no longer than the call. The
 * measurement is carried from reading to reading: an overload takes its full scale from what came
 * before, so the order of the lines matters.
 */
#include "core/ReadingPipeline.h"

#include "core/CsvExport.h"
#include "core/Real48.h"
#include "core/Replay.h"
#include "core/Reply.h"
#include "platform/Clock.h"
#include "platform/Exception.h"

#include <algorithm>

namespace {

const QLatin1String Overload("OL");
const QLatin1String Temperature("TEMP");
const QLatin1String CelsiusUnit("`C");
const QLatin1String FahrenheitUnit("`F");

// "hh:mm:ss", as QTime::toString gives it; empty for an invalid time.
QString timeOfDayText(const QTime& time) {
    if (!time.isValid())
        return QString();
    const int fields[] = {time.hour(), time.minute(), time.second()};
    // Filled with colons first, so the loop writes just the digits: places 0, 1, 3, 4, 6 and 7,
    // leaving the colons at 2 and 5.
    QString text(8, QLatin1Char(':'));
    for (int n = 0; n < 3; ++n) {
        text[3 * n] = QLatin1Char(char('0' + fields[n] / 10));
        text[3 * n + 1] = QLatin1Char(char('0' + fields[n] % 10));
    }
    return text;
}

// A reading like the one before keeps its string and costs no allocation.
void put(QString& field, QLatin1String text) {
    if (field.size() != text.size() || field != text)
        field = text;
}

// Compares the buffers, not the characters: strings sharing one buffer hold the same text. A
// different buffer is taken over by implicit sharing, which copies no characters.
void share(QString& field, const QString& text) {
    if (field.constData() != text.constData())
        field = text;
}

// A view without a copy; it dangles once the bytes are changed or destroyed.
QLatin1String latin1(const QByteArray& bytes) {
    return QLatin1String(bytes.constData(), bytes.size());
}

QLatin1String latin1(const std::string& text) {
    return QLatin1String(text.data(), qsizetype(text.size()));
}

} // namespace

// A miss already writes the key, so the caller must fill the entry at `slot` before the next
// lookup, or that lookup would return the old entry under the new key. Slots are replaced in the
// order they were filled, whatever the hits since: the ninth different text goes back to slot 0.
template <typename Entry>
Entry* KnownTexts::Recent<Entry>::find(QLatin1String text, std::size_t& slot) {
    const auto matches = [&](std::size_t n) {
        // A handful of characters: a loop costs less than a call to memcmp.
        const std::string& key = keys[n];
        if (key.size() != std::size_t(text.size()))
            return false;
        for (std::size_t k = 0; k < key.size(); ++k) {
            if (key[k] != text.data()[k])
                return false;
        }
        return true;
    };
    // Consecutive readings mostly repeat function and unit, so the entry used last is tried before
    // the scan.
    if (used > 0 && matches(last))
        return &entries[last];
    for (std::size_t n = 0; n < used; ++n) {
        if (matches(n)) {
            last = n;
            return &entries[n];
        }
    }
    slot = next;
    next = (next + 1) % keys.size();
    // Grows to 8 and stays there, so the scan never reads a key that was not filled.
    used = std::max(used, slot + 1);
    keys[slot].assign(text.data(), std::size_t(text.size()));
    last = slot;
    return nullptr;
}

const QString& KnownTexts::function(QLatin1String text) {
    std::size_t slot = 0;
    if (QString* known = functions_.find(text, slot))
        return *known;
    return functions_.entries[slot] = text.toString();
}

const KnownTexts::Unit& KnownTexts::unit(QLatin1String text) {
    std::size_t slot = 0;
    if (Unit* known = units_.find(text, slot))
        return *known;
    // The slot may still hold an older unit; all four fields are overwritten so that nothing of it
    // remains.
    Unit& unit = units_.entries[slot];
    unit.text = text.toString();
    unit.displayUnit = displayUnitOf(unit.text);
    unit.prefixFactor = prefixFactorOf(text);
    unit.temperaturePictures = temperaturePictureChange(true, text);
    return unit;
}

ReadingPipeline::ReadingPipeline(const Clock& clock) : clock_(clock) {}

// An invalid time counts as second -1 and is rebuilt on every call. The initial -1 makes the first
// call build the texts too.
void ReadingPipeline::stampTime() {
    const QTime now = clock_.timeOfDay();
    const int second = now.isValid() ? now.msecsSinceStartOfDay() / 1000 : -1;
    if (second != timeSecond_ || second < 0) {
        timeSecond_ = second;
        timeText_ = timeOfDayText(now);
        timeBytes_ = timeText_.toLatin1();
    }
}

// "DC 12.34 mV" gives function "DC", value "12.34" and unit "mV". The time is stamped first
// because the time field is a view into timeBytes_.
ReadingOutcome ReadingPipeline::takeReply(QLatin1String line) {
    stampTime();
    // A field ends at the next blank; without one it is empty and the rest stays whole.
    QLatin1String rest = line;
    const auto take = [&rest] {
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        if (blank < 0)
            return QLatin1String();
        const QLatin1String field = rest.left(blank);
        rest = rest.mid(blank + 1);
        return field;
    };
    Fields fields;
    fields.time = latin1(timeBytes_);
    fields.function = take();
    fields.value = take();
    fields.unit = rest;
    // The meter writes degrees Celsius as "^" and the Ohm of "kohm" in lower case.
    if (rest.startsWith(QLatin1Char('^'))) {
        fields.unit = CelsiusUnit;
    } else if (const qsizetype o = rest.indexOf(QLatin1Char('o')); o >= 0) {
        // The line belongs to the caller and is read-only here, so the unit is copied to a member
        // before its first "o" is raised; the view must outlive this block.
        raisedUnit_.assign(rest.data(), std::size_t(rest.size()));
        raisedUnit_[std::size_t(o)] = 'O';
        fields.unit = latin1(raisedUnit_);
    }
    return process(fields, false);
}

ReadingOutcome ReadingPipeline::takeDataLine(QLatin1String line) {
    const DataLineFields split = splitDataLine(line);
    return process({split.TimeText, split.FunctionCode, split.ValueText, split.UnitText}, true);
}

ReadingOutcome ReadingPipeline::process(const Fields& f, bool replaying) {
    const bool overload = f.value == Overload;
    const bool temperature = f.function == Temperature;
    // While recording, the measurement goes to the storage together with the data file, so its
    // texts cannot wait.
    const bool textsLater = replaying && loading_ && !recording_;

    // Range, prefix, number and temperature conversion.
    m_.FullScale = fullScaleFor(f.function, f.value, f.unit, m_.FullScale);
    // A pointer, because the Fahrenheit branch below switches to another unit.
    const KnownTexts::Unit* unit = &texts_.unit(f.unit);
    m_.PrefixFactor = unit->prefixFactor;
    double value = 0;
    if (!parseReal(f.value, value))
        value = 0;
    QLatin1String valueText = f.value;
    QLatin1String unitText = f.unit;
    bool converted = false;
    // Live readings only: a replayed line keeps the unit it was recorded in. An overload changes
    // its unit but keeps its text and gets no conversion.
    if (temperature && !celsius_ && !replaying) {
        unit = &texts_.unit(FahrenheitUnit);
        unitText = FahrenheitUnit;
        if (!overload) {
            // 25 degrees Celsius become 25 * 1.8 + 32 = 77.
            value = value * 1.8 + 32;
            m_.ValueText = fahrenheitValueText(value);
            convertedValue_ = m_.ValueText.toLatin1();
            valueText = latin1(convertedValue_);
            converted = true;
        }
    } else {
        // 12.34 with unit "mV" becomes 0.01234.
        value *= m_.PrefixFactor;
    }
    m_.Value = value;
    const QString& function = texts_.function(f.function);
    share(m_.FunctionCode, function);
    share(m_.UnitText, unit->text);
    share(displayUnit_, unit->displayUnit);
    if (textsLater) {
        // Neither text contains a blank, since both were cut at one, so the first blank separates
        // them again in settleLoadedTexts.
        unsettledLine_.assign(f.time.data(), std::size_t(f.time.size()));
        unsettledLine_.push_back(' ');
        unsettledLine_.append(f.value.data(), std::size_t(f.value.size()));
        unsettled_ = true;
    } else {
        unsettled_ = false;
        if (replaying)
            put(m_.TimeText, f.time);
        else
            share(m_.TimeText, timeText_);
        if (!converted)
            put(m_.ValueText, f.value);
    }

    // The sample, as the 6-byte real reads it back; an overload stands at full scale in the graph.
    if (tables_.lastIndex() < 0)
        runDate_ = runStartDate(clock_.today(), clock_.timeOfDay(), QString(f.time));
    // The graph gets the number after its rounding to six bytes, so a live curve matches one read
    // back from the records. An overload of a 400 mV range stands at 0.001 * 400 = 0.4.
    const Real48 real = toReal48(m_.Value);
    const double graphValue =
        overload ? roundedToReal48(m_.PrefixFactor * m_.FullScale) : fromReal48(real);
    const StorageEvent stored =
        storage_.store(SampleRecord::encodeReading(f.time, f.function, valueText, unitText, real),
                       graphValue, recording_ ? &dataFile_ : nullptr, &m_);

    // Follows the storing, so a temperature overload is drawn at the range the reading before it
    // left.
    if (temperature)
        m_.FullScale = temperatureFullScale(m_.Value, m_.FullScale);
    const PictureChange pictures =
        temperature ? unit->temperaturePictures : PictureChange::HideBoth;
    stats_.step(function, m_.Value, overload, displayUnit_, pictures);
    applyPictureChange(readingPictures_, pictures);
    return {stored.outage, stored.recovered};
}

void ReadingPipeline::settleLoadedTexts() {
    if (!unsettled_)
        return;
    const QLatin1String line = latin1(unsettledLine_);
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    m_.TimeText = line.left(blank).toString();
    m_.ValueText = line.mid(blank + 1).toString();
    unsettled_ = false;
}

// The texts are settled before the flag changes, so the last loaded line is complete in the
// measurement when a load ends. The flag is set before the store is touched, so the load has ended
// even if writing raises.
void ReadingPipeline::setLoading(bool loading) {
    settleLoadedTexts();
    loading_ = loading;
    if (store_.isOpen())
        store_.setBlockWrites(loading);
}

void ReadingPipeline::resetForReplay() {
    m_.FullScale = -1;
    m_.PrefixFactor = 1.0;
    stats_.resetForReplay();
    tables_.restartCount();
    // The loaded file is the whole run: records of the run before it, past the file's end, would
    // show in the list as if they were part of it.
    storage_.dropStoreRecords();
    // Comes after the held-back records are dropped; otherwise they could still be written into
    // the emptied store.
    store_.clear();
}

void ReadingPipeline::closeDataFile() {
    if (!dataFile_.isOpen())
        return;
    // The count of lost samples runs on across files, so the difference tells what this close gave
    // up.
    const qint64 lostBefore = storage_.lost();
    storage_.releaseLinesOf(dataFile_);
    const qint64 givenUp = storage_.lost() - lostBefore;
    const QString path = dataFile_.path();
    dataFile_.flushAndClose();
    // Reported after the close, so the error does not leave the file open.
    if (givenUp > 0)
        throw InOutError(
            QStringLiteral("%1 readings could not be written to %2.").arg(givenUp).arg(path));
}
