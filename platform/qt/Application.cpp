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

// Every event passes here, paint events of each widget too: the work is called directly,
// without wrapping it in a std::function first.
template <typename Work> bool guarded(Dialogs* errorBox, Work&& work) {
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

} // namespace

bool runGuarded(Dialogs* errorBox, const std::function<void()>& work) {
    return guarded(errorBox, work);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt draws glyphs larger than 64 pixels as paths, filled anew on every paint; the digital
    // display's value is 67 pixels high (more on a high-density screen) and is drawn at every
    // reading that changes it. Up to this size glyphs are kept as images once drawn.
    if (!qEnvironmentVariableIsSet("QT_MAX_CACHED_GLYPH_SIZE"))
        qputenv("QT_MAX_CACHED_GLYPH_SIZE", "256");
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    if (!guarded(errorBox_, [&] { result = QApplication::notify(receiver, event); }))
        return false;
    return result;
}
