#include "core/DataFile.h"
#include "core/SampleStore.h"

#include "platform/Exception.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

// The sample store and the data file are held by one program at a time: a second one is refused
// before it empties anything, while the first one's file stays readable. The lock is flock() on
// Linux and the share mode of the open on Windows; this test is built for both.
class TestStoreLock : public QObject {
    Q_OBJECT

private slots:
    void secondSampleStoreIsRefused();
    void secondDataFileIsRefused();
};

namespace {

SampleRecord sample(int n) {
    SampleRecord record;
    record.TimeText = QStringLiteral("12:00:%1").arg(n, 2, 10, QLatin1Char('0'));
    record.ReadingText = QStringLiteral("%1.000 V").arg(n);
    record.FunctionCode = QStringLiteral("DC");
    record.Value = n;
    return record;
}

qint64 sizeOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().size() : -1;
}

} // namespace

void TestStoreLock::secondSampleStoreIsRefused() {
    QTemporaryDir dir;
    const QString path = dir.filePath(SampleStore::FileName);
    SampleStore first;
    first.create(path);
    first.write(0, sample(0));
    first.write(1, sample(1));

    SampleStore second;
    try {
        second.create(path);
        QFAIL("the second store took the file");
    } catch (const InOutError& e) {
        QCOMPARE(e.message(), path + " is in use by another program");
    }
    QVERIFY(!second.isOpen());
    QCOMPARE(sizeOf(path), 2 * SampleRecord::Size);
    QCOMPARE(first.read(1).value(), sample(1));

    first.close();
    second.create(path);
    QVERIFY(second.isOpen());
}

void TestStoreLock::secondDataFileIsRefused() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.dat"));
    Measurement m;
    m.TimeText = QStringLiteral("12:34:56");
    DataFile first;
    first.create(path);
    first.writeLine(m);
    const qint64 written = sizeOf(path);
    QVERIFY(written > 0);

    DataFile second;
    try {
        second.create(path);
        QFAIL("the second data file took the file");
    } catch (const InOutError& e) {
        QCOMPARE(e.message(), QStringLiteral("run.dat is in use"));
    }
    QCOMPARE(sizeOf(path), written);
    first.flushAndClose();
    second.create(path);
}

TORVIK_TEST_MAIN(TestStoreLock)
#include "test_storelock.moc"
