#pragma once

#include <QWidget>

// The graph window. The graph itself is drawn by a later change; the window exists from
// start-up so that the commands and the close handling can reach it.
class TGraphWindow : public QWidget {
    Q_OBJECT

public:
    explicit TGraphWindow(QWidget* parent = nullptr);
};
