#pragma once

#include "core/SampleRecord.h"
#include "platform/File.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

// "DATA.TMP": every sample of the run, record n at byte 44 * n. Each access names its record's
// position itself, so the writer and the readers (list, printing, graph) never depend on a
// position another one left. There is no private buffer: a written record is in the file, and
// visible to every reader, when write() returns.
//
// The file is held under an exclusive lock from creation to close, so a second program started in
// the same directory cannot empty it.
class SampleStore {
public:
    static inline const QString FileName = QStringLiteral("DATA.TMP");

    SampleStore() = default;
    ~SampleStore();
    SampleStore(const SampleStore&) = delete;
    SampleStore& operator=(const SampleStore&) = delete;

    // Opens the file without truncating it, takes the lock, and only then empties it. The file
    // is the user's alone; a symbolic link, a hard link or anything but a plain file in its place
    // is refused, never written through: the folder may be one that others can write. Raises
    // InOutError naming the path and the reason when the file cannot be opened, is locked by
    // another program, or cannot be emptied; the store is closed then. A store that is open is
    // closed first.
    void create(const QString& path);
    bool isOpen() const { return file_.isOpen(); }
    const QString& path() const { return path_; }

    // One write at the record's position. Raises InOutError on failure (a full disk): the records
    // already stored stay as they are, and a record that was to extend the file leaves no partial
    // bytes behind. Raises InOutError on a store that is not open.
    void write(qint32 index, const SampleRecord& record);
    void write(qint32 index, const SampleRecord::Bytes& bytes);

    // The record with that index; nothing when the index is at or beyond the end of the file (or
    // negative, or the store is not open). Raises InOutError when the read fails or finds only part
    // of a record.
    std::optional<SampleRecord> read(qint32 index) const;

    // Up to `count` records from `first` on, in one read: `out` holds those the file has (fewer at
    // its end, none when the store is not open). Raises InOutError as read() does.
    void readBlock(qint32 first, qint32 count, std::vector<SampleRecord>& out) const;
    // The same records undecoded: `out` holds their bytes, SampleRecord::Size a record.
    void readBlockBytes(qint32 first, qint32 count, std::vector<std::uint8_t>& out) const;

    // Whole records in the file; 0 when the store is not open. Bounds the list's manual view,
    // which may show records beyond the newest sample after the count was restarted.
    qint64 recordCount() const;

    // Empties the file, collected records too, and keeps it open and locked: a new run replaces
    // the old one, whose records must not show beyond the new ones. Raises InOutError when the file
    // cannot be emptied. Does nothing on a store that is not open.
    void clear();

    // Deletes the file and releases the lock. Does nothing on a store that is not open.
    void close();

    // While a file loads, consecutive records are collected and written in blocks: a system call
    // per record would cost more than the rest of a line's processing. A read, the record count
    // and the end of block writing write the collected records first. A failed block write keeps
    // the whole records that got written and raises InOutError, then or at the next write.
    void setBlockWrites(bool on);
    void writePending() const;

private:
    // Takes back what a failed write added beyond `size`, as far as the system lets it.
    void takeBack(qint64 size) const;

    mutable File file_; // written by readers too: the collected records go first
    QString path_;
    // Collected records belong to the contents, so a reader writes them out first.
    mutable qint64 size_ = 0; // bytes in the file; this store is its only writer
    bool blockWrites_ = false;
    mutable qint64 pendingOffset_ = 0;
    mutable std::vector<std::uint8_t> pending_; // records from pendingOffset_ on, not yet written
};
