// A data file for File Load: the input is the file. It is read and split into lines as File Load
// reads it, and every line is replayed through the main window with its views.

#include "Instrument.h"

#include "core/Replay.h"
#include "platform/Exception.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startOffscreenApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Instrument* instrument = new Instrument;
    Instrument& in = *instrument;
    TMainWindow& w = in.window;

    const QString path = in.rig.dir.filePath(QStringLiteral("load.dat"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    in.restart();
    w.setLoadingFile(true);
    int lines = 0;
    try {
        readDataFileLines(path, [&](QLatin1String line) {
            // A line is at most 255 characters, so none of its fields can be longer.
            const DataLineFields f = splitDataLine(line);
            if (line.size() > 255 ||
                f.TimeText.size() + f.FunctionCode.size() + f.ValueText.size() + f.UnitText.size() >
                    255)
                std::abort();
            w.replayDataLine(line);
            ++lines;
        });
    } catch (const InOutError&) {
        std::abort(); // a file that exists and can be read is never an error
    }
    w.setLoadingFile(false);
    if (w.sampleTables().lastIndex() != lines - 1)
        std::abort();
    // Painting costs eight times the rest; one input in sixteen paints what it left.
    if (size % 16 == 0)
        in.paint();
    return 0;
}
