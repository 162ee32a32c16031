#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box.
class TInfoBox : public QDialog {
    Q_OBJECT

public:
    explicit TInfoBox(QWidget* parent = nullptr);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QPushButton* OKButton;
};
