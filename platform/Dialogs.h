#pragma once

#include <QString>

#include <functional>
#include <memory>

class Progress;
class QDialog;
class QPrinter;
class QWidget;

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

// Turns the "Text (*.a)|*.a|Other (*.*)|*.*" filter form into the one Qt's file dialog takes.
QString qtFileFilter(const QString& filter);

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    // Places the file dialogs as the program places its own; Qt centres them over the parent
    // while this is not set.
    void setFileDialogPlacement(std::function<void(QWidget& dialog)> place) {
        placeFileDialog_ = std::move(place);
    }

    MessageResult message(const QString& text, MessageIcon icon, MessageButtons buttons) override;
    QString saveFileName(const FileDialogOptions& options) override;
    QString openFileName(const FileDialogOptions& options) override;
    int exec(QDialog& dialog) override;
    bool printerSetup(QPrinter& printer) override;
    std::unique_ptr<Progress> progress(const QString& title) override;

private:
    int execFileDialog(QDialog& dialog);

    QWidget* parent_;
    std::function<void(QWidget& dialog)> placeFileDialog_;
};
