/*
 * Finds a help file and shows it in a single browser window that is reused while it is open. The
 * window deletes itself when closed, which clears the QPointer window_, so the next showContents()
 * builds a new one.
 */
#include "platform/qt/BrowserHelpEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

BrowserHelpEngine::~BrowserHelpEngine() {
    // The window has no parent to delete it. If it has already gone, window_ is null and the
    // delete does nothing.
    delete window_;
}

QString BrowserHelpEngine::locate(const QString& helpFile) {
    return locate(helpFile, QCoreApplication::applicationDirPath());
}

QString BrowserHelpEngine::locate(const QString& helpFile, const QString& programDir) {
    // An absolute path is taken as given or not at all; the other places are not searched for it.
    const QFileInfo named(helpFile);
    if (named.isAbsolute())
        return named.exists() ? helpFile : QString();
    const QDir dir(programDir);
    // For "help.html" and the program folder /opt/t/bin this tries /opt/t/bin/help.html, then
    // /opt/t/share/torvik/help.html once cleanPath has removed the "..".
    for (const QString& candidate :
         {dir.filePath(helpFile), dir.filePath(QStringLiteral("../share/torvik/") + helpFile)}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    // Only the file's name counts among the built-in copies: "docs/a.html" is looked up as
    // ":/help/a.html".
    const QString builtIn = QStringLiteral(":/help/") + named.fileName();
    return QFileInfo::exists(builtIn) ? builtIn : QString();
}

void BrowserHelpEngine::showContents(const QString& helpFile) {
    if (!window_) {
        window_ = new QTextBrowser;
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->setOpenExternalLinks(false);
        window_->resize(640, 560);
    }
    const QString path = locate(helpFile);
    window_->setWindowTitle(QStringLiteral("TORVIK Help"));
    if (path.isEmpty()) {
        window_->setHtml(QStringLiteral("<h2>Help</h2><p>The help file %1 was not found beside "
                                        "the program.</p>")
                             .arg(helpFile.toHtmlEscaped()));
    } else {
        // The browser wants a URL, so the resource path ":/help/a.html" becomes
        // "qrc:/help/a.html".
        const QUrl url = path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path)
                                                           : QUrl::fromLocalFile(path);
        window_->setSource(url);
        window_->home();
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void BrowserHelpEngine::quit(const QString&) {
    if (window_)
        window_->close();
}
