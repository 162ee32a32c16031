#include "platform/BrokenPipe.h"

#include <QProcess>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace BrokenPipe {

void ignore() {
#ifdef Q_OS_UNIX
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool startDetached(QProcess& process) {
#ifdef Q_OS_UNIX
    // An ignored signal stays ignored across exec: the default is put back around the start.
    struct sigaction ignored {};
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &standard, &ignored);
    const bool started = process.startDetached();
    sigaction(SIGPIPE, &ignored, nullptr);
    return started;
#else
    return process.startDetached();
#endif
}

} // namespace BrokenPipe
