#pragma once

#include <QDialog>

class QFrame;
class QLabel;

// The note that stays on screen while a data file is loaded.
class TLoadWindow : public QDialog {
    Q_OBJECT

public:
    explicit TLoadWindow(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* Label1;
};
