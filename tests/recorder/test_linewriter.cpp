#include "recorder/LineWriter.h"

#include "support/TestMain.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A pipe whose reader the test plays.
struct Pipe {
    int fd[2] = {-1, -1};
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
        for (ssize_t n; (n = ::read(fd[0], buffer, sizeof buffer)) > 0;)
            all.append(buffer, n);
        return all;
    }
    void closeReader() {
        if (fd[0] >= 0)
            ::close(fd[0]);
        fd[0] = -1;
    }
    int capacity() const { return ::fcntl(fd[1], F_GETPIPE_SZ); }
};

QByteArray numbered(int n) {
    return QByteArray::number(n).rightJustified(99, '.') + '\n'; // 100 bytes
}

} // namespace

class TestLineWriter : public QObject {
    Q_OBJECT

private slots:
    // As the program does: a reader gone shows as a failed write.
    void initTestCase() { std::signal(SIGPIPE, SIG_IGN); }
    void linesGoOutAtOnce();
    void aReaderThatStopsHoldsNothingBack();
    void whatWaitedGoesOutAsTheReaderTakesIt();
    void aReaderThatGoesAwayClosesIt();
    void aFailedWriteIsNoSuccess();
};

void TestLineWriter::linesGoOutAtOnce() {
    Pipe pipe;
    LineWriter writer(pipe.fd[1]);
    writer.write("one\n");
    QCOMPARE(pipe.readAll(), QByteArray("one\n"));
    writer.write("two\n");
    writer.write("three\n");
    QCOMPARE(pipe.readAll(), QByteArray("two\nthree\n"));
    QCOMPARE(writer.queuedBytes(), 0);
    QVERIFY(!writer.closed());
}

void TestLineWriter::aReaderThatStopsHoldsNothingBack() {
    Pipe pipe;
    const int bound = 10000;
    LineWriter writer(pipe.fd[1], bound);
    // Far more than the pipe and the bound hold, written without waiting.
    const int lines = pipe.capacity() / 100 + 1000;
    for (int n = 0; n < lines; ++n)
        writer.write(numbered(n));
    QVERIFY(writer.queuedBytes() <= bound);
    QVERIFY(writer.droppedLines() > 0);
    // The pipe took every line whole, in order, then the queue held the next ones.
    const QByteArray taken = pipe.readAll();
    QCOMPARE(taken.size() % 100, 0);
    for (int n = 0; n < taken.size() / 100; ++n)
        QCOMPARE(taken.mid(n * 100, 100), numbered(n));
    QCOMPARE(quint64(taken.size() / 100 + writer.queuedBytes() / 100 + writer.droppedLines()),
             quint64(lines));
}

void TestLineWriter::whatWaitedGoesOutAsTheReaderTakesIt() {
    Pipe pipe;
    LineWriter writer(pipe.fd[1]);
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
    pipe.closeReader();
    writer.write("two\n");
    QVERIFY(writer.closed());
    QVERIFY(writer.readerGone());
    writer.write("three\n");
    QCOMPARE(closings, 1);
}

void TestLineWriter::aFailedWriteIsNoSuccess() {
    const int full = ::open("/dev/full", O_WRONLY);
    QVERIFY(full >= 0);
    LineWriter writer(full);
    bool closed = false;
    writer.onClosed = [&] { closed = true; };
    writer.write("one\n");
    QVERIFY(closed);
    QVERIFY(!writer.readerGone());
    QCOMPARE(writer.error(), QString::fromLocal8Bit(strerror(ENOSPC)));
    QCOMPARE(writer.droppedLines(), quint64(1));
    ::close(full);
}

TORVIK_TEST_MAIN(TestLineWriter)
#include "test_linewriter.moc"
