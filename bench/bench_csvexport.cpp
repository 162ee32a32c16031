// The CSV export of a store of a million samples against a plain read of the same store file,
// both in this run: the export should cost a small multiple of reading what it exports.
//
//     build/bin/bench_csvexport [samples]     (default 1000000)

#include "core/CsvExport.h"
#include "core/Real48.h"
#include "core/SampleStore.h"
#include "fakes/FakeProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 samples = argc > 1 ? std::atoll(argv[1]) : 1000000;

    QTemporaryDir dir;
    SampleStore store;
    store.create(dir.filePath(QStringLiteral("DATA.TMP")));
    for (qint64 n = 0; n < samples; ++n)
        store.write(static_cast<qint32>(n), sample(n));

    // Each measured twice, the first pass warming the page cache for both alike.
    double reference = 0;
    double decoding = 0;
    double exporting = 0;
    const QString csv = dir.filePath(QStringLiteral("run.csv"));
    for (int pass = 0; pass < 2; ++pass) {
        reference = plainReadSeconds(store.path());
        decoding = decodeSeconds(store, samples);
        ProgressLog log;
        FakeProgress progress(log);
        QElapsedTimer timer;
        timer.start();
        CsvExport(store, samples, QDate(2026, 3, 14)).write(csv, progress);
        exporting = timer.nsecsElapsed() / 1e9;
    }
    std::printf("%lld samples, %lld bytes of CSV\n", static_cast<long long>(samples),
                static_cast<long long>(QFileInfo(csv).size()));
    std::printf("plain read of the store: %.3f s\n", reference);
    std::printf("block reads, decoded:    %.3f s\n", decoding);
    std::printf("CSV export:              %.3f s (%.1f times the plain read, %.1f times the "
                "decoding)\n",
                exporting, exporting / reference, exporting / decoding);
    return 0;
}
