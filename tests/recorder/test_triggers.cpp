/*
 * Feeds rows of readings one at a time into Triggers::judge and checks when recording starts and
 * stops and how many thresholds each reading crosses. The data slot lists thresholds, start-time
 * choice, readings and the expected outcome text; the test slot replays them and builds the same
 * kind of text from the verdicts. The recording state lives in the test and is passed into each
 * judge call, so a start verdict has to be carried over to the next reading.
 */
#include "recorder/Triggers.h"

#include "support/TestMain.h"

#include <cmath>

using Kind = Triggers::Kind;
Q_DECLARE_METATYPE(QList<Triggers::Threshold>)

class TestTriggers : public QObject {
    Q_OBJECT

private slots:
    void readingsDecide_data();
    void readingsDecide();
};

void TestTriggers::readingsDecide_data() {
    QTest::addColumn<QList<Triggers::Threshold>>("thresholds");
    QTest::addColumn<bool>("startAtTime");
    // One reading each; NaN for an overload. A reading before the start time is marked by
    // adding 1000 to it.
    QTest::addColumn<QList<double>>("readings");
    // Per reading: "R" recorded, "-" not, "S" the last (stop), "+" a crossing, "2" two.
    QTest::addColumn<QString>("outcome");

    using T = QList<Triggers::Threshold>;
    using R = QList<double>;
    const double ol = std::nan("");
    QTest::newRow("no triggers: everything") << T{} << false << R{1, 2, 3} << "RRR";
    QTest::newRow("start above: from the first past it")
        << T{{Kind::StartAbove, 5}} << false << R{3, 5, 6, 2, 7} << "--R+RR+";
    QTest::newRow("a reading past it at once")
        << T{{Kind::StartBelow, 0}} << false << R{-1, 1} << "R+R";
    QTest::newRow("an overload is not past a threshold")
        << T{{Kind::StartAbove, 5}} << false << R{ol, 6} << "-R+";
    QTest::newRow("an overload keeps the side it interrupts")
        << T{{Kind::StartAbove, 5}} << false << R{6, ol, 7, 4, 8} << "R+RRRR+";
    QTest::newRow("stop below ends after the reading past it")
        << T{{Kind::StopBelow, 1}} << false << R{3, 2, 0.5} << "RRS+";
    QTest::newRow("start and stop")
        << T{{Kind::StartAbove, 5}, {Kind::StopBelow, 1}} << false << R{0, 6, 3, 0} << "-+R+RS+";
    QTest::newRow("the start reading may stop it too")
        << T{{Kind::StartAbove, 5}, {Kind::StopAbove, 8}} << false << R{9} << "S2";
    QTest::newRow("a stop threshold waits for the recording")
        << T{{Kind::StartBelow, 0}, {Kind::StopAbove, 5}} << false << R{9, -1, 3, 9} << "-+R+RS+";
    QTest::newRow("the start time first") << T{} << true << R{1001, 1002, 3, 4} << "--RR";
    // 1009 stands for an early 9: it crosses 5 but cannot start yet, giving "-+". Then 4 gives
    // "-", and 6 crosses again after the start time, giving "R+".
    QTest::newRow("the start time and a threshold")
        << T{{Kind::StartAbove, 5}} << true << R{1009, 4, 6} << "-+-R+";
    QTest::newRow("both sides of a band")
        << T{{Kind::StartAbove, 5}, {Kind::StartBelow, -5}} << false << R{0, -6, 0} << "-R+R";
}

void TestTriggers::readingsDecide() {
    QFETCH(QList<Triggers::Threshold>, thresholds);
    QFETCH(bool, startAtTime);
    QFETCH(QList<double>, readings);
    Triggers triggers(thresholds, startAtTime);
    bool recording = !triggers.waitsToStart();
    QString outcome;
    for (double reading : readings) {
        // A comparison with NaN is false, so an overload is never taken as early.
        const bool early = reading > 500;
        const double value = early ? reading - 1000 : reading;
        const Triggers::Verdict v = triggers.judge(
            std::isnan(value) ? std::nullopt : std::optional<double>(value), !early, recording);
        // Updated before the letter is chosen, so the reading that starts the recording counts as
        // recorded. Stop takes precedence: 9 against start above 5 and stop above 8 gives "S",
        // then "2" for its two crossings.
        recording = recording || v.start;
        outcome += v.stop ? "S" : recording ? "R" : "-";
        if (v.crossings.size() == 1)
            outcome += "+";
        else if (v.crossings.size() > 1)
            outcome += QString::number(v.crossings.size());
        if (v.stop)
            break;
    }
    QTEST(outcome, "outcome");
}

TORVIK_TEST_MAIN(TestTriggers)
#include "test_triggers.moc"
