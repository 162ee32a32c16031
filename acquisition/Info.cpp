/*
 * Lays out a fixed-size about dialog once, at pixel positions, and refills only its link figures
 * afterwards. The main window's About handler passes the current LinkHealth to showLinkHealth()
 * and then runs the dialog, which OK ends through accept().
 */
#include "acquisition/Info.h"

#include "acquisition/LinkHealthText.h"

#include "ui/Placement.h"
#include "ui/UiStyle.h"
#include "ui/Widgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

TInfoBox::TInfoBox(QWidget* parent) : QDialog(parent) {
    ui::setUpFixedDialog(*this, QStringLiteral("Info"), QSize(298, 331));
    setFont(ui::arialPixels(13));

    ProgramIcon = new QLabel(this);
    ProgramIcon->setGeometry(16, 16, 48, 48);
    ui::setPicture(ProgramIcon, Pictures::Picture::ProgramIcon);

    ProductName = new QLabel(QStringLiteral("Zorvan- Software"), this);
    ProductName->setFont(ui::arialPixels(16, true));
    ProductName->setStyleSheet(QStringLiteral("color: navy"));
    ProductName->setGeometry(80, 16, 200, 20);

    // TORVIK_VERSION has to be a string literal, since the compiler joins it to the text before
    // it.
    Version = new QLabel(QStringLiteral("Version " TORVIK_VERSION), this);
    Version->setGeometry(80, 42, 200, 18);

    Copyright = new QLabel(QStringLiteral("Zorvan, 1996"), this);
    Copyright->setGeometry(16, 80, 264, 18);

    Comments = new QLabel(QStringLiteral("All rights reserved."), this);
    Comments->setGeometry(16, 100, 264, 18);

    LinkGroup = new QGroupBox(QStringLiteral("Link to the meter"), this);
    LinkGroup->setGeometry(16, 126, 264, 160);
    LinkFigures = new QLabel(LinkGroup);
    LinkFigures->setGeometry(10, 20, 244, 136);
    LinkFigures->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A default LinkHealth fills the label before the first real figures come; the call writes to
    // LinkFigures, so it has to follow its creation.
    showLinkHealth(LinkHealth());

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(104, 294, 89, 26);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TInfoBox::showLinkHealth(const LinkHealth& health) {
    LinkFigures->setText(linkHealthText(health));
}
