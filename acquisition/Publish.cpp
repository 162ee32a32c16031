/*
 * Builds the dialog for the message broker settings and lets the user try them out before
 * accepting. showSettings fills the fields and settings reads them back, so the dialog itself
 * saves nothing. A test creates its own publisher through the factory and ends in endTest, whether
 * by a state change, a failed start, the timeout or the closing of the dialog. A held tester_
 * means that a test is running. setServices has to come first: without it the file choosers and
 * the Test button do nothing.
 */
#include "acquisition/Publish.h"

#include "platform/Dialogs.h"
#include "ui/Placement.h"
#include "ui/UiStyle.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The label sits 4 pixels below the top of its row to line up with the text of the 25 pixel high
// field: for y = 16 it spans 20 to 38, the field 16 to 41.
QLabel* fieldLabel(QWidget* parent, const QString& text, int y) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(16, y + 4, 104, 18);
    return label;
}

} // namespace

TPublishWindow::TPublishWindow(QWidget* parent) : QDialog(parent) {
    ui::setUpFixedDialog(*this, QStringLiteral("Publish"), QSize(440, 282));
    setFont(ui::arialPixels(13));

    BrokerLabel = fieldLabel(this, QStringLiteral("Broker:"), 16);
    BrokerEdit = new QLineEdit(this);
    BrokerEdit->setGeometry(124, 16, 300, 25);
    BrokerEdit->setPlaceholderText(QStringLiteral("mqtt://host:1883 - empty: off"));

    TopicLabel = fieldLabel(this, QStringLiteral("Topic prefix:"), 50);
    TopicEdit = new QLineEdit(this);
    TopicEdit->setGeometry(124, 50, 300, 25);

    QosLabel = fieldLabel(this, QStringLiteral("QoS:"), 84);
    QosBox = new QComboBox(this);
    // The order matters: the index of an entry is used directly as the QoS value.
    QosBox->addItems({QStringLiteral("0 - at most once"), QStringLiteral("1 - at least once")});
    QosBox->setGeometry(124, 84, 160, 25);

    CaFileLabel = fieldLabel(this, QStringLiteral("TLS CA file:"), 118);
    CaFileEdit = new QLineEdit(this);
    CaFileEdit->setGeometry(124, 118, 264, 25);
    CaFileEdit->setPlaceholderText(QStringLiteral("mqtts:// only - empty: the system's"));
    CaFileBtn = new QPushButton(QStringLiteral("..."), this);
    CaFileBtn->setGeometry(394, 118, 30, 25);

    CredentialsLabel = fieldLabel(this, QStringLiteral("Credentials file:"), 152);
    CredentialsEdit = new QLineEdit(this);
    CredentialsEdit->setGeometry(124, 152, 264, 25);
    CredentialsEdit->setPlaceholderText(QStringLiteral("user and password - empty: none"));
    CredentialsBtn = new QPushButton(QStringLiteral("..."), this);
    CredentialsBtn->setGeometry(394, 152, 30, 25);

    TestBtn = new QPushButton(QStringLiteral("&Test"), this);
    TestBtn->setGeometry(16, 190, 89, 26);
    TestResult = new QLabel(this);
    TestResult->setGeometry(116, 186, 308, 40);
    TestResult->setWordWrap(true);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setGeometry(124, 240, 89, 26);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setGeometry(228, 240, 89, 26);

    // Bounds a test whose broker neither accepts nor refuses. The message gives the same limit in
    // seconds, 10000 ms becoming 10 s.
    testTimer_.setSingleShot(true);
    testTimer_.setInterval(TestPatienceMs);
    testTimer_.callOnTimeout(this, [this] {
        endTest(
            QStringLiteral("No answer from the broker within %1 s.").arg(TestPatienceMs / 1000));
    });

    connect(CaFileBtn, &QPushButton::clicked, this, &TPublishWindow::CaFileBtnClick);
    connect(CredentialsBtn, &QPushButton::clicked, this, &TPublishWindow::CredentialsBtnClick);
    connect(TestBtn, &QPushButton::clicked, this, &TPublishWindow::TestBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // A test still running ends with the dialog.
    connect(this, &QDialog::finished, this, [this] {
        // The empty text leaves the result label alone. The finished signal comes for both OK and
        // Cancel, so neither leaves a test running.
        if (tester_)
            endTest(QString());
    });
}

// The dialogs object is only pointed to, not owned, so it has to outlive its use here.
void TPublishWindow::setServices(Dialogs* dialogs, PublisherFactory factory) {
    dialogs_ = dialogs;
    factory_ = std::move(factory);
}

// The default topic appears only as a placeholder, so an untouched empty field still reads back as
// empty and goes on following the default. Any QoS other than 0 selects the entry for 1. The
// result of an earlier test is cleared, as it may not fit these settings.
void TPublishWindow::showSettings(const PublisherSettings& settings, const QString& defaultTopic) {
    defaultTopic_ = defaultTopic;
    BrokerEdit->setText(settings.brokerUrl);
    TopicEdit->setText(settings.topicPrefix);
    TopicEdit->setPlaceholderText(defaultTopic);
    QosBox->setCurrentIndex(settings.qos == 0 ? 0 : 1);
    CaFileEdit->setText(settings.caFile);
    CredentialsEdit->setText(settings.credentialsFile);
    TestResult->clear();
}

// Blanks around the entries are cut off, so a field holding only spaces counts as empty. An empty
// topic is returned as it is; whoever uses the settings puts in the default.
PublisherSettings TPublishWindow::settings() const {
    PublisherSettings s;
    s.brokerUrl = BrokerEdit->text().trimmed();
    s.topicPrefix = TopicEdit->text().trimmed();
    s.qos = QosBox->currentIndex();
    s.caFile = CaFileEdit->text().trimmed();
    s.credentialsFile = CredentialsEdit->text().trimmed();
    return s;
}

// Starts in the folder of the file already entered, /etc/ssl for /etc/ssl/ca.pem. An empty result
// means that nothing was chosen, and the callers then keep the old entry.
QString TPublishWindow::chooseFile(const QString& title, const QString& current) {
    if (!dialogs_)
        return {};
    FileDialogOptions options;
    options.title = title;
    options.filter = QStringLiteral("All Files (*.*)|*.*");
    options.directory = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    options.confirmOverwrite = false;
    return dialogs_->openFileName(options);
}

void TPublishWindow::CaFileBtnClick() {
    const QString path = chooseFile(QStringLiteral("TLS CA file"), CaFileEdit->text());
    if (!path.isEmpty())
        CaFileEdit->setText(path);
}

void TPublishWindow::CredentialsBtnClick() {
    const QString path = chooseFile(QStringLiteral("Credentials file"), CredentialsEdit->text());
    if (!path.isEmpty())
        CredentialsEdit->setText(path);
}

void TPublishWindow::TestBtnClick() {
    // One test at a time: a second publisher would replace the one still being waited for.
    if (tester_ || !factory_)
        return;
    // The test works on a copy of the fields, so the changes below do not reach the dialog or what
    // it returns.
    PublisherSettings s = settings();
    if (s.brokerUrl.isEmpty()) {
        TestResult->setText(QStringLiteral("No broker given: publishing is off."));
        return;
    }
    if (s.topicPrefix.isEmpty())
        s.topicPrefix = defaultTopic_;
    s.announceStatus = false;
    s.clientId.clear(); // a client of the same name would push the running one off the broker
    tester_ = factory_();
    connect(tester_.get(), &MessagePublisher::stateChanged, this,
            &TPublishWindow::testStateChanged);
    // A publisher that cannot even start ends the test here, before the button is disabled and the
    // timer set going.
    if (!tester_->start(s)) {
        endTest(tester_->errorText());
        return;
    }
    TestBtn->setEnabled(false);
    TestResult->setText(QStringLiteral("Connecting ..."));
    testTimer_.start();
}

// Waiting counts as a failure, since the user wants an answer now and not after further attempts.
// The last three states decide nothing, and the test runs on until another state or the timeout.
// The error text is fetched before endTest gives the publisher up.
void TPublishWindow::testStateChanged(MessagePublisher::State state) {
    switch (state) {
    case MessagePublisher::State::Connected:
        endTest(QStringLiteral("Connected: the broker takes the readings."));
        break;
    case MessagePublisher::State::Refused:
        endTest(QStringLiteral("Refused: %1").arg(tester_->errorText()));
        break;
    case MessagePublisher::State::Waiting:
        endTest(QStringLiteral("Cannot reach the broker: %1").arg(tester_->errorText()));
        break;
    case MessagePublisher::State::Stopped:
    case MessagePublisher::State::Connecting:
    case MessagePublisher::State::Stopping:
        break;
    }
}

// Can be called with no test running; it then only stops the timer, sets the text and enables the
// button.
void TPublishWindow::endTest(const QString& result) {
    testTimer_.stop();
    if (!result.isEmpty())
        TestResult->setText(result);
    TestBtn->setEnabled(true);
    if (!tester_)
        return;
    // Disconnected before stopping, so that the state changes of the stop do not come back into
    // testStateChanged and overwrite the result.
    tester_->disconnect(this);
    tester_->stop(0);
    // Called from the publisher's own signal: it goes once that has returned, or with the dialog.
    MessagePublisher* done = tester_.release();
    // Releasing has already emptied tester_, so a new test may begin while the old publisher still
    // awaits deletion. The parent makes sure it is deleted even if the event loop does not get to
    // it.
    done->setParent(this);
    done->deleteLater();
}
