#pragma once

#include "core/Measurement.h"
#include "platform/File.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <chrono>

// One data file line: time, three blanks, the function right-aligned in five characters (a longer
// keyword is written whole), three blanks, the value text as it stands, a blank, the unit text,
// carriage return and line feed. Latin-1; a carriage return or line feed inside a text becomes a
// blank, so a garbled reply can never split its sample over two lines.
QByteArray formatDataFileLine(const QString& timeText, const QString& functionCode,
                              const QString& valueText, const QString& unitText);

// The user's data file, one line per recorded sample. Each line goes to the operating system as it
// is written, so a program that is killed loses nothing already written; the lines are forced to
// the disk in groups, at the latest `syncDelay` after they were written, so a power failure loses
// at most that much.
class DataFile {
public:
    explicit DataFile(std::chrono::milliseconds syncDelay = std::chrono::seconds(1));
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // What create does with a file that is there already.
    enum class Existing {
        Overwrite, // emptied; a link the user named leads to the file that is written
        Refuse,    // left alone: create raises InOutError; so is a link planted under the name
        Append,    // lines added at its end; a link under the name is refused, not followed
    };

    // Creates the file empty (or as `existing` says). An open file is flushed and closed first.
    // Raises InOutError with the system's message when the file cannot be created, and leaves a
    // file untouched that the sample store or another program holds locked.
    void create(const QString& path, Existing existing = Existing::Overwrite);
    bool isOpen() const { return file_.isOpen(); }
    const QString& path() const { return path_; }

    // Appends the reading's line. Raises InOutError when the write fails (a full disk) or when an
    // earlier forcing to disk failed; the lines before stay whole and a line that got only partly
    // written is taken back. Does nothing while no file is open.
    void writeLine(const Measurement& m);
    // The same for a line formatDataFileLine made.
    void writeLine(const char* line, qsizetype size);

    // Forces the written lines to disk now. Raises InOutError when that fails.
    void sync();
    bool hasUnsyncedLines() const { return unsynced_; }

    // Forces the lines to disk and closes the file; the file is closed afterwards even when that
    // raises InOutError. Does nothing while no file is open.
    void flushAndClose();

private:
    void syncFromTimer();
    void raisePendingError();
    // Cuts off what a failed write left of its line.
    void takeBack();

    File file_;
    QString path_;
    qint64 size_ = 0;
    bool unsynced_ = false;
    QString pendingError_; // of a sync run by the timer, raised by the next call that can
    QTimer syncTimer_;
};
