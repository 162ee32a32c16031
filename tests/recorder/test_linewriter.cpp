/*
 * Drives LineWriter over real pipes whose reading end the test holds. Lines that find no room in
 * the pipe wait in a queue up to a bound; beyond it they are dropped and counted. The event loop
 * sends the queue on, so a test has to read and let events run by turns. A failed write closes the
 * writer and calls onClosed, and readerGone tells a vanished reader from other errors. Pipe has
 * the same members on each platform, so the tests are shared.
 */
#include "recorder/LineWriter.h"

#include "support/TestMain.h"

#include <QTemporaryDir>

#include <algorithm>

#include <csignal>
#include <fcntl.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// A pipe whose reader the test plays; fd[1] is the end the writer gets.
#ifdef Q_OS_WIN
struct Pipe {
    static constexpr DWORD Size = 65536;
    HANDLE reader = nullptr;
    int fd[2] = {-1, -1};
    Pipe() {
        HANDLE writer = nullptr;
        // _open_osfhandle passes the handle to the descriptor, so closing fd[1] closes it too; a
        // CloseHandle on it as well would be a second close.
        if (CreatePipe(&reader, &writer, nullptr, Size))
            fd[1] = _open_osfhandle(reinterpret_cast<intptr_t>(writer), _O_BINARY);
    }
    ~Pipe() {
        closeReader();
        if (fd[1] >= 0)
            _close(fd[1]);
    }
    // Takes what is there without waiting. ReadFile would block on an empty pipe, so PeekNamedPipe
    // first tells how many bytes are waiting.
    QByteArray readAll() {
        QByteArray all;
        char buffer[65536];
        DWORD waiting = 0;
        while (reader && PeekNamedPipe(reader, nullptr, 0, nullptr, &waiting, nullptr) &&
               waiting > 0) {
            DWORD n = 0;
            if (!ReadFile(reader, buffer, std::min<DWORD>(waiting, sizeof buffer), &n, nullptr))
                break;
            all.append(buffer, qsizetype(n));
        }
        return all;
    }
    // Clearing the handle makes a second call harmless: the destructor calls this again after a
    // test has closed the reader.
    void closeReader() {
        if (reader)
            CloseHandle(reader);
        reader = nullptr;
    }
    int capacity() const { return int(Size); }
};
#else
struct Pipe {
    int fd[2] = {-1, -1};
    // Only the reading end is made non-blocking, so that readAll returns when the pipe is empty.
    // The writer gets its end as pipe() made it.
    Pipe() {
        if (::pipe(fd) == 0)
            ::fcntl(fd[0], F_SETFL, O_NONBLOCK);
    }
    ~Pipe() {
        closeReader();
        if (fd[1] >= 0)
            ::close(fd[1]);
    }
    QByteArray readAll() {
        QByteArray all;
        char buffer[65536];
        // read gives -1 on an empty pipe and 0 once the writing end is closed and all is read;
        // both end the loop.
        for (ssize_t n; (n = ::read(fd[0], buffer, sizeof buffer)) > 0;)
            all.append(buffer, n);
        return all;
    }
    void closeReader() {
        if (fd[0] >= 0)
            ::close(fd[0]);
        fd[0] = -1;
    }
    // Asks the kernel for the real size, commonly 65536 bytes, so the tests can work out how many
    // lines overfill it.
    int capacity() const { return ::fcntl(fd[1], F_GETPIPE_SZ); }
};
#endif

// Lines of equal length let a test find line borders by arithmetic, and the number shows which
// line it is: 7 becomes 98 dots, the digit and a newline.
QByteArray numbered(int n) {
    return QByteArray::number(n).rightJustified(99, '.') + '\n'; // 100 bytes
}

// What the reader gets of `size` bytes, given the time the writer may need: on Windows a
// thread of the writer's own makes the writes.
QByteArray readUpTo(Pipe& pipe, qsizetype size) {
    // The result may be longer than asked, as readAll takes everything, or shorter after 5
    // seconds; the caller's comparison shows either.
    QByteArray taken = pipe.readAll();
    for (QDeadlineTimer deadline(5000); taken.size() < size && !deadline.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        taken += pipe.readAll();
    }
    return taken;
}

} // namespace

class TestLineWriter : public QObject {
    Q_OBJECT

private slots:
#ifndef Q_OS_WIN
    // As the program does: a reader gone shows as a failed write.
    void initTestCase() {
        // By default SIGPIPE would end the whole test program when the pipe has no reader;
        // ignored, the write fails with EPIPE instead.
        std::signal(SIGPIPE, SIG_IGN);
    }
#endif
    void linesGoOutAtOnce();
    void aReaderThatStopsHoldsNothingBack();
    void whatWaitedGoesOutAsTheReaderTakesIt();
    void aReaderThatGoesAwayClosesIt();
    void aFailedWriteIsNoSuccess();
};

void TestLineWriter::linesGoOutAtOnce() {
    Pipe pipe;
    // The pipe owns the descriptor and is declared first, so it is destroyed after the writer that
    // uses it.
    LineWriter writer(pipe.fd[1]);
    writer.write("one\n");
    QCOMPARE(readUpTo(pipe, 4), QByteArray("one\n"));
    writer.write("two\n");
    writer.write("three\n");
    QCOMPARE(readUpTo(pipe, 10), QByteArray("two\nthree\n"));
    QCOMPARE(writer.queuedBytes(), 0);
    QVERIFY(!writer.closed());
}

void TestLineWriter::aReaderThatStopsHoldsNothingBack() {
    Pipe pipe;
    const int bound = 10000;
    // The bound holds 100 lines of 100 bytes. With a pipe of 65536 bytes the loop writes 655 +
    // 1000 = 1655 lines, or 165500 bytes, against room for about 75500, so hundreds must be
    // dropped.
    LineWriter writer(pipe.fd[1], bound);
    // Far more than the pipe and the bound hold, written without waiting.
    const int lines = pipe.capacity() / 100 + 1000;
    for (int n = 0; n < lines; ++n)
        writer.write(numbered(n));
    QVERIFY(writer.queuedBytes() <= bound);
    QVERIFY(writer.droppedLines() > 0);
    // Once the reader takes it all, every line reached it whole and in order, or was counted.
    QByteArray taken;
    // Each try first reads more, then adds the lines received to those dropped; the macro runs the
    // event loop between tries, which lets the queue move.
    QTRY_VERIFY_WITH_TIMEOUT(
        (taken += pipe.readAll(), taken.size() / 100 + writer.droppedLines() == quint64(lines)),
        5000);
    QCOMPARE(taken.size() % 100, 0);
    QCOMPARE(taken.left(100), numbered(0));
    for (int at = 100, last = 0; at < taken.size(); at += 100) {
        const int n = taken.mid(at, 99).replace('.', "").toInt();
        QCOMPARE(taken.mid(at, 100), numbered(n));
        QVERIFY(n > last);
        last = n;
    }
}

void TestLineWriter::whatWaitedGoesOutAsTheReaderTakesIt() {
    Pipe pipe;
    LineWriter writer(pipe.fd[1]);
    // Fifty lines more than the pipe holds, so some must queue, yet few enough to stay within the
    // default bound: none may be dropped.
    const int lines = pipe.capacity() / 100 + 50;
    for (int n = 0; n < lines; ++n)
        writer.write(numbered(n));
    QVERIFY(writer.queuedBytes() > 0);
    QByteArray taken;
    // The event loop writes the rest as soon as there is room.
    QTRY_VERIFY_WITH_TIMEOUT((taken += pipe.readAll()).size() == lines * 100, 5000);
    QCOMPARE(writer.droppedLines(), quint64(0));
    QCOMPARE(taken.right(100), numbered(lines - 1));
}

void TestLineWriter::aReaderThatGoesAwayClosesIt() {
    Pipe pipe;
    LineWriter writer(pipe.fd[1]);
    int closings = 0;
    writer.onClosed = [&] { ++closings; };
    writer.write("one\n");
    QCOMPARE(readUpTo(pipe, 4), QByteArray("one\n"));
    pipe.closeReader();
    // The write after the reader has gone is what reveals it. The failure may come later from
    // another thread, hence the wait below.
    writer.write("two\n");
    QTRY_VERIFY(writer.closed());
    QVERIFY(writer.readerGone());
    // Writing to a closed writer must not report the closing a second time.
    writer.write("three\n");
    QCOMPARE(closings, 1);
}

void TestLineWriter::aFailedWriteIsNoSuccess() {
#ifdef Q_OS_WIN
    // A file open for reading only refuses the write.
    QTemporaryDir dir;
    const QString path = dir.filePath("read-only");
    QFile file(path);
    // Opening for writing creates the file, which the read-only open below would not do.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const int fd = _open(QFile::encodeName(path).constData(), _O_RDONLY | _O_BINARY);
#else
    // This Linux device can be opened for writing but fails each write with ENOSPC, as a full disk
    // would.
    const int fd = ::open("/dev/full", O_WRONLY);
#endif
    QVERIFY(fd >= 0);
    {
        // The inner block ends the writer before the descriptor is closed, which the test does
        // itself.
        LineWriter writer(fd);
        bool closed = false;
        writer.onClosed = [&] { closed = true; };
        writer.write("one\n");
        QTRY_VERIFY(closed);
        QVERIFY(!writer.readerGone());
#ifndef Q_OS_WIN
        QCOMPARE(writer.error(), QString::fromLocal8Bit(strerror(ENOSPC)));
#endif
        QVERIFY(!writer.error().isEmpty());
        // The line whose write failed counts as dropped, so the loss shows in the count too.
        QCOMPARE(writer.droppedLines(), quint64(1));
    }
#ifdef Q_OS_WIN
    _close(fd);
#else
    ::close(fd);
#endif
}

TORVIK_TEST_MAIN(TestLineWriter)
#include "test_linewriter.moc"
