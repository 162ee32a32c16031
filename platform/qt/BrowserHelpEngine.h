#pragma once

#include "platform/HelpEngine.h"

#include <QPointer>

class QTextBrowser;

// Shows HTML help in a window of its own. A help file named without a directory is looked for
// beside the program first, then where the install rules put it (share/torvik beside the
// program's bin folder), then in the copy built into the program.
class BrowserHelpEngine : public HelpEngine {
public:
    ~BrowserHelpEngine() override;
    void showContents(const QString& helpFile) override;
    void quit(const QString& helpFile) override;

    static QString locate(const QString& helpFile);
    static QString locate(const QString& helpFile, const QString& programDir);

private:
    QPointer<QTextBrowser> window_;
};
