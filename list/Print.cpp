/*
 * Builds a small fixed-size dialog with a centred text and a Cancel button, both owned by the
 * dialog as their parent; the constructor connects nothing to the button, leaving clicks to its
 * user.
 */
#include "list/Print.h"

#include "acquisition/UiStyle.h"

#include <QLabel>
#include <QPushButton>

TPrintWindow::TPrintWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Print"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(241, 105);
    setFont(ui::arialPixels(13));
    PrintLabel = new QLabel(QStringLiteral("Zorvan Value Printing ..."), this);
    PrintLabel->setGeometry(16, 16, 209, 24);
    PrintLabel->setAlignment(Qt::AlignCenter);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setGeometry(76, 60, 89, 26);
}
