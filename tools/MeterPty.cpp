#include "tools/MeterPty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString systemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

// Raw: no echo, no translation of the carriage return, bytes handed over one by one. The speed
// only shows in the settings; a pty does not pace anything.
bool makeRaw(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, B1200);
    ::cfsetospeed(&settings, B1200);
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

} // namespace

bool MeterPty::open(QString* error) {
    close();
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        *error = systemError("cannot open a pseudo-terminal");
        return false;
    }
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = systemError("cannot unlock the pseudo-terminal");
        close();
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0) {
        *error = systemError("cannot name the pseudo-terminal");
        close();
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        *error = systemError("cannot open the pseudo-terminal's device");
        close();
        return false;
    }
    const int flags = ::fcntl(m_master, F_GETFL);
    if (!makeRaw(m_master) || !makeRaw(m_slave) || flags < 0 ||
        ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0 ||
        ::fcntl(m_master, F_SETFD, FD_CLOEXEC) != 0) {
        *error = systemError("cannot set up the pseudo-terminal");
        close();
        return false;
    }
    return true;
}

void MeterPty::close() {
    // The slave first: closing the master is what the reader sees as the hang-up.
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = -1;
    m_master = -1;
}

bool MeterPty::hasUnreadInput() const {
    if (m_slave < 0)
        return false;
    // Unlike FIONREAD, polling the slave first lets the kernel finish moving the bytes just
    // written to the master into the slave's queue, so a byte in transit counts as unread.
    pollfd slave{m_slave, POLLIN, 0};
    return ::poll(&slave, 1, 0) > 0 && (slave.revents & POLLIN) != 0;
}
