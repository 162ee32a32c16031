// The publishing service against a local mosquitto at QoS 1: the time and processor time to
// have N readings' JSON lines acknowledged, beside mosquitto_pub sending the same lines (-l, one
// message a line from standard input, QoS 1) to the same broker. Then the peak memory of the
// publisher with the broker away and a bound of 10^4: 10^5 readings published beside 10^4 (and
// beside 2x10^4, past the queue's first turnover).
//
//     build/bin/bench_mqtt [readings]     (default 20000)

#include "BenchSupport.h"

#include "platform/mqtt/MosquittoPublisher.h"
#include "support/BrokerRig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

namespace {

QByteArray payload(long n) {
    return QByteArrayLiteral("{\"seq\":") + QByteArray::number(qlonglong(n)) +
           QByteArrayLiteral(",\"time\":\"2026-03-14T12:00:00+01:00\",\"value\":0.01234,"
                             "\"unit\":\"V\",\"function\":\"DC\",\"reading\":\"12.34 mV\"}");
}

// Runs the event loop until `done`, at most `ms`; false when it did not come.
bool runUntil(const std::function<bool()>& done, int ms) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

PublisherSettings settingsFor(const QString& url, long bound) {
    PublisherSettings settings;
    settings.brokerUrl = url;
    settings.topicPrefix = QStringLiteral("bench");
    settings.queueBound = int(bound);
    return settings;
}

// Child: publishes `count` readings once connected; prints seconds and processor seconds from
// the first publish to the last acknowledgement.
int publishRun(const QString& url, long count) {
    MosquittoPublisher publisher;
    if (!publisher.start(settingsFor(url, count)) ||
        !runUntil([&] { return publisher.state() == MessagePublisher::State::Connected; }, 10000))
        return 1;
    const QString topic = publisher.topic(QStringLiteral("reading"));
    QList<QByteArray> payloads;
    for (long n = 1; n <= count; ++n)
        payloads << payload(n);
    const quint64 before = publisher.sent();
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = bench::cpuSeconds();
    for (const QByteArray& p : payloads)
        publisher.publish(topic, p, false);
    if (!runUntil([&] { return publisher.sent() - before >= quint64(count); }, 120000))
        return 1;
    std::printf("%.6f %.6f\n", double(wall.nsecsElapsed()) / 1e9, bench::cpuSeconds() - cpuStart);
    return 0;
}

// Child: the broker away, `count` readings into a queue of `bound`; prints peak KiB.
int awayRun(long count, long bound) {
    MosquittoPublisher publisher;
    // Port 1 on the loopback: refused at once.
    if (!publisher.start(settingsFor(QStringLiteral("mqtt://127.0.0.1:1"), bound)))
        return 1;
    const QString topic = publisher.topic(QStringLiteral("reading"));
    for (long n = 1; n <= count; ++n)
        publisher.publish(topic, payload(n), false);
    if (publisher.queued() != quint64(bound) || publisher.dropped() != quint64(count - bound))
        return 1;
    std::printf("%ld\n", bench::peakKiB());
    return 0;
}

// mosquitto_pub -l at QoS 1 over the same lines: seconds and processor seconds.
QList<double> referenceRun(const BrokerRig& broker, const QString& lines) {
    QProcess pub;
    pub.setStandardInputFile(lines);
    pub.setProcessChannelMode(QProcess::ForwardedChannels);
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    QElapsedTimer wall;
    wall.start();
    pub.start(QStandardPaths::findExecutable("mosquitto_pub"),
              {"-h", "127.0.0.1", "-p", QString::number(broker.port()), "-q", "1", "-t",
               "bench/reading", "-l"});
    if (!pub.waitForFinished(120000) || pub.exitCode() != 0) {
        std::fprintf(stderr, "mosquitto_pub failed\n");
        std::exit(1);
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    auto cpu = [](const rusage& u) {
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    return {seconds, cpu(after) - cpu(before)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--publish"))
        return publishRun(args.value(2), args.value(3).toLong());
    if (args.value(1) == QLatin1String("--away"))
        return awayRun(args.value(2).toLong(), args.value(3).toLong());
    const long readings = argc > 1 ? std::atol(argv[1]) : 20000;

    const QString missing = BrokerRig::missingTools(false);
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "bench_mqtt needs %s (scripts/deps)\n", qPrintable(missing));
        return 1;
    }
    QTemporaryDir dir;
    BrokerRig broker(dir.path(), {});
    if (!broker.start()) {
        std::fprintf(stderr, "the broker did not start:\n%s\n", qPrintable(broker.log()));
        return 1;
    }
    const QString lines = dir.filePath(QStringLiteral("lines"));
    {
        QFile file(lines);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (long n = 1; n <= readings; ++n)
            file.write(payload(n) + '\n');
    }

    // Alternating, best of three each: the machine is shared.
    QList<double> ours;
    QList<double> reference;
    for (int pass = 0; pass < 3; ++pass) {
        const QList<double> o =
            bench::runChild({QStringLiteral("--publish"), broker.url(), QString::number(readings)});
        const QList<double> r = referenceRun(broker, lines);
        if (ours.isEmpty() || o.value(0) < ours.value(0))
            ours = o;
        if (reference.isEmpty() || r.value(0) < reference.value(0))
            reference = r;
    }
    std::printf("%ld readings at QoS 1: %.0f a second published, mosquitto_pub %.0f a second\n",
                readings, double(readings) / ours.value(0), double(readings) / reference.value(0));
    bench::report("time to acknowledged, vs mosquitto_pub -l", ours.value(0), reference.value(0),
                  "s", 2.0);
    bench::report("processor time a reading, vs mosquitto_pub", ours.value(1) / readings * 1e6,
                  reference.value(1) / readings * 1e6, "us", 2.0);

    // The first turnover of a full queue leaves the allocator some slack; after it, flat.
    auto peakMiB = [](const char* count) {
        return bench::runChild(
                   {QStringLiteral("--away"), QString::fromLatin1(count), QStringLiteral("10000")})
                   .value(0) /
               1024;
    };
    const double full = peakMiB("10000");
    const double turned = peakMiB("20000");
    const double many = peakMiB("100000");
    bench::reportDifference("peak memory, broker away: 10^5 vs 10^4 readings", many, full, 2);
    bench::reportDifference("peak memory, broker away: 10^5 vs 2x10^4", many, turned, 0.5);
    return 0;
}
