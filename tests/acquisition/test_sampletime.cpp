/*
 * Checks how typed sample-time text is judged, converted to ticks and written back, and what that
 * does to the window's OK button. A table pairs texts with verdicts, a second test calls the
 * conversions directly, and a third types into a real window. A tick is half of the typed unit, so
 * "1.5" is 3 ticks.
 */
#include "acquisition/SamTime.h"

#include "support/TestMain.h"

#include <QLineEdit>
#include <QPushButton>

// Lets the verdict travel in a QVariant, which the test table and QTEST both need.
Q_DECLARE_METATYPE(SampleTimeVerdict)

class TestSampleTime : public QObject {
    Q_OBJECT

private slots:
    void judgesTheText_data();
    void judgesTheText();
    void readsAndWritesPeriods();
    void emptyTextLeavesTheButtonAlone();
};

void TestSampleTime::judgesTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<SampleTimeVerdict>("verdict");
    const auto ok = SampleTimeVerdict::Enable;
    const auto no = SampleTimeVerdict::Disable;
    QTest::newRow("whole") << "2" << ok;
    QTest::newRow("point zero") << "2.0" << ok;
    QTest::newRow("half") << "2.5" << ok;
    QTest::newRow("leading point") << ".5" << ok;
    QTest::newRow("zero") << "0" << ok;
    QTest::newRow("zeros") << "00000000" << ok;
    // Digits may be missing on one side of the point but not on both: "2." reads as 4 ticks below,
    // while "." is refused by judge and reader alike.
    QTest::newRow("trailing point") << "2." << ok;
    QTest::newRow("lone point") << "." << no;
    // 2.25 would be 4.5 ticks and 2.7 would be 5.4; neither is a whole number of ticks.
    QTest::newRow("quarter") << "2.25" << no;
    QTest::newRow("seven tenths") << "2.7" << no;
    QTest::newRow("two points") << "1.0.5" << no;
    QTest::newRow("minus") << "-1" << no;
    QTest::newRow("exponent") << "1e3" << no;
    QTest::newRow("comma") << "2,5" << no;
    QTest::newRow("empty") << "" << SampleTimeVerdict::KeepButton;
}

void TestSampleTime::judgesTheText() {
    QFETCH(QString, text);
    QTEST(judgeSampleTimeText(text), "verdict");
}

void TestSampleTime::readsAndWritesPeriods() {
    int ticks = 0;
    QVERIFY(sampleTicksFromText("1.5", ticks));
    QCOMPARE(ticks, 3);
    // Eight nines double to 199999998, which still fits a 32-bit int.
    QVERIFY(sampleTicksFromText("99999999", ticks));
    QCOMPARE(ticks, 199999998);
    QVERIFY(sampleTicksFromText("2.", ticks));
    QCOMPARE(ticks, 4);
    QVERIFY(!sampleTicksFromText(".", ticks));
    QCOMPARE(samplePeriodText(3), QString("1.5"));
    QCOMPARE(samplePeriodText(0), QString("0.0"));
    QCOMPARE(samplePeriodText(199999998), QString("99999999.0"));
}

void TestSampleTime::emptyTextLeavesTheButtonAlone() {
    TSampleTimeWindow window;
    window.TimeEdit->setText("2.7");
    QVERIFY(!window.OKBtn->isEnabled());
    // Clearing is tried from both button states, since one alone could not tell "keep" from a
    // fixed setting.
    window.TimeEdit->clear();
    QVERIFY(!window.OKBtn->isEnabled());
    window.TimeEdit->setText("2.5");
    QVERIFY(window.OKBtn->isEnabled());
    window.TimeEdit->clear();
    QVERIFY(window.OKBtn->isEnabled());
}

TORVIK_TEST_MAIN(TestSampleTime)
#include "test_sampletime.moc"
