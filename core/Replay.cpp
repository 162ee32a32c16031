#include "core/Replay.h"

#include "core/Reply.h"
#include "platform/Exception.h"

#include <QFile>

#include <memory>

namespace {

void dropLeadingBlanks(QString& rest) {
    int n = 0;
    while (n < rest.size() && rest[n] == QLatin1Char(' '))
        ++n;
    rest.remove(0, n);
}

constexpr int LineCapacity = 255;
constexpr char EndOfFileMark = 0x1A; // Ctrl-Z

} // namespace

ReplayLine splitReplayLine(const QString& line) {
    QString rest = line;
    ReplayLine texts;
    texts.TimeText = takeFieldBeforeBlank(rest);
    dropLeadingBlanks(rest);
    texts.FunctionCode = takeFieldBeforeBlank(rest);
    dropLeadingBlanks(rest);
    texts.ValueText = takeFieldBeforeBlank(rest);
    texts.UnitText = rest;
    return texts;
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
    QByteArray line;
    line.reserve(LineCapacity);
    bool afterCarriageReturn = false;
    bool lastByteKept = false;
    char lastByte = 0;
    const auto endLine = [&] {
        if (!line.isEmpty())
            replay(splitReplayLine(QString::fromLatin1(line)));
        line.clear();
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
                if (line.size() < LineCapacity) {
                    line.append(c);
                    lastByteKept = true;
                }
            }
        }
        if (blockRead)
            blockRead();
    }
    // Old editors close a file with Ctrl-Z; it is no sample.
    if (lastByte == EndOfFileMark && lastByteKept)
        line.chop(1);
    endLine();
}
