/*
 * A dialog with two radio buttons for the temperature unit, public so that other code can read and
 * set them.
 */
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The temperature unit dialog.
class TTempWindow : public QDialog {
    Q_OBJECT

public:
    explicit TTempWindow(QWidget* parent = nullptr);

    QLabel* HeadLabel;
    QGroupBox* UnitGroup;
    QRadioButton* TempCelsius;
    QRadioButton* TempFarad;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};
