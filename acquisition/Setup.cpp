#include "acquisition/Setup.h"

#include "ui/Placement.h"
#include "ui/UiStyle.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

TSetupWindow::TSetupWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Setup"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(233, 217);
    ui::centreOnScreenWhenShown(*this);
    setFont(ui::arialPixels(13));

    HeadLabel = new QLabel(QStringLiteral("COM - PORT:"), this);
    HeadLabel->setFont(ui::arialPixels(21, true));
    HeadLabel->setStyleSheet(QStringLiteral("color: blue"));
    HeadLabel->setGeometry(16, 10, 200, 26);

    PortGroup = new QGroupBox(this);
    PortGroup->setGeometry(16, 42, 201, 117);
    ports_ = new QButtonGroup(this);
    QRadioButton** buttons[] = {&Port1, &Port2, &Port3, &Port4};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QStringLiteral("COM %1").arg(i + 1), PortGroup);
        button->setGeometry(24, 10 + i * 26, 150, 22);
        ports_->addButton(button, i + 1);
        *buttons[i] = button;
    }

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setGeometry(16, 176, 89, 26);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setGeometry(128, 176, 89, 26);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

int TSetupWindow::checkedPort() const {
    return qMax(0, ports_->checkedId());
}

void TSetupWindow::checkPort(int number) {
    if (QRadioButton* button = portButton(number))
        button->setChecked(true);
}

QRadioButton* TSetupWindow::portButton(int number) const {
    return qobject_cast<QRadioButton*>(ports_->button(number));
}
