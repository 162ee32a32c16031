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
// written. A destination that is the source itself is left alone (Skipped), since creating it
// would truncate the file before it is read. Any failure, a short write included, is Failed;
// what was written until then stays.
CopyResult copyFile(SetupFileSystem& files, const QString& source, const QString& destination,
                    CopyProgress& progress);
