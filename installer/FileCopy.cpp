#include "installer/FileCopy.h"

#include <array>

CopyResult copyFile(SetupFileSystem& files, const QString& source, const QString& destination,
                    CopyProgress& progress) {
    qint64 copied = 0;
    progress.setPosition(copied);

    const auto input = files.openRead(source);
    if (!input)
        return CopyResult::Failed;

    if (files.isSameFile(source, destination)) {
        progress.setMaximum(input->size());
        progress.setPosition(input->size());
        return input->close() ? CopyResult::Skipped : CopyResult::Failed;
    }

    // The copy keeps the source's execute bits but is always the user's to rewrite: a source on
    // read-only media must not make the next installation fail.
    const auto output = files.createWrite(
        destination, input->permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!output)
        return CopyResult::Failed;
    const qint64 size = input->size();
    progress.setMaximum(size);

    // To the end of what the source gives, whatever size it showed: a named pipe shows none.
    std::array<char, CopyBlockSize> buffer;
    for (;;) {
        const qint64 count = input->read(buffer.data(), CopyBlockSize);
        if (count < 0)
            return CopyResult::Failed;
        if (count == 0)
            break;
        copied += count;
        progress.setPosition(copied);
        if (output->write(buffer.data(), count) != count)
            return CopyResult::Failed;
    }
    // A source that ended before the size it showed was cut short while it was read.
    if (copied < size)
        return CopyResult::Failed;

    const bool inputClosed = input->close();
    return inputClosed && output->close() ? CopyResult::Copied : CopyResult::Failed;
}
