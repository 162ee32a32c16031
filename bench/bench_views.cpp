// A manual list page and a manual graph repaint over a store of many samples, beside the same
// over a store of 1,000: paging back must cost the same however long the run has been.
//
//     build/bin/bench_views [samples]     (default 10000000)

#include "BenchSupport.h"

#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "fakes/FakeDialogs.h"
#include "graph/Graph.h"
#include "list/List.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

SampleRecord sample(long n) {
    SampleRecord r;
    r.TimeText = QStringLiteral("%1:%2:%3")
                     .arg(n / 3600 % 24, 2, 10, QLatin1Char('0'))
                     .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(n % 60, 2, 10, QLatin1Char('0'));
    r.FunctionCode = QStringLiteral("DC");
    r.Value = double(n % 4000) / 1000;
    r.ReadingText = QString::number(r.Value, 'f', 3) + QStringLiteral(" V");
    return r;
}

// Fills a store of `samples` and prints the seconds of one manual list page and of one manual
// graph repaint near its end.
int viewsChild(int argc, char** argv, long samples) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    FakeDialogs dialogs;
    SampleTables tables;
    SampleStore store;
    store.create(dir.filePath(SampleStore::FileName));
    store.setBlockWrites(true);
    SampleRecord record = sample(0);
    for (long n = 0; n < samples; ++n) {
        // Formatting a record costs far more than reusing it, so a new one is made only once every
        // 3,600 samples and for each of the last 1,000, where the pages shown need differing rows.
        // With 1,000 samples every record is new.
        if (n % 3600 == 0 || n + 1000 > samples)
            record = sample(n);
        store.write(tables.advance(), record);
        tables.add(record, record.Value);
    }
    store.setBlockWrites(false);

    Measurement m;
    TListWindow list(tables, store, dialogs);
    GraphSources sources{m, tables, store, dialogs};
    TGraphWindow graph(sources);
    list.show();
    graph.show();
    // Lets the windows handle their first show and paint events before any timing starts.
    QCoreApplication::processEvents();

    constexpr int Rounds = 200;
    // The jump to the end comes before the timer starts, so its cost is not counted.
    list.LastValueClick();
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < Rounds; ++n) {
        // Even rounds go back and odd ones forward, so the view stays near the end of the run
        // however many rounds there are.
        if (n % 2)
            list.NextPageClick();
        else
            list.LastPageClick();
        // Paints at once, where update() would only queue the paint and leave it outside the
        // measured time.
        list.repaint();
    }
    const double listSeconds = timer.nsecsElapsed() / 1e9 / Rounds;

    graph.LastValueClick();
    timer.restart();
    for (int n = 0; n < Rounds; ++n) {
        if (n % 2)
            graph.NextLineClick();
        else
            graph.LastLineClick();
        graph.repaint();
    }
    const double graphSeconds = timer.nsecsElapsed() / 1e9 / Rounds;
    // A dialog means a view or the store complained, so no times are printed.
    if (!dialogs.asked().isEmpty())
        return 1;
    // The order matters: main() reads the list time as [0] and the graph time as [1].
    std::printf("%.9f %.9f\n", listSeconds, graphSeconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The count of 1 hides "--views" and the sample count from QApplication.
    if (argc == 3 && QByteArray(argv[1]) == "--views")
        return viewsChild(1, argv, std::atol(argv[2]));

    QCoreApplication app(argc, argv);
    const long samples = argc > 1 ? std::atol(argv[1]) : 10000000;
    std::printf("Manual views over %ld samples (store of %ld bytes)\n", samples,
                samples * long(SampleRecord::Size));
    const QList<double> many = bench::runChildBest({"--views", QString::number(samples)});
    const QList<double> few = bench::runChildBest({"--views", "1000"});
    bench::report("manual list page vs over 1,000 samples", many[0] * 1e6, few[0] * 1e6, "us", 1.2);
    bench::report("manual graph repaint vs over 1,000 samples", many[1] * 1e6, few[1] * 1e6, "us",
                  1.2);
    return 0;
}
