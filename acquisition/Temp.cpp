/*
 * Builds the dialog for choosing Celsius or Fahrenheit. It applies nothing itself: OK and Cancel
 * close it with a result, and the caller reads the radio buttons.
 */
#include "acquisition/Temp.h"

#include "ui/Placement.h"
#include "ui/UiStyle.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

TTempWindow::TTempWindow(QWidget* parent) : QDialog(parent) {
    ui::setUpFixedDialog(*this, QStringLiteral("Temp"), QSize(233, 165));
    setFont(ui::arialPixels(13));

    HeadLabel = new QLabel(QStringLiteral("Temp Set:"), this);
    HeadLabel->setFont(ui::arialPixels(21, true));
    HeadLabel->setStyleSheet(QStringLiteral("color: blue"));
    HeadLabel->setGeometry(16, 10, 200, 26);

    UnitGroup = new QGroupBox(this);
    UnitGroup->setGeometry(16, 42, 201, 65);
    // The two buttons exclude each other because they share UnitGroup as parent; a button placed
    // under another parent would no longer take part.
    TempCelsius = new QRadioButton(QStringLiteral("Celsius  'C"), UnitGroup);
    TempCelsius->setGeometry(24, 10, 160, 22);
    // Gives the pair a defined choice from the start, so one of them is checked before any caller
    // sets them.
    TempCelsius->setChecked(true);
    TempFarad = new QRadioButton(QStringLiteral("Fahrenheit  'F"), UnitGroup);
    TempFarad->setGeometry(24, 36, 160, 22);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setGeometry(16, 124, 89, 26);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setGeometry(128, 124, 89, 26);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel only closes the dialog; it does not put the radio buttons back to their earlier
    // choice.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}
