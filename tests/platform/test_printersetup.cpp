#include "platform/qt/PrinterSetup.h"
#include "platform/qt/QtDialogs.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <functional>

Q_DECLARE_METATYPE(PrinterChoice)

namespace {

const QStringList Printers{QStringLiteral("Office"), QStringLiteral("Lab")};

PrinterChoice pdf(const QString& file, QPageSize::PageSizeId paper = QPageSize::A4) {
    return {QString(), file, QPageSize(paper)};
}

void selectPaper(QComboBox* box, QPageSize::PageSizeId id) {
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).value<QPageSize>().id() == id)
            box->setCurrentIndex(i);
}

// Runs the real Printer Setup on `printer`, working its controls with `script` once it is up.
bool runPrinterSetup(QPrinter& printer, const std::function<void(PrinterSetupDialog&)>& script) {
    QTimer::singleShot(0, [script] {
        auto* dialog = qobject_cast<PrinterSetupDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        script(*dialog);
    });
    QtDialogs dialogs;
    return dialogs.printerSetup(printer);
}

} // namespace

class TestPrinterSetup : public QObject {
    Q_OBJECT

private slots:
    void offersNoOptionThatDoesNothing();
    void choiceFollowsTheControls_data();
    void choiceFollowsTheControls();
    void browseAsksForThePdf();
    void aPrinterThatHasGoneStaysChosen();
    void okChangesThePrinterCancelKeepsIt();
};

void TestPrinterSetup::offersNoOptionThatDoesNothing() {
    PrinterSetupDialog dialog(Printers, pdf(QString()));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Printer Setup"));
    QList<QWidget*> inputs;
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
            (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parent())) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w))
            inputs << w;
    QPushButton* ok = dialog.Buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = dialog.Buttons->button(QDialogButtonBox::Cancel);
    const QList<QWidget*> offered{
        dialog.PrinterBox, dialog.FileEdit, dialog.BrowseBtn, dialog.PaperBox, ok, cancel};
    QCOMPARE(inputs.size(), offered.size());
    for (QWidget* w : offered)
        QVERIFY(inputs.contains(w));
    QCOMPARE(ok->text().remove(QLatin1Char('&')), QStringLiteral("OK"));
    QCOMPARE(cancel->text().remove(QLatin1Char('&')), QStringLiteral("Cancel"));

    QStringList printers;
    for (int i = 0; i < dialog.PrinterBox->count(); ++i)
        printers << dialog.PrinterBox->itemText(i);
    QCOMPARE(printers, Printers + QStringList{PrinterSetupDialog::PdfEntry});
    QVERIFY(dialog.PaperBox->count() > 1);
}

void TestPrinterSetup::choiceFollowsTheControls_data() {
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("paper");
    QTest::addColumn<PrinterChoice>("choice");
    QTest::addColumn<bool>("fileEditable");

    QTest::newRow("a printer, Letter")
        << "Lab"
        << "ignored.pdf" << int(QPageSize::Letter)
        << PrinterChoice{QStringLiteral("Lab"), QString(), QPageSize(QPageSize::Letter)} << false;
    QTest::newRow("a named PDF file, A3")
        << PrinterSetupDialog::PdfEntry << " /tmp/x.pdf " << int(QPageSize::A3)
        << pdf("/tmp/x.pdf", QPageSize::A3) << true;
    QTest::newRow("a PDF file asked at each print")
        << PrinterSetupDialog::PdfEntry << "" << int(QPageSize::A4) << pdf(QString()) << true;
}

void TestPrinterSetup::choiceFollowsTheControls() {
    QFETCH(QString, printer);
    QFETCH(QString, file);
    QFETCH(int, paper);
    QFETCH(bool, fileEditable);
    PrinterSetupDialog dialog(Printers, pdf(QStringLiteral("/old.pdf"), QPageSize::A5));
    QCOMPARE(dialog.choice(), pdf(QStringLiteral("/old.pdf"), QPageSize::A5));

    dialog.PrinterBox->setCurrentText(printer);
    dialog.FileEdit->setText(file);
    selectPaper(dialog.PaperBox, QPageSize::PageSizeId(paper));

    QTEST(dialog.choice(), "choice");
    QCOMPARE(dialog.FileEdit->isEnabled(), fileEditable);
}

void TestPrinterSetup::browseAsksForThePdf() {
    PrinterSetupDialog dialog(Printers, pdf(QStringLiteral("/old.pdf")));
    QVERIFY(!dialog.BrowseBtn->isEnabled()); // nothing to ask with yet
    QList<FileDialogOptions> asked;
    QString answer = QStringLiteral("/new.pdf");
    dialog.setFileQuestion([&](const FileDialogOptions& options) {
        asked << options;
        return answer;
    });
    dialog.BrowseBtn->click();
    QCOMPARE(dialog.FileEdit->text(), QStringLiteral("/new.pdf"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].directory, QStringLiteral("/old.pdf"));
    QCOMPARE(asked[0].defaultSuffix, QStringLiteral("pdf"));
    answer.clear(); // declined: the name stays
    dialog.BrowseBtn->click();
    QCOMPARE(dialog.FileEdit->text(), QStringLiteral("/new.pdf"));

    dialog.PrinterBox->setCurrentText(QStringLiteral("Office"));
    QVERIFY(!dialog.BrowseBtn->isEnabled());
}

void TestPrinterSetup::aPrinterThatHasGoneStaysChosen() {
    const PrinterChoice gone{QStringLiteral("Gone"), QString(), QPageSize(QPageSize::A4)};
    PrinterSetupDialog dialog(Printers, gone);
    QCOMPARE(dialog.PrinterBox->currentText(), QStringLiteral("Gone"));
    QCOMPARE(dialog.choice(), gone);
}

void TestPrinterSetup::okChangesThePrinterCancelKeepsIt() {
    QPrinter printer;
    applyPrinterChoice(pdf(QStringLiteral("/tmp/before.pdf"), QPageSize::A4), printer);
    const PrinterChoice before = printerChoiceOf(printer);
    QCOMPARE(before, pdf(QStringLiteral("/tmp/before.pdf"), QPageSize::A4));

    const auto change = [](PrinterSetupDialog& dialog) {
        dialog.FileEdit->setText(QStringLiteral("/tmp/after.pdf"));
        selectPaper(dialog.PaperBox, QPageSize::A5);
    };
    QVERIFY(!runPrinterSetup(printer, [&](PrinterSetupDialog& dialog) {
        change(dialog);
        dialog.Buttons->button(QDialogButtonBox::Cancel)->click();
    }));
    QCOMPARE(printerChoiceOf(printer), before);

    QVERIFY(runPrinterSetup(printer, [&](PrinterSetupDialog& dialog) {
        QCOMPARE(dialog.choice(), before);
        change(dialog);
        dialog.Buttons->button(QDialogButtonBox::Ok)->click();
    }));
    QCOMPARE(printerChoiceOf(printer), pdf(QStringLiteral("/tmp/after.pdf"), QPageSize::A5));
    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);

    // A PDF file without a name stays a PDF output: Print then asks for the file.
    applyPrinterChoice(pdf(QString()), printer);
    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    QVERIFY(printer.outputFileName().isEmpty());
}

TORVIK_TEST_MAIN(TestPrinterSetup)
#include "test_printersetup.moc"
