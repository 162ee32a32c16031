#pragma once

#include <QDialog>
#include <QString>

class FramePlacer;
class QLabel;
class QPushButton;
class SetupApplication;

// The paths dialog: shows where setup installs from and to, and runs the installation.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(SetupApplication& app);

    const QString& sourcePath() const { return sourcePath_; }
    const QString& destinationPath() const { return destinationPath_; }
    void setDestinationPath(const QString& path);

    static QString CheckBackSlash(const QString& path);

    void ChanceBtnClick();
    void CancelBtnClick();
    void OKBtnClick();

    // Each returns false on failure; the caller decides what the user is shown.
    bool Copy(const QString& source, const QString& destination);
    bool CreateGroup();
    bool AddItem(const QString& program, const QString& icon);

    QLabel* SourcePanel = nullptr;
    QLabel* DestPanel = nullptr;
    QPushButton* ChanceBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    // Creates the destination with its missing parents; on failure sets the error's text.
    bool createDestination(const QString& destination, QString* error);

    SetupApplication& app_;
    FramePlacer* placer_ = nullptr;
    QString sourcePath_;
    QString destinationPath_;
    bool shownBefore_ = false;
};
