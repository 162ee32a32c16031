#include "core/Replay.h"

#include "core/Reply.h"
#include "platform/Exception.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int LineCapacity = 255;
constexpr char EndOfFileMark = 0x1A; // Ctrl-Z

} // namespace

DataLineFields splitDataLine(QLatin1String line) {
    // Scanning the bytes: this runs for every line of a file that loads.
    const char* at = line.data();
    const char* const end = at + line.size();
    const auto take = [&at, end] {
        const char* blank = at;
        while (blank != end && *blank != ' ')
            ++blank;
        if (blank == end)
            return QLatin1String();
        const QLatin1String field(at, blank - at);
        at = blank + 1;
        return field;
    };
    const auto dropLeadingBlanks = [&at, end] {
        while (at != end && *at == ' ')
            ++at;
    };
    DataLineFields fields;
    fields.TimeText = take();
    dropLeadingBlanks();
    fields.FunctionCode = take();
    dropLeadingBlanks();
    fields.ValueText = take();
    fields.UnitText = QLatin1String(at, end - at);
    return fields;
}

void readDataFileLines(const QString& path, const std::function<void(QLatin1String)>& replay,
                       const std::function<void()>& blockRead) {
    QFile file(path);
    // Unbuffered: the blocks below are read straight from the system, to the end of the file
    // whatever size it reports (a pipe, a file under /proc).
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw InOutError(file.errorString());
    constexpr qint64 BlockSize = 64 * 1024;
    std::unique_ptr<char[]> block(new char[BlockSize]);
    char line[LineCapacity];
    int length = 0;
    bool afterCarriageReturn = false;
    bool lastByteKept = false;
    char lastByte = 0;
    const auto endLine = [&] {
        if (length > 0)
            replay(QLatin1String(line, length));
        length = 0;
    };
    for (;;) {
        const qint64 got = file.read(block.get(), BlockSize);
        if (got < 0)
            throw InOutError(file.errorString());
        if (got == 0)
            break;
        for (qint64 n = 0; n < got;) {
            const char c = block[n];
            // CR LF, LF and a lone CR each end a line; characters past the capacity are dropped
            // as they arrive, so a line costs no more memory however long it is.
            if (c == '\n' || c == '\r') {
                if (c == '\r' || !afterCarriageReturn)
                    endLine();
                afterCarriageReturn = c == '\r';
                lastByte = c;
                lastByteKept = false;
                ++n;
                continue;
            }
            afterCarriageReturn = false;
            qint64 stop = n + 1;
            while (stop < got && block[stop] != '\n' && block[stop] != '\r')
                ++stop;
            const qint64 count = stop - n;
            lastByte = block[stop - 1];
            if (length == 0 && stop < got) {
                // A line wholly inside the block is handed over where it is.
                replay(QLatin1String(block.get() + n, std::min<qint64>(count, LineCapacity)));
            } else {
                const qint64 take = std::min<qint64>(count, LineCapacity - length);
                std::copy_n(block.get() + n, take, line + length);
                length += int(take);
                lastByteKept = take == count;
            }
            n = stop;
        }
        if (blockRead)
            blockRead();
    }
    // Old editors close a file with Ctrl-Z; it is no sample.
    if (lastByte == EndOfFileMark && lastByteKept)
        --length;
    endLine();
}
