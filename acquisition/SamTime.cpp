/*
 * Builds the dialog in which a sample time in seconds is typed, and switches its OK button as the
 * text changes. The judgement of the text comes from judgeSampleTimeText(); this code only applies
 * the verdict. OK and Cancel merely close the dialog with a result, and the text stays in TimeEdit
 * for the caller to read.
 */
#include "acquisition/SamTime.h"

#include "ui/Placement.h"
#include "ui/UiStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TSampleTimeWindow::TSampleTimeWindow(QWidget* parent) : QDialog(parent) {
    ui::setUpFixedDialog(*this, QStringLiteral("Time"), QSize(254, 129));
    setFont(ui::arialPixels(13));

    TimeLabel = new QLabel(QStringLiteral("Sample - Time:"), this);
    TimeLabel->setFont(ui::arialPixels(16, true));
    TimeLabel->setStyleSheet(QStringLiteral("color: blue"));
    TimeLabel->setGeometry(16, 14, 220, 22);

    TimeEdit = new QLineEdit(this);
    TimeEdit->setMaxLength(8);
    TimeEdit->setGeometry(40, 46, 121, 25);

    SecLabel = new QLabel(QStringLiteral("sec"), this);
    SecLabel->setGeometry(168, 50, 40, 18);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setGeometry(32, 88, 89, 26);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setGeometry(136, 88, 89, 26);

    // textChanged also fires when code sets a different text, so OK follows a preset value as well
    // as typing.
    connect(TimeEdit, &QLineEdit::textChanged, this, &TSampleTimeWindow::TimeEditChange);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TSampleTimeWindow::TimeEditChange(const QString& text) {
    switch (judgeSampleTimeText(text)) {
    // Leaves OK as the previous text set it, so the button's state can depend on more than the
    // present text.
    case SampleTimeVerdict::KeepButton:
        break;
    case SampleTimeVerdict::Enable:
        OKBtn->setEnabled(true);
        break;
    case SampleTimeVerdict::Disable:
        OKBtn->setEnabled(false);
        break;
    }
}
