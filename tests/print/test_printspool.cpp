#include "print/PrintSpool.h"

#include "fakes/FakePrintQueues.h"
#include "platform/Exception.h"
#include "platform/qt/QtDialogs.h"
#include "print/Print.h"
#include "support/AsOrdinaryUser.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <cups/cups.h>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(PrintQueueStatus)

namespace {

// The service with Printer Setup's choice given outright: a printer the test machine need not
// have.
class ServiceFor : public QtPrintService {
public:
    ServiceFor(QPrinter& printer, PrintQueues& queues, PrinterChoice choice)
        : QtPrintService(printer, nullptr, &queues), choice_(std::move(choice)) {}

protected:
    PrinterChoice chosenPrinter() const override { return choice_; }

private:
    PrinterChoice choice_;
};

PrinterChoice queue(const QString& name) {
    return {name, QString(), QPageSize(QPageSize::A4)};
}

PrinterChoice pdfFile(const QString& path) {
    return {QString(), path, QPageSize(QPageSize::A4)};
}

// A printout of two pages; `drawn` counts the pages it got to draw.
PrintJob twoPages(PrintService& service, int& drawn) {
    return {0, QStringLiteral("TORVIK - List"), [&service] { service.abort(); },
            [&service, &drawn] {
                service.setOrientation(PrintService::Orientation::Portrait);
                service.setTitle(QStringLiteral("TORVIK - List"));
                service.beginDoc();
                for (int page = 1; page <= 2; ++page) {
                    service.canvas().rectangle(100, 100, 500, 500);
                    ++drawn;
                    if (page < 2)
                        service.newPage();
                }
                service.endDoc();
            }};
}

QString failureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const Exception& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestPrintSpool : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aQueueThatCannotTakeTheJobIsNamedBeforeAPage_data();
    void aQueueThatCannotTakeTheJobIsNamedBeforeAPage();
    void aReadyQueueGetsTheWholeJob();
    void aRefusedHandOverNamesWhy_data();
    void aRefusedHandOverNamesWhy();
    void theSystemsServiceNotRunning();
    void aPdfFileItsFolderRefusesIsNamedBeforeAPage();
    void aLinkAtThePdfsNameIsReplacedNotWrittenThrough();
    void aBoxDuringAJobDoesNotHoldIt_data();
    void aBoxDuringAJobDoesNotHoldIt();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QPrinter> printer_;
    FakePrintQueues queues_;
};

void TestPrintSpool::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    queues_ = FakePrintQueues();
}

void TestPrintSpool::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w))
            w->close();
    printer_.reset();
    dir_.reset();
}

void TestPrintSpool::aQueueThatCannotTakeTheJobIsNamedBeforeAPage_data() {
    using State = PrintQueueStatus::State;
    QTest::addColumn<PrintQueueStatus>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("service stopped")
        << PrintQueueStatus{State::ServiceDown, {}}
        << "The printer PDF cannot take the job: the print service is not running.";
    QTest::newRow("queue removed")
        << PrintQueueStatus{State::Missing, {}}
        << "The printer PDF is not available: the print service has no printer of that name.";
    QTest::newRow("queue rejecting, with the operator's reason")
        << PrintQueueStatus{State::Rejecting, "out of paper"}
        << "The printer PDF does not accept jobs: out of paper";
    QTest::newRow("queue rejecting")
        << PrintQueueStatus{State::Rejecting, {}} << "The printer PDF does not accept jobs.";
    QTest::newRow("service error") << PrintQueueStatus{State::Failed, "Forbidden"}
                                   << "The printer PDF cannot take the job: Forbidden";
}

// The queue is asked as the document begins: no page is drawn for a job that could not go out,
// nothing is handed over, and the dialog goes.
void TestPrintSpool::aQueueThatCannotTakeTheJobIsNamedBeforeAPage() {
    QFETCH(PrintQueueStatus, status);
    QFETCH(QString, message);
    queues_.answer = status;
    ServiceFor service(*printer_, queues_, queue(QStringLiteral("PDF")));
    TPrintWindow dialog;
    int drawn = 0;

    QCOMPARE(failureOf([&] { runPrintJob(service, dialog, twoPages(service, drawn)); }), message);
    QCOMPARE(drawn, 0);
    QCOMPARE(queues_.calls, QStringList{"status PDF"});
    QVERIFY(!service.printing());
    QVERIFY(!dialog.isVisible());

    // Once the queue takes jobs again, the next Print goes out.
    queues_.answer = {};
    runPrintJob(service, dialog, twoPages(service, drawn));
    QCOMPARE(queues_.jobs.size(), 1);
}

void TestPrintSpool::aReadyQueueGetsTheWholeJob() {
    ServiceFor service(*printer_, queues_, queue(QStringLiteral("Office")));
    TPrintWindow dialog;
    int drawn = 0;
    runPrintJob(service, dialog, twoPages(service, drawn));

    QCOMPARE(queues_.calls, (QStringList{"status Office", "submit Office"}));
    QCOMPARE(queues_.jobs.size(), 1);
    QCOMPARE(queues_.jobs[0].title, QStringLiteral("TORVIK - List"));
    QVERIFY(queues_.jobs[0].pdf.startsWith("%PDF"));
    QVERIFY(queues_.jobs[0].pdf.trimmed().endsWith("%%EOF"));
    QCOMPARE(drawn, 2);
}

void TestPrintSpool::aRefusedHandOverNamesWhy_data() {
    using State = PrintQueueStatus::State;
    QTest::addColumn<PrintQueueStatus>("stateThen");
    QTest::addColumn<QString>("message");
    QTest::newRow("service stopped during the job")
        << PrintQueueStatus{State::ServiceDown, {}}
        << "The printer PDF cannot take the job: the print service is not running.";
    QTest::newRow("queue removed during the job")
        << PrintQueueStatus{State::Missing, {}}
        << "The printer PDF is not available: the print service has no printer of that name.";
    QTest::newRow("the queue is fine: the service's words")
        << PrintQueueStatus{} << "The printer PDF did not take the job: No such file or directory";
}

// The service went away while the pages were drawn: its own words on the refused job ("No such
// file or directory") give way to the state it is in.
void TestPrintSpool::aRefusedHandOverNamesWhy() {
    QFETCH(PrintQueueStatus, stateThen);
    QFETCH(QString, message);
    queues_.submitError = QStringLiteral("No such file or directory");
    queues_.afterRefusal = stateThen;
    ServiceFor service(*printer_, queues_, queue(QStringLiteral("PDF")));
    TPrintWindow dialog;
    int drawn = 0;

    QCOMPARE(failureOf([&] { runPrintJob(service, dialog, twoPages(service, drawn)); }), message);
    QCOMPARE(queues_.calls, (QStringList{"status PDF", "submit PDF", "status PDF"}));
    QVERIFY(!service.printing());
}

// The system's print service, asked where none listens.
void TestPrintSpool::theSystemsServiceNotRunning() {
    const QByteArray socket = QFile::encodeName(dir_->filePath(QStringLiteral("cups.sock")));
    cupsSetServer(socket.constData());
    CupsPrintQueues queues;
    const PrintQueueStatus status = queues.status(QStringLiteral("PDF"));
    QCOMPARE(int(status.state), int(PrintQueueStatus::State::ServiceDown));

    ServiceFor service(*printer_, queues, queue(QStringLiteral("PDF")));
    QCOMPARE(failureOf([&] { service.beginDoc(); }),
             QStringLiteral("The printer PDF cannot take the job: the print service is not "
                            "running."));
    cupsSetServer(nullptr);
}

// The folder was fine when Printer Setup took the file; now it refuses: the message names the
// file and why, before a page is drawn.
void TestPrintSpool::aPdfFileItsFolderRefusesIsNamedBeforeAPage() {
    QFile::setPermissions(dir_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    const QString path = dir_->filePath(QStringLiteral("list.pdf"));
    ServiceFor service(*printer_, queues_, pdfFile(path));
    TPrintWindow dialog;
    int drawn = 0;
    QString failure;
    {
        const AsOrdinaryUser user;
        if (!user.permissionsCount())
            QSKIP("root could not give up its rights");
        failure = failureOf([&] { runPrintJob(service, dialog, twoPages(service, drawn)); });
    }
    QCOMPARE(failure, QStringLiteral("The PDF file %1 cannot be written: the folder %2 cannot be "
                                     "written to.")
                          .arg(path, dir_->path()));
    QCOMPARE(drawn, 0);
    QVERIFY(!service.printing());
    QVERIFY(QDir(dir_->path()).isEmpty());
}

void TestPrintSpool::aLinkAtThePdfsNameIsReplacedNotWrittenThrough() {
    const QString target = dir_->filePath(QStringLiteral("someone-elses"));
    QFile other(target);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("keep me");
    other.close();
    const QString path = dir_->filePath(QStringLiteral("list.pdf"));
    QVERIFY(QFile::link(target, path));
    ServiceFor service(*printer_, queues_, pdfFile(path));
    TPrintWindow dialog;
    int drawn = 0;

    runPrintJob(service, dialog, twoPages(service, drawn));

    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("keep me"));
    const QFileInfo made(path);
    QVERIFY(!made.isSymLink());
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().startsWith("%PDF"));
    // Readable by others as a file made by the user is, not kept to its owner like a spool.
    QVERIFY(made.permission(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"list.pdf", "someone-elses"}));
}

void TestPrintSpool::aBoxDuringAJobDoesNotHoldIt_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("held");
    QTest::newRow("a box that only informs") << int(MessageButtons::Ok) << false;
    QTest::newRow("a question still waits for its answer") << int(MessageButtons::YesNo) << true;
}

// A box asked while the job handles events between its pages, as the second Print's "A print job
// is already running." is, with the real boxes: one that only informs is shown and the job goes
// on to its end under it. A box that held the job would run a loop of its own until answered;
// a call queued before it notices that and answers it.
void TestPrintSpool::aBoxDuringAJobDoesNotHoldIt() {
    QFETCH(int, buttons);
    const QString text = QStringLiteral("A print job is already running.");
    const QString path = dir_->filePath(QStringLiteral("list.pdf"));
    ServiceFor service(*printer_, queues_, pdfFile(path));
    QtDialogs dialogs;
    TPrintWindow dialog;
    int drawn = 0;
    bool asked = false;
    bool returned = false;
    bool held = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            QTimer::singleShot(0, &context, [&] {
                if (returned)
                    return;
                held = true;
                if (QWidget* box = QApplication::activeModalWidget())
                    box->close();
            });
            asked = true;
            dialogs.message(text, MessageIcon::Error, MessageButtons(buttons));
            returned = true;
        },
        Qt::QueuedConnection);

    runPrintJob(service, dialog, twoPages(service, drawn));

    QVERIFY(asked);
    QTEST(held, "held");
    QCOMPARE(drawn, 2);
    QVERIFY(QFile::exists(path));
    if (!held) {
        QMessageBox* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                shown = box;
        QVERIFY(shown);
        QCOMPARE(shown->text(), text);
        QCOMPARE(shown->icon(), QMessageBox::Critical);
    }
}

TORVIK_TEST_MAIN(TestPrintSpool)
#include "test_printspool.moc"
