/*
 * Queues one error box on the owner's event loop and drops further reports until the message call
 * has returned.
 */
#include "ui/StoreErrorBox.h"

#include "platform/Dialogs.h"

#include <QMetaObject>
#include <QObject>

void StoreErrorBox::report() {
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        owner_,
        [this] {
            dialogs_.message(Text, MessageIcon::Error, MessageButtons::Ok);
            pending_ = false;
        },
        Qt::QueuedConnection);
}
