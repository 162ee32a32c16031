#include "platform/qt/Application.h"

#include "platform/Dialogs.h"
#include "platform/Exception.h"

#include <cstdio>

namespace {

void show(Dialogs* errorBox, const QString& text) {
    if (errorBox) {
        errorBox->message(text, MessageIcon::Error, MessageButtons::Ok);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
}

} // namespace

bool runGuarded(Dialogs* errorBox, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const Exception& e) {
        show(errorBox, e.message());
    } catch (const std::exception& e) {
        show(errorBox, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        show(errorBox, QStringLiteral("Unknown error."));
    }
    return false;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    if (!runGuarded(errorBox_, [&] { result = QApplication::notify(receiver, event); }))
        return false;
    return result;
}
