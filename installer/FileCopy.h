#pragma once

#include "installer/FileSystem.h"

#include <QString>

// Receives the progress of one file copy: its size, then the bytes copied after every block.
class CopyProgress {
public:
    virtual ~CopyProgress() = default;
    virtual void setMaximum(qint64 size) = 0;
    virtual void setPosition(qint64 copied) = 0;
};

enum class CopyResult { Copied, Skipped, Failed };

inline constexpr qint64 CopyBlockSize = 4096;

// Copies source to destination in blocks of CopyBlockSize, reporting each block before it is
// written, to the end of the source whatever size it showed. A destination that is the source
// itself is left alone (Skipped). Any failure, a short write or a source that ends before its
// size included, is Failed; the destination is then as it was before, and it takes the copy's
// place only once the whole copy is on the disk.
CopyResult copyFile(SetupFileSystem& files, const QString& source, const QString& destination,
                    CopyProgress& progress);
