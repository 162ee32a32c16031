// The data file writer: lines of any texts, forced to disk, the file made anew, and a disk that
// runs full. The input is a list of steps; each starts with a command byte:
//   0x00-0x7F  a line: the next (c & 0x3F) bytes, UTF-8 (bad bytes and all), are the time,
//              function, value and unit texts, parted by 0x1F; bit 6 writes them four times over
//   0x80-0x9F  sync()
//   0xA0-0xAF  flushAndClose(), then create() over the same name
//   0xB0-0xEF  the disk has room for (c - 0xB0) * 4 more bytes
//   0xF0-0xFF  the disk has room again
// After every step the file holds exactly the lines written without an error, each one line of
// its own, and File Load reads back each line's texts as they were written.

#include "core/DataFile.h"
#include "core/Measurement.h"
#include "core/Replay.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>

namespace {

rlimit unlimited{};
void (*fuzzerHandler)(int) = SIG_DFL; // libFuzzer's own for SIGXFSZ

void noLimit() {
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, fuzzerHandler);
}

// A failed check restores the file size limit first, so that libFuzzer can write the input out,
// and its line goes to the log beside it.
void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        noLimit();
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}

// A write past the limit fails with EFBIG, as on a full disk.
void limitTo(qint64 bytes) {
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (previous != SIG_IGN)
        fuzzerHandler = previous;
    rlimit limit = unlimited;
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

QByteArray contents(const QString& path) {
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

Measurement measurementOf(const QByteArray& chunk) {
    const QStringList parts = QString::fromUtf8(chunk).split(QChar(0x1F));
    Measurement m;
    m.TimeText = parts.value(0);
    m.FunctionCode = parts.value(1);
    m.ValueText = parts.value(2);
    m.UnitText = parts.mid(3).join(QChar(0x1F));
    return m;
}

// A text the line keeps as it is: Latin-1 and no line break. File Load reads back a text with
// no blank (the unit: no leading blank) that is not empty.
bool plain(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
    }
    return true;
}
bool readsBack(const QString& text) {
    return !text.isEmpty() && plain(text) && !text.contains(QLatin1Char(' '));
}

// The line as File Load splits it, against the texts written. File Load cuts a line at 255
// characters.
void checkReadBack(QLatin1String line, const Measurement& m) {
    const DataLineFields fields = splitDataLine(line);
    const qsizetype length =
        formatDataFileLine(m.TimeText, m.FunctionCode, m.ValueText, m.UnitText).size() - 2;
    check(line.size() == std::min<qsizetype>(length, 255));
    if (length > 255 || !readsBack(m.TimeText) || !readsBack(m.FunctionCode) ||
        !readsBack(m.ValueText))
        return;
    check(QString(fields.TimeText) == m.TimeText);
    check(QString(fields.FunctionCode) == m.FunctionCode);
    check(QString(fields.ValueText) == m.ValueText);
    if (plain(m.UnitText) && !m.UnitText.startsWith(QLatin1Char(' ')))
        check(QString(fields.UnitText) == m.UnitText);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    getrlimit(RLIMIT_FSIZE, &unlimited);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir* dir = new QTemporaryDir;
    static DataFile* file = new DataFile;
    const QString path = dir->filePath(QStringLiteral("run.dat"));

    file->create(path);
    QByteArray expected;
    QList<Measurement> written;
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t c = data[i++];
        if (c < 0x80) {
            const std::size_t n = std::min<std::size_t>(c & 0x3F, size - i);
            Measurement m =
                measurementOf(QByteArray(reinterpret_cast<const char*>(data + i), qsizetype(n)));
            i += n;
            if (c & 0x40) {
                m.TimeText = m.TimeText.repeated(4);
                m.FunctionCode = m.FunctionCode.repeated(4);
                m.ValueText = m.ValueText.repeated(4);
                m.UnitText = m.UnitText.repeated(4);
            }
            const QByteArray line =
                formatDataFileLine(m.TimeText, m.FunctionCode, m.ValueText, m.UnitText);
            check(line.endsWith("\r\n") && line.count('\r') == 1 && line.count('\n') == 1);
            try {
                file->writeLine(m);
                expected += line;
                written << m;
            } catch (const InOutError&) {
                // The disk is full: the line is not there, not even in part.
            }
        } else if (c < 0xA0) {
            file->sync();
        } else if (c < 0xB0) {
            noLimit();
            file->flushAndClose();
            check(contents(path) == expected);
            file->create(path);
            expected.clear();
            written.clear();
        } else if (c < 0xF0) {
            limitTo(qint64(expected.size()) + (c - 0xB0) * 4);
        } else {
            noLimit();
        }
        check(contents(path) == expected);
    }
    noLimit();
    file->flushAndClose();
    check(contents(path) == expected);

    int n = 0;
    readDataFileLines(path, [&](QLatin1String line) {
        check(n < written.size());
        checkReadBack(line, written[n++]);
    });
    // File Load skips empty lines only, and a data file line is never empty.
    check(n == written.size());
    return 0;
}
