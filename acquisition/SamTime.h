/*
 * A dialog with public widgets for entering the sample time; its OK button follows the verdict on
 * the typed text.
 */
#pragma once

#include "core/SampleTime.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TSampleTimeWindow : public QDialog {
    Q_OBJECT

public:
    explicit TSampleTimeWindow(QWidget* parent = nullptr);

    QLabel* TimeLabel;
    QLineEdit* TimeEdit;
    QLabel* SecLabel;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void TimeEditChange(const QString& text);
};
