/*
 * Checks how splitReplyInto() cuts a reply line at its first two blanks into function, value and
 * unit. The same rows run twice: once into fresh fields and once into fields that still hold an
 * earlier reply, which must leave no trace.
 */
#include "core/Reply.h"

#include "support/TestMain.h"

namespace {

struct Fields {
    QString function;
    QString value;
    QString unit;
};

// The fields a reply line leaves in those of the last reply.
Fields split(const QString& line, Fields fields = {}) {
    // Named so that the bytes outlive the view passed to splitReplyInto().
    const QByteArray latin1 = line.toLatin1();
    splitReplyInto(QLatin1String(latin1.constData(), latin1.size()), fields.function, fields.value,
                   fields.unit);
    return fields;
}

} // namespace

class TestReply : public QObject {
    Q_OBJECT

private slots:
    void splitsLinesWithMissingFields_data();
    void splitsLinesWithMissingFields();
    // Qt Test finds rows by the _data name, so this forwards to the other test's table.
    void splitsIntoTheLastReplysFields_data() { splitsLinesWithMissingFields_data(); }
    void splitsIntoTheLastReplysFields();
};

void TestReply::splitsLinesWithMissingFields_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");

    QTest::newRow("no blank") << "OL"
                              << ""
                              << ""
                              << "OL";
    // The last piece is always the unit: with one blank, 1.0 lands there and the value is missing.
    QTest::newRow("one blank") << "DC 1.0"
                               << "DC"
                               << ""
                               << "1.0";
    QTest::newRow("unit with blanks") << "DC 1.0 m V x"
                                      << "DC"
                                      << "1.0"
                                      << "m V x";
    QTest::newRow("empty line") << ""
                                << ""
                                << ""
                                << "";
    QTest::newRow("only the first o is raised") << "RES 1 kohmo"
                                                << "RES"
                                                << "1"
                                                << "kOhmo";
}

void TestReply::splitsLinesWithMissingFields() {
    QFETCH(QString, line);
    const Fields fields = split(line);
    QTEST(fields.function, "function");
    QTEST(fields.value, "value");
    QTEST(fields.unit, "unit");
    // A field the line lacks is null, not empty.
    QCOMPARE(fields.function.isNull(), line.count(' ') < 1);
    QCOMPARE(fields.value.isNull(), line.count(' ') < 2);
}

// Whatever the fields held before, they end as a fresh split gives them, down to null or empty.
void TestReply::splitsIntoTheLastReplysFields() {
    QFETCH(QString, line);
    const Fields expected = split(line);
    const auto same = [](const QString& got, const QString& want) {
        // QString's == takes null and empty as equal, so isNull() is compared as well.
        return got == want && got.isNull() == want.isNull();
    };
    // The earlier replies vary in length, in missing fields and in whether the o is already
    // raised; "DC  " leaves empty fields rather than null ones.
    for (const char* before : {"", "OL", "DC 1.234 V", "RES 1.205 kohm", "RES 1.205 kOhm",
                               "TEMP 22.8 ^C", "DC  ", "FR 50.00 kohmo"}) {
        // The inner split fills the fields from the earlier reply, and the outer one overwrites
        // them with the row's line.
        const Fields fields = split(line, split(QString::fromLatin1(before)));
        QVERIFY2(same(fields.function, expected.function) && same(fields.value, expected.value) &&
                     same(fields.unit, expected.unit),
                 before);
    }
}

TORVIK_TEST_MAIN(TestReply)
#include "test_reply.moc"
