#pragma once

#include <QDialog>

class FramePlacer;
class Gauge;
class QLabel;
class QPushButton;
class SetupApplication;

// The progress dialog: the name of the file being copied and the gauge of its copy.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(SetupApplication& app);

    // Shows the dialog and paints it once it is on screen: no events are handled while files
    // are copied, so a dialog painted before the window manager has mapped it stays blank.
    void showOnScreen();
    // Shown and painted at once, for the same reason.
    void showFileName(const QString& name);

    void CancelBtnClick();

    QLabel* Image1 = nullptr;
    QLabel* FileLabel = nullptr;
    Gauge* Gauge1 = nullptr;
    QPushButton* CancelBtn = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    SetupApplication& app_;
    FramePlacer* placer_ = nullptr;
};
