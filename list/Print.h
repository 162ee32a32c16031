#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The note shown while a list or graph printout runs; its Cancel aborts that printout.
class TPrintWindow : public QDialog {
    Q_OBJECT

public:
    explicit TPrintWindow(QWidget* parent = nullptr);

    QLabel* PrintLabel;
    QPushButton* CancelBtn;
};
