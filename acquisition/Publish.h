#pragma once

#include "acquisition/Publishing.h"
#include "platform/MessagePublisher.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class Dialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Setup > Publish: where the readings go besides the window, a message broker of the lab's.
class TPublishWindow : public QDialog {
    Q_OBJECT

public:
    explicit TPublishWindow(QWidget* parent = nullptr);

    // The file choosers' boxes, and the publisher the Test button connects with.
    void setServices(Dialogs* dialogs, PublisherFactory factory);

    void showSettings(const PublisherSettings& settings, const QString& defaultTopic);
    // What the fields say; an empty topic is the default one.
    PublisherSettings settings() const;

    QLabel* BrokerLabel;
    QLineEdit* BrokerEdit;
    QLabel* TopicLabel;
    QLineEdit* TopicEdit;
    QLabel* QosLabel;
    QComboBox* QosBox;
    QLabel* CaFileLabel;
    QLineEdit* CaFileEdit;
    QPushButton* CaFileBtn;
    QLabel* CredentialsLabel;
    QLineEdit* CredentialsEdit;
    QPushButton* CredentialsBtn;
    QPushButton* TestBtn;
    QLabel* TestResult; // what the last test met
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void CaFileBtnClick();
    void CredentialsBtnClick();
    // Connects with the fields' settings and says how it went, without holding the dialog up.
    void TestBtnClick();

    static constexpr int TestPatienceMs = 10000;

private:
    void testStateChanged(MessagePublisher::State state);
    void endTest(const QString& result);
    QString chooseFile(const QString& title, const QString& current);

    Dialogs* dialogs_ = nullptr;
    PublisherFactory factory_;
    std::unique_ptr<MessagePublisher> tester_;
    QTimer testTimer_;
    QString defaultTopic_;
};
