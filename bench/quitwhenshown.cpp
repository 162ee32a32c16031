// Ends a Qt program once its first window has been painted: loaded into the program as a generic
// plugin (QT_PLUGIN_PATH names the folder above its "generic" folder,
// QT_QPA_GENERIC_PLUGINS=torvikquit), so that bench_startup times TORVIK as it ships, and the
// minimal program beside it the same way.

#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QWidget>

namespace {

class QuitWhenShown : public QObject {
public:
    QuitWhenShown() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            QCoreApplication::instance()->removeEventFilter(this);
            // Queued: the paint ends and its pixels are flushed first.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

class QuitWhenShownPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "quitwhenshown.json")

public:
    QObject* create(const QString& key, const QString&) override {
        return key == QLatin1String("torvikquit") ? new QuitWhenShown : nullptr;
    }
};

#include "quitwhenshown.moc"
