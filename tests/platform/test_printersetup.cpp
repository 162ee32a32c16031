/*
 * Tests the Printer Setup dialog by itself and, through QtDialogs, on a real QPrinter. Most tests
 * build the dialog from a list of printers and a starting PrinterChoice, work its public controls
 * directly and read choice() back, with FakeDialogs answering and recording the questions it asks.
 * The last test runs the dialog modally, works it from a timer and compares the choice held by the
 * printer before and after. Nothing is printed.
 */
#include "fakes/FakeDialogs.h"
#include "platform/qt/PrinterSetup.h"
#include "platform/qt/QtDialogs.h"
#include "support/AsOrdinaryUser.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// Lets a PrinterChoice travel in a QVariant, which the "choice" data column needs.
Q_DECLARE_METATYPE(PrinterChoice)

namespace {

// Handed to the dialog as its list, so tests that use it do not depend on the printers this
// machine has.
const QStringList Printers{QStringLiteral("Office"), QStringLiteral("Lab")};

// An empty printer name stands for output to a PDF file. If the file name is empty too, the file
// is asked for at each print.
PrinterChoice pdf(const QString& file, QPageSize::PageSizeId paper = QPageSize::A4) {
    return {QString(), file, QPageSize(paper)};
}

void selectPaper(QComboBox* box, QPageSize::PageSizeId id) {
    // Entries are matched by the page size they carry, not by their text. If none matches, the box
    // keeps its selection, and a later comparison of the choice shows it.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).value<QPageSize>().id() == id)
            box->setCurrentIndex(i);
}

// Runs the real Printer Setup on `printer`, working its controls with `script` once it is up.
bool runPrinterSetup(QPrinter& printer, const std::function<void(PrinterSetupDialog&)>& script) {
    // printerSetup() does not return while the dialog is open, so the script has to be queued
    // first; the timer fires once the dialog's own event loop runs. The script must end by closing
    // the dialog, or the call below never comes back.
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
    void labelsTakeTheirControlsShortcut_data();
    void labelsTakeTheirControlsShortcut();
    void okRefusesAFileItsFolderCannotTake_data();
    void okRefusesAFileItsFolderCannotTake();
    void aPrinterThatHasGoneStaysChosen();
    void okChangesThePrinterCancelKeepsIt();
};

void TestPrinterSetup::offersNoOptionThatDoesNothing() {
    PrinterSetupDialog dialog(Printers, pdf(QString()));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Printer Setup"));
    QList<QWidget*> inputs;
    // Gathers whatever the user could operate, at any depth, so that a control added later fails
    // the count below until it is listed here. An editable combo box has a line edit of its own
    // inside, which is passed over because it is no separate input.
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
            (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parent())) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w))
            inputs << w;
    QPushButton* ok = dialog.Buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = dialog.Buttons->button(QDialogButtonBox::Cancel);
    const QList<QWidget*> offered{
        dialog.PrinterBox, dialog.FileEdit, dialog.BrowseBtn, dialog.PaperBox, ok, cancel};
    // Equal sizes, together with each expected control being found, mean that there is no input
    // beyond these six.
    QCOMPARE(inputs.size(), offered.size());
    for (QWidget* w : offered)
        QVERIFY(inputs.contains(w));
    // A style or desktop may put an "&" in a button's text to mark its shortcut letter, so it is
    // taken out before comparing.
    QCOMPARE(ok->text().remove(QLatin1Char('&')), QStringLiteral("OK"));
    QCOMPARE(cancel->text().remove(QLatin1Char('&')), QStringLiteral("Cancel"));

    QStringList printers;
    for (int i = 0; i < dialog.PrinterBox->count(); ++i)
        printers << dialog.PrinterBox->itemText(i);
    // The PDF entry comes after the real printers, which keep the order they were given in.
    QCOMPARE(printers, Printers + QStringList{PrinterSetupDialog::PdfEntry});
    QVERIFY(dialog.PaperBox->count() > 1);
}

void TestPrinterSetup::choiceFollowsTheControls_data() {
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("paper");
    QTest::addColumn<PrinterChoice>("choice");
    QTest::addColumn<bool>("fileEditable");

    // With a real printer the text in the file field is ignored: the choice comes back with an
    // empty file name, and the field is disabled.
    QTest::newRow("a printer, Letter")
        << "Lab"
        << "ignored.pdf" << int(QPageSize::Letter)
        << PrinterChoice{QStringLiteral("Lab"), QString(), QPageSize(QPageSize::Letter)} << false;
    // The blanks around the name are typing slips and do not reach the choice.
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
    // The starting file and paper differ from those in every row, so a control whose change did
    // not reach choice() would be noticed. The comparison that follows first shows that an
    // untouched dialog gives back what it was opened with.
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
    FakeDialogs dialogs;
    dialog.setDialogs(&dialogs);
    // Prepares one answer only. The first click uses it up, and the second finds none, which
    // counts as the user declining.
    dialogs.chooseFile(QStringLiteral("/new.pdf"));
    dialog.BrowseBtn->click();
    QCOMPARE(dialog.FileEdit->text(), QStringLiteral("/new.pdf"));
    QCOMPARE(dialogs.fileRequests().size(), 1);
    // The request starts from the whole name in the field, file included, not just from its
    // folder.
    QCOMPARE(dialogs.fileRequests()[0].directory, QStringLiteral("/old.pdf"));
    QCOMPARE(dialogs.fileRequests()[0].defaultSuffix, QStringLiteral("pdf"));
    dialog.BrowseBtn->click(); // declined: the name stays
    QCOMPARE(dialog.FileEdit->text(), QStringLiteral("/new.pdf"));

    dialog.PrinterBox->setCurrentText(QStringLiteral("Office"));
    // Output to a real printer needs no file, so the button goes dead again even though there are
    // now dialogs to ask with.
    QVERIFY(!dialog.BrowseBtn->isEnabled());
}

void TestPrinterSetup::labelsTakeTheirControlsShortcut_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("control");
    QTest::newRow("Printer") << "Printer:" << int(Qt::Key_P) << "PrinterBox";
    QTest::newRow("File") << "File:" << int(Qt::Key_F) << "FileEdit";
    // Printer and Paper begin with the same letter, so Paper answers to A. Two labels sharing a
    // letter would make the shortcut ambiguous, and Alt could no longer be relied on to reach
    // either control.
    QTest::newRow("Paper") << "Paper:" << int(Qt::Key_A) << "PaperBox";
}

// Each label shows its text with the letter underlined, not an "&", and Alt with that letter
// goes to its control.
void TestPrinterSetup::labelsTakeTheirControlsShortcut() {
    QFETCH(QString, label);
    QFETCH(int, key);
    QFETCH(QString, control);
    PrinterSetupDialog dialog(Printers, pdf(QStringLiteral("/tmp/x.pdf")));
    // The data rows are made before any dialog exists, so they can only name a control. This map
    // turns the name into the widget of the dialog at hand.
    const QMap<QString, QWidget*> controls{{"PrinterBox", dialog.PrinterBox},
                                           {"FileEdit", dialog.FileEdit},
                                           {"PaperBox", dialog.PaperBox}};
    QLabel* found = nullptr;
    // The text is compared without its "&", because the marker may stand anywhere in the word, as
    // it does for Paper.
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (QString(l->text()).remove(QLatin1Char('&')) == label)
            found = l;
    QVERIFY(found);
    QCOMPARE(found->buddy(), controls[control]);

    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Shortcuts work only in a shown, active window. Focus is first moved to OK so that finding it
    // on the control afterwards can only be the work of the key; otherwise the control might have
    // had it from the start.
    dialog.Buttons->button(QDialogButtonBox::Ok)->setFocus();
    QTest::keyClick(&dialog, Qt::Key(key), Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), controls[control]);
}

void TestPrinterSetup::okRefusesAFileItsFolderCannotTake_data() {
    // In a folder holding "locked/" (read-only), "open/" (anybody's) and the file "plain".
    QTest::addColumn<QString>("file");
    // %1 stands for the temporary folder, whose path is not known until the test runs. An empty
    // reason marks the row where OK must go through.
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder missing") << "missing/list.pdf"
                                    << "the folder %1/missing does not exist";
    QTest::newRow("folder is a file") << "plain/list.pdf"
                                      << "%1/plain is not a folder";
    QTest::newRow("name of a folder") << "locked"
                                      << "it is a folder";
    QTest::newRow("folder read-only") << "locked/list.pdf"
                                      << "the folder %1/locked cannot be "
                                         "written to";
    QTest::newRow("a folder that takes it") << "open/list.pdf"
                                            << "";
}

// OK keeps the dialog open on a file that could not be printed to, and says why; the folder is
// looked at as it is then, without making anything in it.
void TestPrinterSetup::okRefusesAFileItsFolderCannotTake() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // QTemporaryDir shuts out everybody but the owner. Without read and search for others, an
    // ordinary user could not reach the entries below, and the rows would fail for the wrong
    // reason.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                              QFileDevice::ExeOther);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("open")));
    QFile::setPermissions(dir.filePath(QStringLiteral("open")),
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    QFile plain(dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    const QString path = dir.filePath(file);
    PrinterSetupDialog dialog(Printers, pdf(QString()));
    FakeDialogs dialogs;
    dialog.setDialogs(&dialogs);
    dialog.FileEdit->setText(path);
    {
        // Permission bits do not hold root back, so as root the read-only folder would seem to
        // take the file. The click therefore runs with an ordinary user's rights, and the test is
        // skipped if those cannot be had.
        const AsOrdinaryUser user;
        if (!user.permissionsCount())
            QSKIP("root could not give up its rights");
        dialog.Buttons->button(QDialogButtonBox::Ok)->click();
    }

    if (reason.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialogs.asked().isEmpty());
    } else {
        // The dialog is never shown here. A QDialog's result is Rejected until it is accepted, so
        // this value means that OK did not go through, not that Cancel was pressed.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The reason's own %1 is filled in first; then arg() puts path and reason in with a single
        // pass, so nothing inside the path is taken for a marker. For plain/list.pdf the message
        // ends in the folder's path followed by "/plain is not a folder.".
        QCOMPARE(dialogs.askedTexts(),
                 QStringList{QStringLiteral("The PDF file %1 cannot be written: %2.")
                                 .arg(path, QString(reason).replace("%1", dir.path()))});
        QCOMPARE(dialogs.asked()[0].icon, MessageIcon::Error);
    }
    // entryList() sorts by name, hence the alphabetical order. A "missing" folder or a trial file
    // would show that the check had changed the disk.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"locked", "open", "plain"}));
    QVERIFY(QDir(dir.filePath(QStringLiteral("open"))).isEmpty());
}

void TestPrinterSetup::aPrinterThatHasGoneStaysChosen() {
    const PrinterChoice gone{QStringLiteral("Gone"), QString(), QPageSize(QPageSize::A4)};
    // The list does not contain this printer, yet the dialog must show it and give it back.
    // Otherwise, opening the setup and pressing OK would quietly move the user to another printer.
    PrinterSetupDialog dialog(Printers, gone);
    QCOMPARE(dialog.PrinterBox->currentText(), QStringLiteral("Gone"));
    QCOMPARE(dialog.choice(), gone);
}

void TestPrinterSetup::okChangesThePrinterCancelKeepsIt() {
    QPrinter printer;
    applyPrinterChoice(pdf(QStringLiteral("/tmp/before.pdf"), QPageSize::A4), printer);
    // Reading the choice back from the printer is checked first, since the later comparisons all
    // depend on that round trip.
    const PrinterChoice before = printerChoiceOf(printer);
    QCOMPARE(before, pdf(QStringLiteral("/tmp/before.pdf"), QPageSize::A4));

    const auto change = [](PrinterSetupDialog& dialog) {
        dialog.FileEdit->setText(QStringLiteral("/tmp/after.pdf"));
        selectPaper(dialog.PaperBox, QPageSize::A5);
    };
    // The controls are changed before Cancel is pressed; with untouched controls an unchanged
    // printer would prove nothing.
    QVERIFY(!runPrinterSetup(printer, [&](PrinterSetupDialog& dialog) {
        change(dialog);
        dialog.Buttons->button(QDialogButtonBox::Cancel)->click();
    }));
    QCOMPARE(printerChoiceOf(printer), before);

    QVERIFY(runPrinterSetup(printer, [&](PrinterSetupDialog& dialog) {
        // The dialog has to open with what the printer holds now, which also shows that the
        // cancelled changes did not linger.
        QCOMPARE(dialog.choice(), before);
        change(dialog);
        // OK refuses a file that its folder cannot take, so this step needs a /tmp that can be
        // written to.
        dialog.Buttons->button(QDialogButtonBox::Ok)->click();
    }));
    QCOMPARE(printerChoiceOf(printer), pdf(QStringLiteral("/tmp/after.pdf"), QPageSize::A5));
    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);

    // A PDF file without a name stays a PDF output: Print then asks for the file.
    applyPrinterChoice(pdf(QString()), printer);
    // QPrinter goes back to its native format when it is given an empty file name, so the PDF
    // format has to be kept separately from the name.
    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    QVERIFY(printer.outputFileName().isEmpty());
}

// The test class is defined in a .cpp file, so the code that moc generates for it has to be
// included below, where the class is already known.
TORVIK_TEST_MAIN(TestPrinterSetup)
#include "test_printersetup.moc"
