// The CSV export of a store of a million samples against Python's csv.writer writing the same
// rows, in this run: the export must take at most half of Python's time, and Python's file must
// be the export's byte for byte (the same quoting and line ends). Beside it, for the record, a
// plain read of the same store file and the store's own decoding of its records.
//
//     build/bin/bench_csvexport [samples]     (default 1000000)

#include "BenchSupport.h"

#include "core/CsvExport.h"
#include "core/Real48.h"
#include "core/SampleStore.h"
#include "fakes/FakeProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A mix of what the store holds: every base unit, overloads, temperatures, and the time of
// day running on a second per sample through several midnights.
SampleRecord sample(qint64 n) {
    SampleRecord r;
    const qint64 second = (n + 80000) % 86400;
    r.TimeText = QStringLiteral("%1:%2:%3")
                     .arg(second / 3600, 2, 10, QLatin1Char('0'))
                     .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(second % 60, 2, 10, QLatin1Char('0'));
    switch (n % 8) {
    case 0:
        r.ReadingText = QStringLiteral("OL V");
        r.FunctionCode = QStringLiteral("DC");
        break;
    case 1:
        r.ReadingText = QStringLiteral(" %1.5 `F").arg(60 + n % 30);
        r.FunctionCode = QStringLiteral("TEMP");
        r.Value = 60.5 + n % 30;
        break;
    case 2:
        r.ReadingText = QStringLiteral("1.%1 kOhm").arg(100 + n % 900);
        r.FunctionCode = QStringLiteral("RES");
        r.Value = 1100 + n % 900;
        break;
    default:
        r.ReadingText = QStringLiteral("%1 mV").arg((n % 4000) / 10.0, 0, 'f', 2);
        r.FunctionCode = QStringLiteral("DC");
        r.Value = (n % 4000) / 10000.0;
        break;
    }
    r.Value = roundedToReal48(r.Value);
    return r;
}

double plainReadSeconds(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    std::vector<char> buffer(CsvExport::BlockRecords * SampleRecord::Size);
    qint64 total = 0;
    qint64 got = 0;
    unsigned sum = 0; // touched, so the reads cannot be skipped
    while ((got = file.read(buffer.data(), qint64(buffer.size()))) > 0) {
        total += got;
        sum += static_cast<unsigned char>(buffer[0]);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("  read %lld bytes (check %u)\n", static_cast<long long>(total), sum);
    return seconds;
}

// The store's own block reads, records decoded: the part of the export that is not formatting.
double decodeSeconds(const SampleStore& store, qint64 samples) {
    QElapsedTimer timer;
    timer.start();
    std::vector<SampleRecord> block;
    qint64 chars = 0;
    for (qint64 first = 0; first < samples; first += CsvExport::BlockRecords) {
        store.readBlock(static_cast<qint32>(first), CsvExport::BlockRecords, block);
        for (const SampleRecord& r : block)
            chars += r.ReadingText.size();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("  decoded %lld reading characters\n", static_cast<long long>(chars));
    return seconds;
}

// Python reads the export back into rows (not timed), then writes them with csv.writer to
// `out`: the best of three, in seconds.
const char* const PythonWriter = R"(
import csv, sys, time
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f))
best = None
for _ in range(3):
    start = time.perf_counter()
    with open(sys.argv[2], 'w', newline='', encoding='utf-8-sig') as f:
        csv.writer(f).writerows(rows)
    seconds = time.perf_counter() - start
    best = seconds if best is None else min(best, seconds)
print(best)
)";

double pythonSeconds(const QString& csv, const QString& out) {
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(PythonWriter), csv, out});
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        return -1;
    return python.readAllStandardOutput().trimmed().toDouble();
}

bool sameBytes(const QString& a, const QString& b) {
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) ||
        first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 20) != second.read(1 << 20))
            return false;
    }
    return true;
}

void fillStore(SampleStore& store, const QString& path, qint64 samples) {
    store.create(path);
    for (qint64 n = 0; n < samples; ++n)
        store.write(static_cast<qint32>(n), sample(n));
}

// A fresh process's peak memory after an export of `samples`, in KiB.
int peakChild(qint64 samples) {
    QTemporaryDir dir;
    SampleStore store;
    fillStore(store, dir.filePath(QStringLiteral("DATA.TMP")), samples);
    ProgressLog log;
    FakeProgress progress(log);
    CsvExport(store, samples, QDate(2026, 3, 14))
        .write(dir.filePath(QStringLiteral("run.csv")), progress);
    std::printf("%ld\n", bench::peakKiB());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--peak")
        return peakChild(std::atoll(argv[2]));
    const qint64 samples = argc > 1 ? std::atoll(argv[1]) : 1000000;

    QTemporaryDir dir;
    SampleStore store;
    fillStore(store, dir.filePath(QStringLiteral("DATA.TMP")), samples);

    // Each measured three times, the first pass warming the page cache for all alike; the best
    // of each counts, as the machine is shared.
    double reference = 1e9;
    double decoding = 1e9;
    double exporting = 1e9;
    const QString csv = dir.filePath(QStringLiteral("run.csv"));
    for (int pass = 0; pass < 3; ++pass) {
        reference = std::min(reference, plainReadSeconds(store.path()));
        decoding = std::min(decoding, decodeSeconds(store, samples));
        ProgressLog log;
        FakeProgress progress(log);
        QElapsedTimer timer;
        timer.start();
        CsvExport(store, samples, QDate(2026, 3, 14)).write(csv, progress);
        exporting = std::min(exporting, timer.nsecsElapsed() / 1e9);
    }
    const QString pythonCsv = dir.filePath(QStringLiteral("python.csv"));
    const double python = pythonSeconds(csv, pythonCsv);
    if (python <= 0) {
        std::fprintf(stderr, "python3 did not run\n");
        return 1;
    }
    const bool same = sameBytes(csv, pythonCsv);
    std::printf("%lld samples, %lld bytes of CSV\n", static_cast<long long>(samples),
                static_cast<long long>(QFileInfo(csv).size()));
    std::printf("plain read of the store: %.3f s\n", reference);
    std::printf("block reads, decoded:    %.3f s\n", decoding);
    std::printf("CSV export:              %.3f s (%.1f times the plain read, %.1f times the "
                "decoding)\n",
                exporting, exporting / reference, exporting / decoding);
    std::printf("Python's csv.writer:     %.3f s, its file %s the export's\n", python,
                same ? "byte for byte" : "DIFFERS from");
    bench::report("CSV export vs Python's csv.writer", exporting, python, "s", 0.5);
    const double peak = bench::runChild({"--peak", QString::number(samples)}).value(0) / 1024;
    const double small = bench::runChild({"--peak", "1000"}).value(0) / 1024;
    bench::reportDifference("peak memory, export vs one of 1,000", peak, small, 2);
    return same ? 0 : 1;
}
