// A user at the real TORVIK for the tests that run the program itself. Qt loads it into the
// program as a generic plugin (QT_PLUGIN_PATH names the folder above its "generic" folder,
// QT_QPA_GENERIC_PLUGINS=torvikdriver:FILE): it chooses File > Name, names FILE in the program's
// own file dialog and chooses File > Start, then leaves the program alone. The program itself is
// the one that ships; nothing in it knows of this.

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

QAction* menuItem(const QString& text) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(window);
        if (!main || !main->isVisible())
            continue;
        for (QAction* menu : main->menuBar()->actions()) {
            if (!menu->menu())
                continue;
            for (QAction* item : menu->menu()->actions()) {
                if (item->text() == text)
                    return item;
            }
        }
    }
    return nullptr;
}

QPushButton* acceptButton(QFileDialog& dialog) {
    for (auto* box : dialog.findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                return qobject_cast<QPushButton*>(button);
        }
    }
    return nullptr;
}

void report(const char* what, const QString& file) {
    std::fprintf(stderr, "torvikdriver: %s %s\n", what, qPrintable(file));
    std::fflush(stderr);
}

} // namespace

class MenuDriver : public QObject {
public:
    explicit MenuDriver(QString file) : file_(std::move(file)) {
        // Polled, since the menu and the dialog come when the program is ready for them. The
        // clicks are posted: the dialog runs its own event loop, in which this timer goes on.
        connect(&timer_, &QTimer::timeout, this, &MenuDriver::poll);
        timer_.start(20);
    }

private:
    enum class Step { Name, FileDialog, Start };

    void poll() {
        switch (step_) {
        case Step::Name:
            if (QAction* name = menuItem(QStringLiteral("&Name")); name && name->isEnabled()) {
                step_ = Step::FileDialog;
                QMetaObject::invokeMethod(name, &QAction::trigger, Qt::QueuedConnection);
            }
            break;
        case Step::FileDialog:
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // Typed into the name field as a user types a whole path there; selectFile()
                // leaves a field that has the focus alone.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QPushButton* save = acceptButton(*dialog);
                if (!name || !save) {
                    timer_.stop();
                    report("found no name field or Save button for", file_);
                    break;
                }
                name->setText(file_);
                save->click();
                if (!dialog->isVisible()) {
                    step_ = Step::Start;
                    report("named", file_);
                }
            }
            break;
        case Step::Start:
            if (QAction* start = menuItem(QStringLiteral("&Start")); start && start->isEnabled()) {
                timer_.stop();
                start->trigger();
                report(start->isChecked() ? "recording to" : "could not start recording to", file_);
            }
            break;
        }
    }

    QString file_;
    QTimer timer_;
    Step step_ = Step::Name;
};

class MenuDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "menudriver.json")

public:
    QObject* create(const QString& key, const QString& fileName) override {
        if (key.compare(QLatin1String("torvikdriver"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new MenuDriver(fileName);
    }
};

#include "menudriver.moc"
