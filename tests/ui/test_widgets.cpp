#include "ui/Widgets.h"

#include "support/TestMain.h"

#include <QAccessibleInterface>
#include <QLabel>

namespace {

// The pixels a repaint of `region` leaves, over the window's ground as on the screen.
QImage repainted(QWidget& box, const QRegion& region) {
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(box.palette().color(QPalette::Window));
    box.render(&image, QPoint(), region, QWidget::DrawChildren);
    return image;
}

// At most one level apart in every channel of every pixel: the reading group copies its frame
// from a picture of it drawn once, and where the frame is half transparent the two ways of
// blending it over the ground may round a level apart.
bool sameToRounding(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 1 || qAbs(qGreen(p) - qGreen(q)) > 1 ||
                qAbs(qBlue(p) - qBlue(q)) > 1 || qAbs(qAlpha(p) - qAlpha(q)) > 1)
                return false;
        }
    }
    return true;
}

QString spokenName(QLabel& label) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&label);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

class TestWidgets : public QObject {
    Q_OBJECT

private slots:
    // A reading group box repaints as a plain one, whether or not the area reaches the title it
    // leaves out, and after a change of what its frame is drawn for.
    void readingGroupRepaintsAsAPlainGroupBox_data() {
        QTest::addColumn<QRegion>("region");
        QTest::newRow("below the title") << QRegion(10, 24, 120, 30);
        QTest::newRow("over the title's first letters") << QRegion(6, 0, 12, 12);
        QTest::newRow("two areas, one on the title")
            << QRegion(10, 30, 60, 20) + QRegion(30, 2, 20, 8);
        QTest::newRow("the whole box") << QRegion(0, 0, 177, 58);
    }

    void readingGroupRepaintsAsAPlainGroupBox() {
        QFETCH(QRegion, region);
        QGroupBox plain(QStringLiteral("Relative Delta:"));
        ui::ReadingGroup reading(QStringLiteral("Relative Delta:"));
        for (QGroupBox* box : {&plain, static_cast<QGroupBox*>(&reading)})
            box->setGeometry(0, 0, 177, 58);
        QVERIFY(sameToRounding(repainted(reading, region), repainted(plain, region)));
        // Asked again with the title's place and the frame kept from before.
        QVERIFY(sameToRounding(repainted(reading, region), repainted(plain, region)));
        reading.setTitle(QStringLiteral("Min-Value:"));
        plain.setTitle(QStringLiteral("Min-Value:"));
        QVERIFY(sameToRounding(repainted(reading, region), repainted(plain, region)));
        for (QGroupBox* box : {&plain, static_cast<QGroupBox*>(&reading)}) {
            box->setGeometry(0, 0, 150, 70);
            box->setDisabled(true);
        }
        QVERIFY(sameToRounding(repainted(reading, region), repainted(plain, region)));
    }

    // A kept line repaints as the style draws a plain one, in pieces and after a change of
    // what it was drawn for.
    void bevelRepaintsAsAPlainLine_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRegion>("region");
        QTest::newRow("column line, a row across it")
            << int(QFrame::VLine) << QSize(2, 300) << QRegion(0, 120, 2, 16);
        QTest::newRow("column line, two rows")
            << int(QFrame::VLine) << QSize(2, 300) << QRegion(0, 0, 2, 16) + QRegion(1, 280, 1, 20);
        QTest::newRow("separator, whole")
            << int(QFrame::HLine) << QSize(225, 2) << QRegion(0, 0, 225, 2);
    }

    void bevelRepaintsAsAPlainLine() {
        QFETCH(int, shape);
        QFETCH(QSize, size);
        QFETCH(QRegion, region);
        QWidget ground;
        QFrame* kept = ui::bevel(&ground, QRect(QPoint(), size), QFrame::Shape(shape));
        QVERIFY(dynamic_cast<ui::Bevel*>(kept));
        auto* reference = new QFrame(&ground);
        reference->setFrameShape(QFrame::Shape(shape));
        reference->setFrameShadow(QFrame::Sunken);
        reference->setGeometry(kept->geometry());
        QCOMPARE(repainted(*kept, region), repainted(*reference, region));
        QCOMPARE(repainted(*kept, region), repainted(*reference, region));

        QPalette red = kept->palette();
        red.setColor(QPalette::Dark, Qt::red);
        for (QFrame* line : {kept, reference})
            line->setPalette(red);
        QCOMPARE(repainted(*kept, region), repainted(*reference, region));
        kept->resize(size + QSize(0, 1));
        reference->resize(size + QSize(0, 1));
        QCOMPARE(repainted(*kept, region), repainted(*reference, region));
    }

    // Quiet only while nothing listens: once an assistive technology starts, the labels speak
    // their texts, also the texts set afterwards.
    void readingLabelsSpeakTheirTextsOnceListenedTo() {
        QLabel label(QStringLiteral("1.234 V"));
        ui::QuietReadingLabels quiet;
        quiet.add(&label);
        QVERIFY(!QAccessible::isActive());
        label.setText(QStringLiteral("1.235 V"));
        QCOMPARE(label.text(), QStringLiteral("1.235 V"));

        quiet.accessibilityActiveChanged(true);
        QCOMPARE(spokenName(label), QStringLiteral("1.235 V"));
        label.setText(QStringLiteral("OL"));
        QCOMPARE(spokenName(label), QStringLiteral("OL"));

        quiet.accessibilityActiveChanged(false);
        quiet.accessibilityActiveChanged(true);
        QCOMPARE(spokenName(label), QStringLiteral("OL"));
    }
};

TORVIK_TEST_MAIN(TestWidgets)
#include "test_widgets.moc"
