#pragma once

#include "core/LinkHealth.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

// The about box.
class TInfoBox : public QDialog {
    Q_OBJECT

public:
    explicit TInfoBox(QWidget* parent = nullptr);

    // The figures the second group shows, as of now.
    void showLinkHealth(const LinkHealth& health);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QPushButton* OKButton;
    // Below the program's texts: how the link to the meter has fared, for a user with a flaky
    // adapter or cable.
    QGroupBox* LinkGroup;
    QLabel* LinkFigures;
};
