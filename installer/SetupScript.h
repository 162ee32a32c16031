#pragma once

#include <QObject>
#include <QStringList>

class SetupApplication;

// Plays a user's steps against the installer's windows, one at a time from the event loop, so
// the whole program can run unattended. One step per line:
//   chance        the "Chance..." button of the paths dialog
//   path TEXT     types TEXT (kept as it stands) into CurPath once the dialog is active
//   ok, cancel    that button of the dialog in front
//   close         closes the change-directory dialog by its frame
// If the script runs out while the installer is still open, the installer is ended and the
// run counts as failed.
class SetupScript : public QObject {
    Q_OBJECT
public:
    SetupScript(SetupApplication& app, QStringList steps);

    // A text for the user when a step is not understood, else empty.
    static QString check(const QStringList& steps);

    void start();
    bool ranOut() const { return ranOut_; }

private:
    void next();
    void run(const QString& step);

    SetupApplication& app_;
    QStringList steps_;
    QString waiting_; // a step held until the change-directory dialog is active
    bool ended_ = false;
    bool ranOut_ = false;
};
