#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The COM port dialog; the main window reads and sets its radio buttons.
class TSetupWindow : public QDialog {
    Q_OBJECT

public:
    explicit TSetupWindow(QWidget* parent = nullptr);

    QLabel* HeadLabel;
    QGroupBox* PortGroup;
    QRadioButton* Port1;
    QRadioButton* Port2;
    QRadioButton* Port3;
    QRadioButton* Port4;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // 1 to 4 for the checked button, 0 when none is checked.
    int checkedPort() const;
    void checkPort(int number);
    QRadioButton* portButton(int number) const;

private:
    QButtonGroup* ports_;
};
