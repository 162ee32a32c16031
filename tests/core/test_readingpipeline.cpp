/*
 * Feeds a ReadingPipeline with live meter replies and with lines of a data file, then checks what
 * they leave in the measurement, statistics, sample tables, store and data file. Each test builds
 * its own Pipeline fixture, with a temporary directory and a clock set by hand, so no state passes
 * between tests. Live replies enter through reply() and may be converted to Fahrenheit; file lines
 * enter through takeDataLine() with their own time and unit. A FileSizeLimit in scope plays the
 * full disk.
 */
#include "core/ReadingPipeline.h"

#include "core/Replay.h"
#include "fakes/FakeServices.h"
#include "platform/Exception.h"
#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A reply that leaves the range at `fullScale` (and the statistics at a temperature in Celsius).
QByteArray replyWithRange(int fullScale) {
    // An unlisted range gives an empty reply, so a table row with a new previous scale needs its
    // own case here.
    switch (fullScale) {
    case 40:
        return "DC 12.34 V";
    case 300:
        return "TEMP 250 ^C";
    case 400:
        return "DC 123.4 V";
    case 2200:
        return "TEMP 2100 ^C";
    default:
        return QByteArray();
    }
}

// A file that can't be opened gives the same empty array as an empty file. Lines still buffered by
// the pipeline are not seen, so the data file is closed before it is read back.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Member order matters: pipeline is built from a finished clock, and it is destroyed before the
// clock and the temporary directory are.
struct Pipeline {
    QTemporaryDir dir;
    FakeClock clock;
    ReadingPipeline pipeline{clock};

    Pipeline() { pipeline.store().create(dir.filePath("DATA.TMP")); }
    // The Latin-1 view borrows the bytes of line, which stay alive until takeReply() returns.
    ReadingOutcome reply(const QByteArray& line) {
        return pipeline.takeReply(QLatin1String(line.constData(), line.size()));
    }
};

} // namespace

class TestReadingPipeline : public QObject {
    Q_OBJECT

private slots:
    void processesReplies_data();
    void processesReplies();
    void storesEverywhereInOrder();
    void aFullDiskStopsNeitherTheReadingsNorTheRecording();
    void closingGivesUpWaitingLinesAndSaysSo();
    void replayedLinesAreNotConvertedAgain();
    void loadedLinesLeaveWhatReadingsLeave();
    void runDateIsTheDayOfTheFirstSample();
    void replayResetEndsTheStoreWithTheFile();
};

// A previousScale of -1 means no earlier reply; a fullScale of -1 means no range is left. The
// value includes the prefix and any temperature conversion, and displayUnit drops a known prefix:
// 12.34 mV has the factor 1E-3, the value 0.01234 and the display unit V.
void TestReadingPipeline::processesReplies_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("celsius");
    QTest::addColumn<int>("previousScale");
    QTest::addColumn<int>("fullScale");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<QString>("unitText");
    QTest::addColumn<QString>("displayUnit");

    QTest::newRow("DC volts, point at 2")
        << "DC 1.234 V" << true << -1 << 4 << 1.0 << 1.234 << "1.234"
        << "V"
        << "V";
    QTest::newRow("DC minus moves the point")
        << "DC -1.234 V" << true << -1 << 4 << 1.0 << -1.234 << "-1.234"
        << "V"
        << "V";
    QTest::newRow("DC millivolts")
        << "DC 12.34 mV" << true << -1 << 40 << 1E-3 << 0.01234 << "12.34"
        << "mV"
        << "V";
    QTest::newRow("DC without point")
        << "DC 1000 V" << true << -1 << 1000 << 1.0 << 1000.0 << "1000"
        << "V"
        << "V";
    QTest::newRow("DC minus, point at 2")
        << "DC -.123 V" << true << -1 << 1000 << 1.0 << -0.123 << "-.123"
        << "V"
        << "V";
    QTest::newRow("DC current, point at 3")
        << "DC 12.34 mA" << true << -1 << 20 << 1E-3 << 0.01234 << "12.34"
        << "mA"
        << "A";
    // Here 1.234 A sets no range of its own, so the 400 of the earlier reply must survive.
    QTest::newRow("DC current keeps the range")
        << "DC 1.234 A" << true << 400 << 400 << 1.0 << 1.234 << "1.234"
        << "A"
        << "A";
    QTest::newRow("AC 750") << "AC 750 V" << true << -1 << 750 << 1.0 << 750.0 << "750"
                            << "V"
                            << "V";
    // The same digits give 4 under DC and 40 under AC, so the range depends on the function as
    // well as on the number.
    QTest::newRow("AC ignores the sign")
        << "AC -1.234 V" << true << -1 << 40 << 1.0 << -1.234 << "-1.234"
        << "V"
        << "V";
    QTest::newRow("resistance, ohm raised")
        << "RES 1.234 kohm" << true << -1 << 4 << 1E3 << 1234.0 << "1.234"
        << "kOhm"
        << "Ohm";
    QTest::newRow("frequency") << "FR 9.999 kHz" << true << -1 << 10 << 1E3 << 9999.0 << "9.999"
                               << "kHz"
                               << "Hz";
    // The n is not resolved as a prefix: the factor stays 1, the value stays 47 and the display
    // unit keeps its n.
    QTest::newRow("capacitance, unknown prefix")
        << "CAP 47.0 nF" << true << -1 << 100 << 1.0 << 47.0 << "47.0"
        << "nF"
        << "nF";
    // The earlier 40 must be cleared to -1 here, not kept as in the overload row below.
    QTest::newRow("diode has no scale")
        << "DIO 0.512 V" << true << 40 << -1 << 1.0 << 0.512 << "0.512"
        << "V"
        << "V";
    QTest::newRow("overload keeps the range") << "DC OL V" << true << 40 << 40 << 1.0 << 0.0 << "OL"
                                              << "V"
                                              << "V";
    QTest::newRow("temperature in Celsius") << "TEMP 25.0 ^C" << true << -1 << 100 << 1.0 << 25.0
                                            << "25.0" << CelsiusUnitText << CelsiusUnitText;
    // 25.0 * 1.8 + 32 = 77.0. The converted text is filled up to five characters, hence the
    // leading blank; 2192.0 is longer and stays whole.
    QTest::newRow("temperature in Fahrenheit")
        << "TEMP 25.0 ^C" << false << -1 << 100 << 1.0 << 77.0 << " 77.0" << FahrenheitUnitText
        << CelsiusUnitText;
    QTest::newRow("minus forty") << "TEMP -40.0 ^C" << false << -1 << 100 << 1.0 << -40.0 << "-40.0"
                                 << FahrenheitUnitText << CelsiusUnitText;
    QTest::newRow("hot, 2200 range") << "TEMP 1200 ^C" << false << -1 << 2200 << 1.0 << 2192.0
                                     << "2192.0" << FahrenheitUnitText << CelsiusUnitText;
    QTest::newRow("beyond the last range") << "TEMP 1300 ^C" << false << 300 << 300 << 1.0 << 2372.0
                                           << "2372.0" << FahrenheitUnitText << CelsiusUnitText;
    // Unlike the DC overload, this one does not keep the old range: 2200 becomes 100. The text
    // stays OL and only the unit turns to Fahrenheit.
    QTest::newRow("temperature overload") << "TEMP OL ^C" << false << 2200 << 100 << 1.0 << 0.0
                                          << "OL" << FahrenheitUnitText << CelsiusUnitText;
    QTest::newRow("unknown keyword") << "XYZ 5 V" << true << 40 << 40 << 1.0 << 5.0 << "5"
                                     << "V"
                                     << "V";
    // Without a blank the whole line counts as the unit, so the value text is empty, the value 0
    // and the range unchanged.
    QTest::newRow("no blank at all") << "OL" << true << 40 << 40 << 1.0 << 0.0 << ""
                                     << "OL"
                                     << "OL";
}

void TestReadingPipeline::processesReplies() {
    QFETCH(QString, line);
    QFETCH(bool, celsius);
    QFETCH(int, previousScale);

    Pipeline p;
    if (previousScale != -1)
        p.reply(replyWithRange(previousScale));
    // Proves that the setup reply reached the wanted range or, without one, that a fresh pipeline
    // starts at -1.
    QCOMPARE(int(p.pipeline.measurement().FullScale), previousScale);
    // Set after the setup reply, so that only the reply under test sees these settings.
    p.pipeline.setCelsius(celsius);
    p.clock.setTimeOfDay(QTime(9, 8, 7));
    QVERIFY(p.reply(line.toLatin1()).storageError.isEmpty());

    const Measurement& m = p.pipeline.measurement();
    QTEST(int(m.FullScale), "fullScale");
    QTEST(m.PrefixFactor, "factor");
    QFETCH(double, value);
    // An absolute tolerance allows for rounding in the prefix and temperature arithmetic and also
    // suits the rows that expect 0.
    QVERIFY2(qAbs(m.Value - value) < 1e-9, qPrintable(QString::number(m.Value)));
    QTEST(m.ValueText, "valueText");
    QTEST(m.UnitText, "unitText");
    QCOMPARE(m.TimeText, QString("09:08:07"));
    // The statistics speak of the unit the reading shows: a converted one in Fahrenheit.
    QFETCH(QString, displayUnit);
    QCOMPARE(p.pipeline.displayUnit(), m.UnitText == FahrenheitUnitText ? m.UnitText : displayUnit);
}

void TestReadingPipeline::storesEverywhereInOrder() {
    Pipeline p;
    const QString dataPath = p.dir.filePath("run.dat");
    p.pipeline.dataFile().create(dataPath);
    p.clock.setTimeOfDay(QTime(12, 34, 56));
    // This sets the range to 4, which the overload that follows keeps; the 4.0 expected in the
    // graph comes from here.
    p.reply("DC 1.234 V");
    p.pipeline.setRecording(true);
    p.reply("DC OL V");
    p.reply("TEMP 25.0 ^C");
    p.pipeline.dataFile().flushAndClose();

    const SampleTables& tables = p.pipeline.tables();
    QCOMPARE(tables.lastIndex(), 2);
    QCOMPARE(p.pipeline.store().read(0)->ReadingText, QString("1.234 V"));
    QCOMPARE(p.pipeline.store().read(1)->ReadingText, QString("OL V"));
    QCOMPARE(p.pipeline.store().read(2)->FunctionCode, QString("TEMP"));
    // The newest sample comes first in recentSamples(), while store positions count from the
    // oldest.
    QCOMPARE(tables.recentSamples()[0].ReadingText, QString("25.0 `C"));
    // An overload stands at the full scale of its range in the graph.
    QCOMPARE(tables.graphSamples()[1].Value, 4.0);
    // Only what came while recording is in the data file.
    QCOMPARE(fileBytes(dataPath), QByteArray("12:34:56      DC   OL V\r\n"
                                             "12:34:56    TEMP   25.0 `C\r\n"));
    // The pictures follow the latest reply: the temperature sets the first one and the volts reply
    // after it clears it.
    QCOMPARE(p.pipeline.readingPictures(), (UnitPictures{true, false}));
    p.reply("DC 1.0 V");
    QCOMPARE(p.pipeline.readingPictures(), UnitPictures{});
}

void TestReadingPipeline::aFullDiskStopsNeitherTheReadingsNorTheRecording() {
    Pipeline p;
    const QString dataPath = p.dir.filePath("run.dat");
    p.pipeline.dataFile().create(dataPath);
    p.pipeline.setRecording(true);
    p.reply("DC 1.000 V");
    p.reply("DC 2.000 V");
    QStringList reported;
    {
        // The limit ends with this block, which lets the later 5 V reply recover.
        FileSizeLimit full(88); // room for the two records already stored
        // Since C++17 the operands of << are evaluated from left to right, so the 3 V reply goes
        // first and reported[0] is its error.
        reported << p.reply("DC 3.000 V").storageError << p.reply("DC 4.000 V").storageError;
    }
    // Reported once; the readings went on into the statistics.
    QVERIFY(!reported[0].isEmpty());
    QVERIFY(reported[1].isEmpty());
    // (1 + 2 + 3 + 4) / 4 = 2.5, so the two samples the disk refused are counted.
    QCOMPARE(p.pipeline.statistics().display().AveLabel, QString("2.500 V"));
    QCOMPARE(p.pipeline.heldBackSamples(), 2);

    // The first reply after the limit has gone must bring the two waiting records out ahead of its
    // own, so that positions 0 to 4 read 1 V to 5 V in order.
    QVERIFY(p.reply("DC 5.000 V").storageRecovered);
    for (int n = 0; n < 5; ++n)
        QCOMPARE(p.pipeline.store().read(n)->ReadingText, QString("%1.000 V").arg(n + 1));
    p.pipeline.closeDataFile();
    QCOMPARE(fileBytes(dataPath).count("\r\n"), 5);
}

void TestReadingPipeline::closingGivesUpWaitingLinesAndSaysSo() {
    Pipeline p;
    p.pipeline.dataFile().create(p.dir.filePath("run.dat"));
    p.pipeline.setRecording(true);
    // Set only after both files have been created. Being declared after p, it is lifted before the
    // pipeline is destroyed.
    FileSizeLimit full(0);
    p.reply("DC 1.000 V");
    // The waiting line can't be written, so closing throws; the file must end up closed all the
    // same and the line be counted as lost.
    QVERIFY_THROWS_EXCEPTION(InOutError, p.pipeline.closeDataFile());
    QVERIFY(!p.pipeline.dataFile().isOpen());
    QCOMPARE(p.pipeline.lostSamples(), 1);
}

void TestReadingPipeline::replayedLinesAreNotConvertedAgain() {
    Pipeline p;
    p.pipeline.setCelsius(false);
    p.pipeline.takeDataLine(QLatin1String("12:00:00      DC   12.34 mV"));
    // The prefix still applies to a file line; only the temperature conversion is left out.
    QCOMPARE(p.pipeline.measurement().Value, 0.01234);
    p.pipeline.takeDataLine(QLatin1String("12:00:01    TEMP   77.0 `F"));
    const Measurement& m = p.pipeline.measurement();
    // A second conversion would give 77.0 * 1.8 + 32 = 170.6.
    QCOMPARE(m.Value, 77.0);
    QCOMPARE(m.ValueText, QString("77.0"));
    QCOMPARE(m.UnitText, FahrenheitUnitText);
    QCOMPARE(m.TimeText, QString("12:00:01"));
}

void TestReadingPipeline::loadedLinesLeaveWhatReadingsLeave() {
    // While a file loads, the texts of a line are made only when something looks: the
    // measurement, the statistics, the tables and the store must end as with every line's texts
    // made. More functions and units than the known texts hold, more lines than the tables hold,
    // lines past the record's fields and lines with missing fields.
    QList<QByteArray> lines{"t   TEMP   25.0 `C",
                            "t     DC   1.5 V",
                            "t   TEMP   77.0 `F",
                            "t   TEMP   30.0 ?",
                            "t     DC   OL V",
                            "t    RES   1.2 kOhm",
                            "garbage",
                            "    ",
                            "12:00:00.123   FUNCTION   123456789012345678901234 UNITS_PAST_IT"};
    const char* const functions[] = {"DC", "AC", "RES", "FR", "TEMP", "CAP", "IND", "DIO", "LOG"};
    // The function changes every third line, while units and values follow other divisors, so the
    // combinations keep changing. For n = 22 the line is "00:00:22   DIO   -139.71 kW": 22 / 3 % 9
    // = 7 picks DIO, 11 divides 22, 'A' + 22 is W, and -978 / 7 gets 22 % 4 = 2 decimals.
    for (int n = 0; n < 900; ++n) {
        const QByteArray time = QTime(0, 0).addSecs(n).toString("hh:mm:ss").toLatin1();
        const QByteArray unit = QByteArray(n % 7 == 0    ? "m"
                                           : n % 11 == 0 ? "k"
                                                         : "") +
                                QByteArray(1, char('A' + n % 23)) + (n % 5 == 0 ? "V" : "");
        const QByteArray value = n % 13 == 0 ? QByteArray("OL")
                                 : n % 17 == 0
                                     ? QByteArray("-.5e2")
                                     : QByteArray::number((n % 2000 - 1000) / 7.0, 'f', n % 4);
        lines << time + "   " + functions[n / 3 % 9] + "   " + value + " " + unit;
    }

    Pipeline eager;
    Pipeline lazy;
    lazy.pipeline.setLoading(true);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        eager.pipeline.takeDataLine(QLatin1String(lines[n]));
        lazy.pipeline.takeDataLine(QLatin1String(lines[n]));
        if (n % 97 == 0)
            lazy.pipeline.settleLoadedTexts(); // a look in between
    }
    // The last look was at n = 873, so 35 lines are still to be settled; ending the load has to do
    // that before the states are compared.
    lazy.pipeline.setLoading(false);

    // Seventeen significant digits tell any two doubles apart, so even a difference in the last
    // bit shows. Null and empty texts count as equal here.
    const auto state = [](const ReadingPipeline& p) {
        const Measurement& m = p.measurement();
        const StatisticsDisplay& d = p.statistics().display();
        return QStringList{m.TimeText,
                           m.FunctionCode,
                           m.ValueText,
                           m.UnitText,
                           QString::number(m.Value, 'g', 17),
                           QString::number(m.PrefixFactor, 'g', 17),
                           QString::number(m.FullScale),
                           p.displayUnit(),
                           d.MinLabel,
                           d.MaxLabel,
                           d.AveLabel,
                           d.RelDeltaLabel,
                           d.RelProLabel};
    };
    QCOMPARE(state(lazy.pipeline), state(eager.pipeline));
    QCOMPARE(lazy.pipeline.readingPictures(), eager.pipeline.readingPictures());
    const SampleTables& expected = eager.pipeline.tables();
    const SampleTables& got = lazy.pipeline.tables();
    QCOMPARE(got.lastIndex(), expected.lastIndex());
    for (std::size_t k = 0; k < SampleTables::RecentCount; ++k)
        QCOMPARE(got.recentSamples()[k], expected.recentSamples()[k]);
    for (std::size_t k = 0; k < SampleTables::GraphCount; ++k)
        QCOMPARE(got.graphSamples()[k], expected.graphSamples()[k]);
    QCOMPARE(lazy.pipeline.store().recordCount(), qint64(lines.size()));
    QCOMPARE(fileBytes(lazy.pipeline.store().path()), fileBytes(eager.pipeline.store().path()));
}

void TestReadingPipeline::runDateIsTheDayOfTheFirstSample() {
    Pipeline p;
    p.clock.setToday(QDate(2026, 3, 14));
    p.clock.setTimeOfDay(QTime(0, 0, 5));
    // A file that began late in the day, loaded just after midnight.
    p.pipeline.takeDataLine(QLatin1String("23:59:58      DC   1.0 V"));
    // 23:59:58 is later than the clock's 00:00:05, so the sample can't be from today and the run
    // gets the day before.
    QCOMPARE(p.pipeline.runDate(), QDate(2026, 3, 13));
    p.pipeline.takeDataLine(QLatin1String("00:00:04      DC   1.0 V"));
    QCOMPARE(p.pipeline.runDate(), QDate(2026, 3, 13));
    p.pipeline.resetForReplay();
    p.reply("DC 1.0 V");
    // The reset forgets the run's date, so the next sample sets it anew: a live reply at 00:00:05
    // belongs to today.
    QCOMPARE(p.pipeline.runDate(), QDate(2026, 3, 14));
}

void TestReadingPipeline::replayResetEndsTheStoreWithTheFile() {
    Pipeline p;
    const QString dataPath = p.dir.filePath("run.dat");
    p.pipeline.dataFile().create(dataPath);
    p.pipeline.setRecording(true);
    for (int n = 1; n <= 4; ++n)
        p.reply(QByteArray::number(n).prepend("DC ").append(" V"));
    {
        FileSizeLimit full(4 * SampleRecord::Size); // the fifth record waits in memory
        QVERIFY(!p.reply("DC 5 V").storageError.isEmpty());
    }
    p.pipeline.setRecording(false);
    // The limit is already lifted, so the waiting record could be written now; the reset has to
    // drop it along with the four stored ones.
    p.pipeline.resetForReplay();
    p.pipeline.takeDataLine(QLatin1String("12:00:00      DC   7 V"));
    // Neither the old records nor the one that waited come back behind the loaded one.
    QCOMPARE(p.pipeline.heldBackSamples(), 0);
    QCOMPARE(p.pipeline.store().recordCount(), 1);
    QCOMPARE(p.pipeline.store().read(0)->ReadingText, QString("7 V"));
    // The waiting line was the recording's: it is written all the same.
    p.pipeline.closeDataFile();
    // These are the live replies 1 to 5; the loaded 7 V adds no line.
    QCOMPARE(fileBytes(dataPath).count("\r\n"), 5);
}

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it; without
// that its meta-object would be missing at link time.
TORVIK_TEST_MAIN(TestReadingPipeline)
#include "test_readingpipeline.moc"
