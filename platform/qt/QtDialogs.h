#pragma once

#include "platform/Dialogs.h"

#include <functional>

class QWidget;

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
