#pragma once

#include <QDialog>

class Gauge;
class QLabel;
class QPushButton;
class SetupApplication;

// The progress dialog: the name of the file being copied and the gauge of its copy.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(SetupApplication& app);

    // Shown and painted at once: no events are handled while files are copied.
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
};
