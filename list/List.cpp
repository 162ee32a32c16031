#include "list/List.h"

TListWindow::TListWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Zorvan- LIST"));
    setMinimumWidth(455);
    setMaximumWidth(455);
    resize(455, 400);
}
