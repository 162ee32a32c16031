#include "acquisition/Main.h"

#include "acquisition/Publish.h"
#include "acquisition/PublishSettings.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/SerialDevice.h"

#include <QLabel>
#include <QStatusBar>

void TMainWindow::setPublishing(TPublishWindow* dialog, PublisherFactory factory) {
    publishWindow_ = dialog;
    if (publishWindow_)
        publishWindow_->setServices(&platform_.dialogs, factory);
    publishing_.setFactory(std::move(factory));
    applyPublishSettings(readPublishSettings(IniFile(IniPath, files_.defaultsIniPath)));
}

QString TMainWindow::defaultPublishTopic() const {
    // As torvik-record names the port: the device's own name where COMn stands for one.
    return defaultTopicPrefix(PortNumber > 0 ? platform_.serial.devicePathFor(PortNumber)
                                             : QString(),
                              qMax(PortNumber, 0));
}

void TMainWindow::applyPublishSettings(const PublisherSettings& given) {
    PublisherSettings settings = given;
    if (settings.topicPrefix.isEmpty())
        settings.topicPrefix = defaultPublishTopic();
    publishing_.apply(settings);
    // The status bar only while publishing is set: without it the window is as it always was.
    const bool set = !settings.brokerUrl.isEmpty();
    if (set && !publishPanel_) {
        publishPanel_ = publishing_.panel(statusBar());
        publishPanel_->installEventFilter(this); // its tooltip
        statusBar()->setSizeGripEnabled(false);
        statusBar()->addPermanentWidget(publishPanel_);
    }
    if (publishPanel_)
        statusBar()->setVisible(set);
}

void TMainWindow::Publish_MClick() {
    if (!publishWindow_)
        return;
    const IniFile ini(IniPath, files_.defaultsIniPath);
    publishWindow_->showSettings(readPublishSettings(ini), defaultPublishTopic());
    if (platform_.dialogs.exec(*publishWindow_) != QDialog::Accepted)
        return;
    const PublisherSettings chosen = publishWindow_->settings();
    try {
        files_.makeFolderFor(IniPath);
        IniFile settings(IniPath);
        writePublishSettings(settings, chosen);
    } catch (const Exception& e) {
        // Published as chosen all the same; only the next start will not know it.
        platform_.dialogs.message(e.message(), MessageIcon::Error, MessageButtons::Ok);
    }
    applyPublishSettings(chosen);
}
