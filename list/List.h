#pragma once

#include <QWidget>

// The list of all samples.
class TListWindow : public QWidget {
    Q_OBJECT

public:
    explicit TListWindow(QWidget* parent = nullptr);
};
