/*
 * Runs the simulator as a separate process and talks to it over its pseudo-terminal.
 * SimulatorProcess starts it and reports the device path; SlaveLine opens that path, sends "M" as
 * a request and collects reply bytes in a buffer until a carriage return, a deadline or a hang-up.
 * The cases cover pacing, the end of the process, reopening the device, the symbolic link and
 * refused starts. Files and links they need live in one temporary directory that all cases share.
 */
#include "support/TestMain.h"
#include "tools/LinePacer.h"
#include "tools/ReplyGenerator.h"
#include "tools/SimulatorProcess.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The program's end of the line, opened with plain POSIX calls as a serial port would be.
class SlaveLine {
public:
    // The result of open() is dropped here; a failure shows in isOpen() or in the first send().
    explicit SlaveLine(const QString& path) { open(path); }
    ~SlaveLine() { close(); }

    bool open(const QString& path) {
        close();
        // O_NOCTTY keeps the device from becoming the test's controlling terminal, and O_NONBLOCK
        // makes a read without data return EAGAIN instead of hanging past the deadline.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // Raw mode matters: a terminal's usual settings could echo replies back to the simulator
        // as input, turn the carriage return that readLine waits for into a newline, and hold
        // bytes back until a line is complete.
        termios settings{};
        if (m_fd < 0 || ::tcgetattr(m_fd, &settings) != 0)
            return false;
        ::cfmakeraw(&settings);
        return ::tcsetattr(m_fd, TCSANOW, &settings) == 0;
    }
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        // With -1 stored, a second close does nothing, so open(), the destructor and a test may
        // each call it. Unread bytes go too, so nothing from the old connection shows up after
        // reopening.
        m_fd = -1;
        m_pending.clear();
    }
    bool isOpen() const { return m_fd >= 0; }

    bool send(const QByteArray& bytes) {
        return ::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    }

    // Up to and including the next carriage return; what came so far if none came in time.
    QByteArray readLine(std::chrono::milliseconds timeout = 3s) {
        // One deadline covers all the reads of a line, so bytes that trickle in do not extend the
        // timeout.
        const QDeadlineTimer deadline(timeout);
        while (!m_pending.contains('\r') && readSome(deadline)) {
        }
        const qsizetype end = m_pending.indexOf('\r');
        // Bytes after the carriage return stay for the next call. With "AC 230.5 V\rDC 1" pending,
        // 11 bytes are returned and "DC 1" is kept. On a timeout the whole buffer is handed over
        // and emptied.
        const QByteArray line = end < 0 ? m_pending : m_pending.left(end + 1);
        m_pending.remove(0, line.size());
        return line;
    }

    // Whatever arrives within the window.
    QByteArray readFor(std::chrono::milliseconds window) {
        const QDeadlineTimer deadline(window);
        while (readSome(deadline)) {
        }
        return std::exchange(m_pending, QByteArray());
    }

    // True once the other end has closed the line.
    bool waitForHangup(std::chrono::milliseconds timeout) {
        const QDeadlineTimer deadline(timeout);
        while (!m_hungUp && readSome(deadline)) {
        }
        return m_hungUp;
    }

private:
    // False when the deadline passed or the line is gone.
    bool readSome(const QDeadlineTimer& deadline) {
        if (m_fd < 0 || m_hungUp)
            return false;
        pollfd line{m_fd, POLLIN, 0};
        // The remaining time is 0 once the deadline has passed, so poll still picks up bytes
        // already waiting but no longer blocks. It also wakes on a hang-up, which poll reports
        // without being asked.
        const int ready = ::poll(&line, 1, static_cast<int>(deadline.remainingTime()));
        if (ready <= 0)
            return false;
        char buffer[256];
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got > 0) {
            m_pending.append(buffer, static_cast<qsizetype>(got));
            return true;
        }
        // End of file or a real error means the other end is gone. EAGAIN and EINTR are only a
        // wake-up without data, and the caller may try again while time is left.
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            m_hungUp = true;
            return false;
        }
        return !deadline.hasExpired();
    }

    int m_fd = -1;
    bool m_hungUp = false;
    QByteArray m_pending;
};

// CPU time the process has used, in clock ticks.
long cpuTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // After the command in parentheses: state is field 3, utime field 14, stime field 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The command name may itself hold blanks or parentheses, hence the search for the last one.
    // The list then starts at field 3, so field 14 is index 11 and field 15 is index 12, which
    // takes at least 13 entries.
    if (fields.size() < 13)
        return -1;
    return fields[11].toLong() + fields[12].toLong();
}

// The file is closed when this returns, so its content is complete before a simulator is started
// on it. Failure aborts the whole run.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestMeterSimPty : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void scriptedRepliesInTurnAtLinePace() {
        const QString script = writeFile(m_dir, QStringLiteral("turn.txt"),
                                         "# two readings\nDC 1.234 V\nAC 230.5 V\n");
        SimulatorProcess simulator({QStringLiteral("--script"), script});
        QVERIFY2(simulator.start(), qPrintable(simulator.errorString()));
        SlaveLine line(simulator.devicePath());
        QVERIFY(line.isOpen());

        // Started before the request goes out, so the measured time covers the whole transmission.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(line.send("M"));
        QCOMPARE(line.readLine(), QByteArray("DC 1.234 V\r"));
        // Eleven characters at 1200 baud cannot arrive sooner, however fast the machine.
        const auto lineTime =
            std::chrono::duration_cast<std::chrono::milliseconds>(LinePacer().transmitTime(11));
        // Both figures are cut to whole milliseconds, which the 1 ms allowance makes up for.
        QVERIFY2(clock.elapsed() >= lineTime.count() - 1,
                 qPrintable(QString::number(clock.elapsed())));

        // Two requests in one write must bring two replies. The first takes the script's second
        // line, the next wraps round to the first.
        QVERIFY(line.send("MM"));
        QCOMPARE(line.readLine(), QByteArray("AC 230.5 V\r"));
        QCOMPARE(line.readLine(), QByteArray("DC 1.234 V\r"));
    }

    void builtInSequenceFromTheSeed() {
        SimulatorProcess simulator({QStringLiteral("--seed"), QStringLiteral("3")});
        QVERIFY2(simulator.start(), qPrintable(simulator.errorString()));
        SlaveLine line(simulator.devicePath());
        // Runs in step with the process: one next() for each request, from the same seed.
        ReplyGenerator expected(3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(line.send("M"));
            QCOMPARE(line.readLine(), expected.next() + '\r');
        }
    }

    void silentAnswersNothing() {
        SimulatorProcess simulator({QStringLiteral("--silent")});
        QVERIFY2(simulator.start(), qPrintable(simulator.errorString()));
        SlaveLine line(simulator.devicePath());
        QVERIFY(line.send("M"));
        QCOMPARE(line.readFor(300ms), QByteArray());
        // readFor also returns nothing when the line has hung up, so this tells silence from a
        // dead simulator.
        QVERIFY(simulator.isRunning());
    }

    void endsAfterReplies_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("hang-up") << QStringLiteral("--hangup-after");
        QTest::newRow("count") << QStringLiteral("--count");
    }
    void endsAfterReplies() {
        QFETCH(QString, option);
        SimulatorProcess simulator({option, QStringLiteral("1")});
        QVERIFY2(simulator.start(), qPrintable(simulator.errorString()));
        SlaveLine line(simulator.devicePath());
        QVERIFY(line.send("M"));
        const QByteArray reply = line.readLine();
        QVERIFY2(reply.endsWith('\r'), reply.constData()); // delivered in full before the close
        QVERIFY(line.waitForHangup(5s));
        QVERIFY(simulator.waitForExit(5s));
        // A crash would close the line as well; only the exit status and code show an orderly end.
        QCOMPARE(simulator.exitStatus(), QProcess::NormalExit);
        QCOMPARE(simulator.exitCode(), 0);
    }

    // The program closes and reopens the port; meanwhile nobody holds the device, which must
    // not set the simulator spinning.
    void reopenedDeviceStillServed() {
        SimulatorProcess simulator;
        QVERIFY2(simulator.start(), qPrintable(simulator.errorString()));
        SlaveLine line(simulator.devicePath());
        QVERIFY(line.send("M"));
        QVERIFY(line.readLine().endsWith('\r'));
        line.close();

        // At 100 ticks a second the limit is 10 ticks, while a process spinning through the pause
        // would use about 30.
        const long before = cpuTicks(simulator.processId());
        ::usleep(300000);
        const long after = cpuTicks(simulator.processId());
        QVERIFY(before >= 0 && after >= 0);
        // A loop on the hang-up would use the whole 300 ms; 100 ticks make a second.
        QVERIFY2(after - before < ::sysconf(_SC_CLK_TCK) / 10,
                 qPrintable(QStringLiteral("%1 ticks").arg(after - before)));

        QVERIFY(line.open(simulator.devicePath()));
        QVERIFY(line.send("M"));
        QVERIFY(line.readLine().endsWith('\r'));
    }

    void linkFollowsTheDevice() {
        const QString link = m_dir.filePath(QStringLiteral("meter"));
        // A dangling link stands in for one left by an earlier run; the simulator has to replace
        // it.
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/ttyOld"), link));
        SimulatorProcess simulator({QStringLiteral("--link"), link});
        QVERIFY2(simulator.start(), qPrintable(simulator.errorString()));
        QCOMPARE(QFile::symLinkTarget(link), simulator.devicePath());

        SlaveLine line(link);
        QVERIFY(line.send("M"));
        QVERIFY(line.readLine().endsWith('\r'));

        QVERIFY(simulator.stop());
        QCOMPARE(simulator.exitCode(), 0);
        // isSymLink looks at the link itself, so it would also notice one left behind whose target
        // is gone.
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    void refusesToStart_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("link over a plain file")
            << QStringList{QStringLiteral("--link"), m_dir.filePath(QStringLiteral("plain.txt"))}
            << 1;
        QTest::newRow("reply too long")
            << QStringList{QStringLiteral("--script"), m_dir.filePath(QStringLiteral("long.txt"))}
            << 1;
        QTest::newRow("missing script")
            << QStringList{QStringLiteral("--script"), m_dir.filePath(QStringLiteral("none.txt"))}
            << 1;
        QTest::newRow("bad option value")
            << QStringList{QStringLiteral("--noise"), QStringLiteral("200")} << 2;
    }
    // Both files are written anew for each row, and none.txt never is. The second line of long.txt
    // has 23 characters, over the limit of 20, so a script must be checked as a whole before the
    // first request.
    void refusesToStart() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        writeFile(m_dir, QStringLiteral("plain.txt"), "keep me\n");
        writeFile(m_dir, QStringLiteral("long.txt"), "DC 1 V\nRES 1.234 kohm and more\n");
        SimulatorProcess simulator(arguments);
        QVERIFY(!simulator.start());
        QVERIFY(simulator.waitForExit(5s));
        QCOMPARE(simulator.exitCode(), exitCode);
        QFile plain(m_dir.filePath(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::ReadOnly));
        // Unlike the stale link in linkFollowsTheDevice, a plain file in the link's place must be
        // left as it was.
        QCOMPARE(plain.readAll(), QByteArray("keep me\n"));
    }

private:
    QTemporaryDir m_dir;
};

TORVIK_TEST_MAIN(TestMeterSimPty)
#include "test_metersim_pty.moc"
