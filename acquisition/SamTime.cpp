#include "acquisition/SamTime.h"

#include "core/Reply.h"
#include "ui/Placement.h"
#include "ui/UiStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

SampleTimeVerdict judgeSampleTimeText(const QString& text) {
    if (text.isEmpty())
        return SampleTimeVerdict::KeepButton;
    bool hasDigit = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            hasDigit = true;
            continue;
        }
        if (c != QLatin1Char('.'))
            return SampleTimeVerdict::Disable;
        const int following = text.size() - i - 1;
        if (following > 1)
            return SampleTimeVerdict::Disable;
        if (following == 1 && text[i + 1] != QLatin1Char('5') && text[i + 1] != QLatin1Char('0'))
            return SampleTimeVerdict::Disable;
    }
    return hasDigit ? SampleTimeVerdict::Enable : SampleTimeVerdict::Disable;
}

bool sampleTicksFromText(const QString& text, int& ticks) {
    double seconds = 0;
    if (!parseReal(text, seconds) || seconds < 0 || seconds * 2 > 2147483647.0)
        return false;
    ticks = static_cast<int>(std::lround(seconds * 2));
    return true;
}

QString samplePeriodText(int ticks) {
    return QString::number(ticks / 2.0, 'f', 1);
}

TSampleTimeWindow::TSampleTimeWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Time"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(254, 129);
    ui::centreOnScreenWhenShown(*this);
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

    connect(TimeEdit, &QLineEdit::textChanged, this, &TSampleTimeWindow::TimeEditChange);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TSampleTimeWindow::TimeEditChange(const QString& text) {
    switch (judgeSampleTimeText(text)) {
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
