#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// What each signal did before this object took it over, for the destructor to put back; a
// signal left alone keeps no entry.
struct Taken {
    int signal;
    bool taken = false;
    struct sigaction before {};
};
Taken taken[] = {{SIGTERM}, {SIGINT}, {SIGHUP}, {SIGUSR1}};

extern "C" void onTerminationSignal(int sig) {
    const char byte = char(sig);
    // Only async-signal-safe work here: the event loop picks the byte up.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
}

// A hang-up or an interrupt that was ignored when the program started was ignored on purpose
// (`nohup`, a job started in the background by a shell), so it stays ignored. The session's end
// (SIGTERM) is taken unless the program asks to keep every ignored signal ignored, as one that a
// service manager starts does.
bool keepsIgnored(int sig, const struct sigaction& before, bool keepEveryIgnored) {
    if (before.sa_handler != SIG_IGN)
        return false;
    return keepEveryIgnored || sig == SIGHUP || sig == SIGINT;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : TerminationSignals(Choice(), parent) {}

TerminationSignals::TerminationSignals(Choice choice, QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (Taken& t : taken) {
        if (t.signal == SIGUSR1 && !choice.statusSignal)
            continue;
        t.taken = sigaction(t.signal, nullptr, &t.before) == 0 &&
                  !keepsIgnored(t.signal, t.before, choice.keepIgnored) &&
                  sigaction(t.signal, &action, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals() {
    for (Taken& t : taken) {
        if (t.taken)
            sigaction(t.signal, &t.before, nullptr);
        t.taken = false;
    }
    delete notifier_;
    for (int& fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::readSignal() {
    char byte = 0;
    if (::read(signalPipe[1], &byte, 1) != 1)
        return;
    if (byte == char(SIGUSR1))
        emit statusRequested();
    else
        emit terminationRequested();
}

#else

#include <QMetaObject>

#include <atomic>
#include <csignal>
#include <windows.h>

// Windows has no SIGHUP and no signals between programs: the console tells of Ctrl+C, Ctrl+Break,
// its window closing and the session ending through a handler on a thread of its own, and the C
// run-time raises SIGINT and SIGTERM only within the program. Both are passed on to the GUI
// thread.
namespace {

std::atomic<TerminationSignals*> instance{nullptr};
std::atomic<bool> statusOnBreak{false};
// Set when the object is gone: the program has closed as it should.
HANDLE closedEvent = nullptr;
void (*previousInt)(int) = SIG_DFL;
void (*previousTerm)(int) = SIG_DFL;

// Queued to the object's thread, and dropped if it is gone by then.
void request(void (TerminationSignals::*signal)()) {
    if (TerminationSignals* target = instance.load())
        QMetaObject::invokeMethod(
            target, [target, signal] { emit(target->*signal)(); }, Qt::QueuedConnection);
}

extern "C" void onTerminationSignal(int sig) {
    // The run-time puts the default back before calling: taken again for the next one.
    std::signal(sig, onTerminationSignal);
    request(&TerminationSignals::terminationRequested);
}

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_BREAK_EVENT:
        if (statusOnBreak) {
            request(&TerminationSignals::statusRequested);
            return TRUE;
        }
        [[fallthrough]];
    case CTRL_C_EVENT:
        request(&TerminationSignals::terminationRequested);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Windows ends the program as soon as this returns (and a few seconds after the event
        // at the latest), so the handler waits for the program to have closed.
        request(&TerminationSignals::terminationRequested);
        if (closedEvent)
            WaitForSingleObject(closedEvent, 10000);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : TerminationSignals(Choice(), parent) {}

TerminationSignals::TerminationSignals(Choice choice, QObject* parent) : QObject(parent) {
    statusOnBreak = choice.statusSignal;
    if (!closedEvent)
        closedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    else
        ResetEvent(closedEvent);
    instance = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    previousInt = std::signal(SIGINT, onTerminationSignal);
    previousTerm = std::signal(SIGTERM, onTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
    std::signal(SIGINT, previousInt == SIG_ERR ? SIG_DFL : previousInt);
    std::signal(SIGTERM, previousTerm == SIG_ERR ? SIG_DFL : previousTerm);
    instance = nullptr;
    if (closedEvent)
        SetEvent(closedEvent);
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

void TerminationSignals::readSignal() {}

#endif

// The meta-object in this object file, not in the one the library's other classes share: a
// program that takes only this class of the layer links nothing else of it.
#include "moc_TerminationSignals.cpp"
