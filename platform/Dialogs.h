#pragma once

#include <QString>

#include <memory>

class Progress;
class QDialog;
class QPrinter;

enum class MessageIcon { Error, Warning, Information, Confirmation };
enum class MessageButtons { Ok, OkNo, YesNo, OkCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

struct FileDialogOptions {
    QString title;
    QString filter; // "Data Files (*.dat)|*.dat|All Files (*.*)|*.*"
    QString defaultSuffix;
    QString directory;
    bool confirmOverwrite = true;
};

// While one lives, a box that only informs (OK alone) is shown and left to the user, and
// message() returns at once. Work that handles events from inside itself, as a print job does
// between its pages, would otherwise stand still under the box until it is answered. A question
// still waits: its caller needs the answer.
class BoxesWithoutWaiting {
public:
    BoxesWithoutWaiting() { ++depth_; }
    ~BoxesWithoutWaiting() { --depth_; }
    BoxesWithoutWaiting(const BoxesWithoutWaiting&) = delete;
    BoxesWithoutWaiting& operator=(const BoxesWithoutWaiting&) = delete;

    static bool appliesTo(MessageButtons buttons) {
        return depth_ > 0 && buttons == MessageButtons::Ok;
    }

private:
    static inline int depth_ = 0;
};

// Everything modal that the program asks of the user. The program's windows call this instead of
// opening boxes and dialogs themselves, so tests can answer from a script.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual MessageResult message(const QString& text, MessageIcon icon,
                                  MessageButtons buttons) = 0;
    // The chosen file's full path, or an empty string when cancelled.
    virtual QString saveFileName(const FileDialogOptions& options) = 0;
    virtual QString openFileName(const FileDialogOptions& options) = 0;
    // Runs one of the program's own modal dialogs; returns QDialog::Accepted or Rejected.
    virtual int exec(QDialog& dialog) = 0;
    // Printer Setup: the printer or a PDF file, and the paper. True when the user confirmed a
    // choice, which the printer then holds; cancelled, the printer is left as it was.
    virtual bool printerSetup(QPrinter& printer) = 0;
    // The progress bar of a long job, titled `title`; shown from its start() to its finish().
    virtual std::unique_ptr<Progress> progress(const QString& title) = 0;
};
