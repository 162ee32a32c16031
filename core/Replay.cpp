#include "core/Replay.h"

#include "platform/Exception.h"

#include <QFile>

#include <memory>

namespace {

constexpr int LineCapacity = 255;
constexpr char EndOfFileMark = 0x1A; // Ctrl-Z

template <typename Text> ReplayLine splitFields(Text line) {
    // As takeFieldBeforeBlank cuts a reply line: a field ends at the next blank, and without one
    // it is empty and the rest stays whole. A view: only the four fields are copied.
    const auto take = [&line]() {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank < 0)
            return QString();
        const QString field = line.left(blank).toString();
        line = line.mid(blank + 1);
        return field;
    };
    const auto dropLeadingBlanks = [&line] {
        qsizetype n = 0;
        while (n < line.size() && line[n] == QLatin1Char(' '))
            ++n;
        line = line.mid(n);
    };
    ReplayLine texts;
    texts.TimeText = take();
    dropLeadingBlanks();
    texts.FunctionCode = take();
    dropLeadingBlanks();
    texts.ValueText = take();
    texts.UnitText = line.toString();
    return texts;
}

} // namespace

ReplayLine splitReplayLine(const QString& line) {
    return splitFields(QStringView(line));
}

ReplayLine splitReplayLine(QLatin1String line) {
    return splitFields(line);
}

void readDataFile(const QString& path, const std::function<void(const ReplayLine&)>& replay,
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
            replay(splitReplayLine(QLatin1String(line, length)));
        length = 0;
    };
    for (;;) {
        const qint64 got = file.read(block.get(), BlockSize);
        if (got < 0)
            throw InOutError(file.errorString());
        if (got == 0)
            break;
        for (qint64 n = 0; n < got; ++n) {
            const char c = block[n];
            lastByte = c;
            lastByteKept = false;
            // CR LF, LF and a lone CR each end a line; characters past the capacity are dropped
            // as they arrive, so a line costs no more memory however long it is.
            if (c == '\n') {
                if (!afterCarriageReturn)
                    endLine();
                afterCarriageReturn = false;
            } else if (c == '\r') {
                endLine();
                afterCarriageReturn = true;
            } else {
                afterCarriageReturn = false;
                if (length < LineCapacity) {
                    line[length++] = c;
                    lastByteKept = true;
                }
            }
        }
        if (blockRead)
            blockRead();
    }
    // Old editors close a file with Ctrl-Z; it is no sample.
    if (lastByte == EndOfFileMark && lastByteKept)
        --length;
    endLine();
}
