/*
 * Decides which samples the list shows and where each one goes. In AUTO mode page() counts back
 * from the newest sample and ignores TopIndex. The navigation commands leave that mode first and
 * then move TopIndex, using the row count of the latest setClientHeight(), so the height must be
 * set before they run. page() changes no state and hands back rows plus a failure flag instead of
 * throwing InOutError.
 */
#include "list/ListView.h"

#include "core/Number.h"
#include "platform/Exception.h"

#include <algorithm>
#include <limits>

namespace listlayout {

// A height of 480 gives 450 / 15 - 1 = 29, which is 30 rows; a height of 44 gives 0 - 1 = -1, no
// row.
int lastRowFor(int clientHeight) {
    // Division truncates toward zero, as the row count always has.
    return (clientHeight - FirstRowTop) / RowPitch - 1;
}

int rowTop(int row) {
    return FirstRowTop + RowPitch * row;
}

QString numberText(qint32 index) {
    return QString::number(qint64(index) + 1) + QLatin1Char('.');
}

} // namespace listlayout

std::optional<qint32> sampleNumber(const QString& text) {
    const auto number = parseDigits(text);
    if (!number || *number < 1)
        return std::nullopt;
    return number;
}

bool positionAccepted(const QString& text, qint32 lastIndex) {
    const auto number = sampleNumber(text);
    // The index is 0-based and the number 1-based: with lastIndex 9 the numbers 1 to 10 pass, with
    // -1 none do. The sum is 64-bit so that the largest index cannot overflow.
    return number && qint64(*number) <= qint64(lastIndex) + 1;
}

bool printRangeAccepted(const QString& begin, const QString& end) {
    const auto first = sampleNumber(begin);
    const auto last = sampleNumber(end);
    return first && last && *first < *last;
}

qint64 ListView::pageRows() const {
    return std::max(LastRow, 0);
}

bool ListView::sampleAdded(qint32 lastIndex) {
    if (!AutoFollow)
        return false;
    // Moves the top just far enough to show the newest sample: with LastRow 29 and top 0, index 30
    // gives top 1. A command that leaves AUTO mode then starts from there.
    if (TopIndex + pageRows() < lastIndex)
        TopIndex = qint32(lastIndex - pageRows());
    return true;
}

void ListView::firstValue() {
    leaveAuto();
    TopIndex = 0;
}

void ListView::lastValue(qint32 lastIndex) {
    leaveAuto();
    TopIndex = pageRows() < lastIndex ? qint32(lastIndex - pageRows()) : 0;
}

void ListView::lastLine() {
    leaveAuto();
    TopIndex = std::max(TopIndex - 1, 0);
}

void ListView::nextLine(qint32 lastIndex) {
    leaveAuto();
    if (TopIndex + pageRows() < lastIndex)
        ++TopIndex;
}

void ListView::lastPage() {
    leaveAuto();
    // From top 40 with LastRow 29 this gives 10, so samples 10 to 39 end right above the old top.
    TopIndex = qint32(std::max<qint64>(TopIndex - pageRows() - 1, 0));
}

void ListView::nextPage(qint32 lastIndex) {
    leaveAuto();
    // Stays within the count: the newest sample is still below the last row.
    if (TopIndex + pageRows() < lastIndex)
        TopIndex = qint32(TopIndex + pageRows() + 1);
}

void ListView::showSample(qint32 number) {
    leaveAuto();
    TopIndex = std::max(number, 1) - 1;
}

void ListView::restart(bool manual) {
    if (manual)
        leaveAuto();
    TopIndex = 0;
}

ListPage ListView::page(qint32 lastIndex, const RecentTable& recent,
                        const RecordReader& read) const {
    ListPage page;
    if (lastIndex < 0 || LastRow < 0)
        return page;

    if (AutoFollow) {
        const qint64 first = std::max<qint64>(0, qint64(lastIndex) - LastRow);
        bool storeUsable = true;
        for (qint64 index = first; index <= lastIndex; ++index) {
            // Entry 0 of the table is the newest sample. With lastIndex 100 and LastRow 29, row 0
            // shows index 71, which is entry 29.
            const qint64 entry = lastIndex - index;
            const int row = int(index - first);
            if (entry < qint64(recent.size())) {
                page.rows.push_back({row, qint32(index), recent[std::size_t(entry)]});
                continue;
            }
            // Older than the table: only a window taller than it gets here. A failing store costs
            // those rows, never the newest ones.
            if (!storeUsable)
                continue;
            try {
                if (auto record = read(qint32(index)))
                    page.rows.push_back({row, qint32(index), *record});
            } catch (const InOutError&) {
                page.readFailed = true;
                storeUsable = false;
            }
        }
        return page;
    }

    // The end of the store, not the count, bounds this view; records left beyond the newest
    // sample by a restarted count show below it.
    const qint64 last =
        std::min<qint64>(qint64(TopIndex) + LastRow, std::numeric_limits<qint32>::max());
    try {
        // The 64-bit counter can step past the largest qint32 and end the loop; a 32-bit one would
        // overflow there.
        for (qint64 index = TopIndex; index <= last; ++index) {
            auto record = read(qint32(index));
            if (!record)
                break;
            page.rows.push_back({int(index - TopIndex), qint32(index), *record});
        }
    } catch (const InOutError&) {
        page.readFailed = true;
    }
    return page;
}
