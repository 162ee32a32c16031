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

// `make(field, text)` turns field 0 (time) to 3 (unit) into its QString.
template <typename Text, typename Make> ReplayLine splitFields(Text line, Make&& make) {
    // As takeFieldBeforeBlank cuts a reply line: a field ends at the next blank, and without one
    // it is empty and the rest stays whole. A view: only the four fields are copied.
    const auto take = [&line, &make](int field) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank < 0)
            return QString();
        const QString text = make(field, line.left(blank));
        line = line.mid(blank + 1);
        return text;
    };
    const auto dropLeadingBlanks = [&line] {
        qsizetype n = 0;
        while (n < line.size() && line[n] == QLatin1Char(' '))
            ++n;
        line = line.mid(n);
    };
    ReplayLine texts;
    texts.TimeText = take(0);
    dropLeadingBlanks();
    texts.FunctionCode = take(1);
    dropLeadingBlanks();
    texts.ValueText = take(2);
    texts.UnitText = make(3, line);
    return texts;
}

// The texts of the last lines, per field. A recording repeats its functions, units and values,
// and its time for every sample within a second, so most fields share a text already made.
class RecentTexts {
public:
    QString text(int field, QLatin1String latin1) {
        Field& f = fields_[std::size_t(field)];
        for (const QString& known : f.texts) {
            if (known.size() == latin1.size() && known == latin1)
                return known;
        }
        QString& slot = f.texts[f.next];
        f.next = (f.next + 1) % f.texts.size();
        slot = latin1.toString();
        return slot;
    }

private:
    struct Field {
        std::array<QString, 4> texts;
        std::size_t next = 0;
    };
    std::array<Field, 4> fields_;
};

} // namespace

void ReplayTarget::replayDataLine(QLatin1String line) {
    replayReading(splitReplayLine(line));
}

DataLineFields splitDataLine(QLatin1String line) {
    // As splitFields, scanning the bytes: this runs for every line of a file that loads.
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

ReplayLine splitReplayLine(const QString& line) {
    return splitFields(QStringView(line), [](int, QStringView text) { return text.toString(); });
}

ReplayLine splitReplayLine(QLatin1String line) {
    return splitFields(line, [](int, QLatin1String text) { return text.toString(); });
}

void readDataFile(const QString& path, const std::function<void(ReplayLine&&)>& replay,
                  const std::function<void()>& blockRead) {
    RecentTexts recent;
    readDataFileLines(
        path,
        [&](QLatin1String line) {
            replay(splitFields(line, [&recent](int field, QLatin1String text) {
                return recent.text(field, text);
            }));
        },
        blockRead);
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
