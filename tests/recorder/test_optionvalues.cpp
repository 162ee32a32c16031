/*
 * Checks, row by row, how the recorder's option texts are parsed and how a time span is written
 * out for people. Each _data slot fills a table, and Qt Test runs the slot of the same name once
 * per row. The parsers share one shape: they return whether the text was accepted and put the
 * result in their second argument, which is compared only after acceptance.
 */
#include "recorder/OptionValues.h"

#include "support/TestMain.h"

class TestOptionValues : public QObject {
    Q_OBJECT

private slots:
    void durations_data();
    void durations();
    void clockTimes_data();
    void clockTimes();
    void thresholds_data();
    void thresholds();
    void commandLines_data();
    void commandLines();
    void nextOccurrence_data();
    void nextOccurrence();
    void spans_data();
    void spans();
};

// A duration is one number with at most one unit, for example 1.5h = 1.5 * 3600000 = 5400000 ms.
// Since zero and negative durations are refused, -1 is free to mark a refusal in the table.
void TestOptionValues::durations_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("ms"); // -1: refused
    QTest::newRow("seconds") << "90s" << qint64(90000);
    QTest::newRow("minutes") << "15m" << qint64(900000);
    QTest::newRow("hours") << "8h" << qint64(28800000);
    QTest::newRow("days") << "2d" << qint64(172800000);
    QTest::newRow("a bare number is seconds") << "90" << qint64(90000);
    QTest::newRow("a fraction") << "1.5h" << qint64(5400000);
    QTest::newRow("blanks around") << " 30 s " << qint64(30000);
    QTest::newRow("zero") << "0s" << qint64(-1);
    QTest::newRow("negative") << "-5m" << qint64(-1);
    QTest::newRow("an unknown unit") << "5w" << qint64(-1);
    QTest::newRow("two units") << "1h30m" << qint64(-1);
    QTest::newRow("no number") << "m" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    // 1e20 days are 8.64e27 ms, far past the qint64 limit of about 9.2e18, so this must be refused
    // and not wrapped.
    QTest::newRow("beyond reason") << "1e20d" << qint64(-1);
}

void TestOptionValues::durations() {
    QFETCH(QString, text);
    QFETCH(qint64, ms);
    qint64 got = -1;
    // The sign of the expected value doubles as the expected return value. What a refused text
    // leaves in got is not laid down here.
    QCOMPARE(parseDuration(text, got), ms >= 0);
    if (ms >= 0)
        QCOMPARE(got, ms);
}

void TestOptionValues::clockTimes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time"); // invalid: refused
    QTest::newRow("hours and minutes") << "08:30" << QTime(8, 30);
    QTest::newRow("with seconds") << "23:59:59" << QTime(23, 59, 59);
    QTest::newRow("one digit hour") << "7:05" << QTime(7, 5);
    // QTime(0, 0) is a valid time, while QTime() is not, so midnight cannot be mistaken for a
    // refusal.
    QTest::newRow("midnight") << "00:00" << QTime(0, 0);
    QTest::newRow("hour 24") << "24:00" << QTime();
    QTest::newRow("minute 60") << "12:60" << QTime();
    QTest::newRow("no minutes") << "12" << QTime();
    QTest::newRow("a date") << "2026-03-14" << QTime();
}

void TestOptionValues::clockTimes() {
    QFETCH(QString, text);
    QFETCH(QTime, time);
    QTime got;
    QCOMPARE(parseClockTime(text, got), time.isValid());
    if (time.isValid())
        QCOMPARE(got, time);
}

// Acceptance needs a column of its own here, because zero and negative numbers are possible
// thresholds and none could stand for a refusal.
void TestOptionValues::thresholds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "1.5" << true << 1.5;
    QTest::newRow("negative") << "-40" << true << -40.0;
    // The case of a prefix counts: m divides by a thousand, so 250m is 0.25, while M multiplies by
    // a million.
    QTest::newRow("milli") << "250m" << true << 0.25;
    QTest::newRow("micro") << "10u" << true << 10e-6;
    QTest::newRow("kilo") << "2k" << true << 2000.0;
    QTest::newRow("mega") << "1.2M" << true << 1.2e6;
    QTest::newRow("exponent") << "1e-3" << true << 0.001;
    QTest::newRow("a unit is not a prefix") << "5V" << false << 0.0;
    QTest::newRow("a prefix alone") << "k" << false << 0.0;
    QTest::newRow("comma") << "1,5" << false << 0.0;
    // Past the largest double, about 1.8e308. An infinite limit must be refused, not stored.
    QTest::newRow("infinite") << "1e999" << false << 0.0;
}

void TestOptionValues::thresholds() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    double got = 0;
    QCOMPARE(parseThreshold(text, got), accepted);
    // Scaling by a prefix can round the last bits, hence the fuzzy comparison. qFuzzyCompare is of
    // no use against 0, so an accepted row with the value 0 would need another check.
    if (accepted)
        QVERIFY2(qFuzzyCompare(got, value), qPrintable(QString::number(got)));
}

void TestOptionValues::commandLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("words") << "touch /tmp/x" << true << QStringList{"touch", "/tmp/x"};
    QTest::newRow("runs of blanks") << "  a \t b  " << true << QStringList{"a", "b"};
    QTest::newRow("single quotes")
        << "notify-send 'Meter alarm'" << true << QStringList{"notify-send", "Meter alarm"};
    // Quotes do not end a word: --title= and the quoted a b and the c after it join into one.
    QTest::newRow("double quotes inside a word")
        << "--title=\"a b\"c" << true << QStringList{"--title=a bc"};
    QTest::newRow("a backslash keeps a blank") << "a\\ b" << true << QStringList{"a b"};
    QTest::newRow("nothing expanded")
        << "echo $HOME `id` *" << true << QStringList{"echo", "$HOME", "`id`", "*"};
    // Quotes with nothing between them make an empty word, while blanks alone make none.
    QTest::newRow("an empty quoted word") << "x ''" << true << QStringList{"x", ""};
    QTest::newRow("a backslash in single quotes") << "'a\\b'" << true << QStringList{"a\\b"};
    QTest::newRow("an unclosed quote") << "say 'hello" << false << QStringList();
    QTest::newRow("a trailing backslash") << "say \\" << false << QStringList();
    // Accepted with no words at all, so a caller has to check the list before taking its first
    // word as a program.
    QTest::newRow("empty") << "" << true << QStringList();
}

void TestOptionValues::commandLines() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QStringList words;
    QCOMPARE(splitCommandLine(text, words), accepted);
    if (accepted)
        QTEST(words, "words");
}

void TestOptionValues::nextOccurrence_data() {
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QTime>("at");
    QTest::addColumn<int>("days"); // after today
    QTest::newRow("later today") << QTime(8, 0) << QTime(9, 30) << 0;
    // 400 ms past the wanted time still counts as today, since the whole second is the same; one
    // second later, in the next row, it is tomorrow.
    QTest::newRow("this very second") << QTime(9, 30, 0, 400) << QTime(9, 30) << 0;
    QTest::newRow("passed a second ago") << QTime(9, 30, 1) << QTime(9, 30) << 1;
    QTest::newRow("before midnight for the morning") << QTime(23, 0) << QTime(6, 0) << 1;
}

void TestOptionValues::nextOccurrence() {
    QFETCH(QTime, now);
    QFETCH(QTime, at);
    QFETCH(int, days);
    const QDate today(2026, 3, 14);
    // The leading :: is needed, because the slot of the same name hides the free function inside
    // this class.
    QCOMPARE(::nextOccurrence(QDateTime(today, now), at), QDateTime(today.addDays(days), at));
}

// At most two neighbouring units are shown and a zero second one is left out. 306000 ms are 306 s
// = 5 * 60 + 6, so "5 min 6 s"; 7500000 ms are 7200 s + 300 s, so "2 h 5 min".
void TestOptionValues::spans_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a second") << qint64(400) << "0 s";
    QTest::newRow("rounded") << qint64(4600) << "5 s";
    QTest::newRow("minutes") << qint64(306000) << "5 min 6 s";
    QTest::newRow("whole minutes") << qint64(120000) << "2 min";
    QTest::newRow("hours") << qint64(7500000) << "2 h 5 min";
    QTest::newRow("whole hours") << qint64(7200000) << "2 h";
}

void TestOptionValues::spans() {
    QFETCH(qint64, ms);
    QTEST(spanText(ms), "text");
}

TORVIK_TEST_MAIN(TestOptionValues)
#include "test_optionvalues.moc"
