#pragma once

#include <QDialog>

class DirectoryList;
class DriveBox;
class FramePlacer;
class QLineEdit;
class QPushButton;
class SetupApplication;

// The change-directory dialog: the destination is picked in the list or typed into CurPath.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(SetupApplication& app);

    void FormActivate();
    void DirListChange(const QString& directory);
    void OKBtnClick();
    void CancelBClick();
    void FormClose();

    QLineEdit* CurPath = nullptr;
    DirectoryList* DirList = nullptr;
    DriveBox* DriveComboBox1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelB = nullptr;

signals:
    // After each activation has reset the list.
    void activated();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();

    SetupApplication& app_;
    FramePlacer* placer_ = nullptr;
};
