#pragma once

#include "core/SampleRecord.h"
#include "core/SampleTables.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// Where the list window puts things: the row area and the text positions of a row.
namespace listlayout {

inline constexpr int RowAreaLeft = 0;
inline constexpr int RowAreaTop = 31;
inline constexpr int RowAreaRight = 330; // exclusive
inline constexpr int FirstRowTop = 30;
inline constexpr int RowPitch = 15;
inline constexpr int RowCellHeight = 12;
inline constexpr int NumberX = 5;
inline constexpr int TimeX = 110;
inline constexpr int ReadingX = 188;
inline constexpr int FunctionX = 285;

// Visible rows minus one; below 0 when the client area has no room for a row.
int lastRowFor(int clientHeight);
// Top of the text of row r, counted from 0 at the top.
int rowTop(int row);
// The number a row shows for a sample: 1-based, followed by a point.
QString numberText(qint32 index);

} // namespace listlayout

// A sample number as typed into one of the window's edits: digits only, at least 1. Anything else
// (empty, a sign, a blank, a number beyond 32 bits) is no number.
std::optional<qint32> sampleNumber(const QString& text);
// "Pos" may be pressed for a number of a sample taken so far.
bool positionAccepted(const QString& text, qint32 lastIndex);
// "Print" may be pressed for two numbers with the first below the second.
bool printRangeAccepted(const QString& begin, const QString& end);

// One row of a repaint: which sample it shows and what it shows of it.
struct ListRow {
    int row = 0;
    qint32 index = 0;
    SampleRecord record;

    bool operator==(const ListRow& other) const {
        return row == other.row && index == other.index && record == other.record;
    }
};

// The rows of one repaint, top to bottom. `readFailed` means a read of the store failed: in
// manual mode on the row after the last one listed, in a tall AUTO view on one of its older rows,
// which are then left out while the newest rows from memory are still listed.
struct ListPage {
    std::vector<ListRow> rows;
    bool readFailed = false;
};

// The record with that index from the store, nothing at or beyond its end; throws InOutError.
using RecordReader = std::function<std::optional<SampleRecord>(qint32 index)>;
using RecentTable = SampleRing<SampleTables::RecentCount>;

// The list window's view state and every decision about it, without the window: the mode, the
// sample on the top row, the rows that fit, what the navigation commands do and which samples a
// repaint shows and where it gets them.
class ListView {
public:
    bool autoFollow() const { return AutoFollow; }
    qint32 topIndex() const { return TopIndex; }
    int lastRow() const { return LastRow; }

    // Taken at the start of every repaint; the commands use the latest value.
    void setClientHeight(int clientHeight) { LastRow = listlayout::lastRowFor(clientHeight); }

    // A new sample came in. True when the rows must be redrawn (AUTO mode only).
    bool sampleAdded(qint32 lastIndex);

    void firstValue();
    void lastValue(qint32 lastIndex);
    void lastLine();
    void nextLine(qint32 lastIndex);
    void lastPage();
    void nextPage(qint32 lastIndex);
    // Sample `number` (1-based) on the top row.
    void showSample(qint32 number);
    void follow() { AutoFollow = true; }
    // Another window restarted the view at the first sample, optionally leaving AUTO mode.
    void restart(bool manual);

    // What a repaint shows. AUTO mode takes the newest samples from `recent` and reads from the
    // store only what lies beyond it (a window taller than the table); manual mode reads every
    // row from the store, one read per visible row, and stops at the end of the store. Nothing
    // is shown while there is no sample.
    ListPage page(qint32 lastIndex, const RecentTable& recent, const RecordReader& read) const;

private:
    // The commands treat a window without room for a row as one row high, so that no command
    // moves the view past the newest sample or a page back moves it forward.
    qint64 pageRows() const;
    void leaveAuto() { AutoFollow = false; }

    bool AutoFollow = true;
    qint32 TopIndex = 0;
    int LastRow = 0;
};
