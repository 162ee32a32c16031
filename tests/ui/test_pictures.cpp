/*
 * Renders the program's pictures at several sizes and pixel ratios and inspects the result:
 * dimensions, sharp edges, clear borders, the hole in the degree ring, lamp colours and the stored
 * icon file. The tests share no state; they draw afresh through Pictures and pass the images to
 * small helpers that scan the alpha channel. Sizes are given in logical pixels but pixels are read
 * in device pixels, so coordinates are multiplied by the ratio where the two meet.
 */
#include "ui/Pictures.h"

#include "support/TestMain.h"

using Pictures::Picture;

Q_DECLARE_METATYPE(Picture)

namespace {

// Any alpha above zero counts, so a single faint pixel at a smoothed edge is enough.
bool hasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// Tolerates no alpha at all in the outermost rows and columns. A null image has no border to look
// at and passes, so callers need another check that something was drawn.
bool borderIsClear(const QImage& image) {
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, 0)) || qAlpha(image.pixel(x, image.height() - 1)))
            return false;
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(0, y)) || qAlpha(image.pixel(image.width() - 1, y)))
            return false;
    return true;
}

// The bounding box of the largest clear region that does not reach the image's border: a hole
// enclosed by ink. Empty if there is none.
QRect largestHole(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    // Alpha below 64, a quarter of full, still counts as clear, so faint smoothing along the inner
    // edge does not make the hole smaller.
    const auto clear = [&](int x, int y) { return qAlpha(image.pixel(x, y)) < 64; };
    QVector<bool> seen(w * h, false);
    QRect largest;
    int largestArea = 0;
    // Each clear pixel not seen yet starts a flood fill that marks its whole region, so a region
    // is measured once, from its first pixel in reading order.
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[y0 * w + x0] || !clear(x0, y0))
                continue;
            QVector<QPoint> todo{{x0, y0}};
            // Marked when it enters the list, not when it leaves, so that no pixel is listed twice
            // and area stays an exact count.
            seen[y0 * w + x0] = true;
            QRect bounds;
            int area = 0;
            bool open = false;
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                // Uniting with the null rectangle gives the other one, so the first pixel sets the
                // bounds; pixels (3, 4) and (5, 6) together give a box of 3 x 3.
                bounds |= QRect(p, QSize(1, 1));
                ++area;
                // One pixel on the border makes the whole region open. The fill still runs to its
                // end, or the rest of the region would later start anew and could pass for a hole.
                open |= p.x() == 0 || p.y() == 0 || p.x() == w - 1 || p.y() == h - 1;
                // Only the four direct neighbours: clear pixels that touch at a corner are not
                // joined, so a thin diagonal outline still encloses its hole.
                for (const QPoint& d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = p + d;
                    // Must come before the next test, which uses n as an index into seen and as a
                    // pixel position.
                    if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h)
                        continue;
                    if (seen[n.y() * w + n.x()] || !clear(n.x(), n.y()))
                        continue;
                    seen[n.y() * w + n.x()] = true;
                    todo << n;
                }
            }
            // Compares the count of clear pixels, not the size of the box; of two equal holes the
            // first one found stays.
            if (!open && area > largestArea) {
                largestArea = area;
                largest = bounds;
            }
        }
    return largest;
}

QRgb at(const QImage& image, int x, int y) {
    return image.pixel(x, y);
}

} // namespace

// A slot ending in _data fills the table for the test of the same name, which then runs once for
// each row. A failed QCOMPARE or QVERIFY leaves the function, so later lines may rely on the
// checks before them.
class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void drawnAtTheRequestedSizeAndRatio_data();
    void drawnAtTheRequestedSizeAndRatio();
    void edgesFallOnWholePixels_data();
    void edgesFallOnWholePixels();
    void degreePicturesFitTheirBoxes_data();
    void degreePicturesFitTheirBoxes();
    void degreeRingHasAnOpenHole_data();
    void degreeRingHasAnOpenHole();
    void lampsAreDarkOrBright();
    void iconsCarryBothRatios();
    void nothingForAnEmptySize();
    void programIconFileMatchesTheDrawing();
};

void TestPictures::drawnAtTheRequestedSizeAndRatio_data() {
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QSize>("size");

    const struct {
        const char* name;
        Picture picture;
        QSize size;
    } rows[] = {
        {"degree Celsius", Picture::DegreeCelsius, {82, 65}},
        {"degree Fahrenheit", Picture::DegreeFahrenheit, {41, 31}},
        {"plus", Picture::PlusSign, {30, 30}},
        {"minus", Picture::MinusSign, {30, 30}},
        {"TxD off", Picture::TxDOff, {15, 15}},
        {"TxD on", Picture::TxDOn, {15, 15}},
        {"RxD off", Picture::RxDOff, {15, 15}},
        {"RxD on", Picture::RxDOn, {15, 15}},
        {"not acknowledged", Picture::NotAcknowledged, {93, 47}},
        {"transmission stopped", Picture::TransmissionStopped, {100, 50}},
        {"reset", Picture::Reset, {24, 24}},
        {"exit", Picture::Exit, {32, 32}},
        {"digital", Picture::Digital, {32, 32}},
        {"analog", Picture::Analog, {32, 32}},
        {"list", Picture::List, {32, 32}},
        {"graph", Picture::Graph, {32, 32}},
        {"trans", Picture::Trans, {32, 32}},
        {"sample time", Picture::SampleTime, {32, 32}},
        {"interface", Picture::Interface, {32, 32}},
        {"first value", Picture::FirstValue, {16, 16}},
        {"last value", Picture::LastValue, {16, 16}},
        {"last page", Picture::LastPage, {16, 16}},
        {"next page", Picture::NextPage, {16, 16}},
        {"last line", Picture::LastLine, {16, 16}},
        {"next line", Picture::NextLine, {16, 16}},
        {"auto lamp on", Picture::AutoLampOn, {15, 25}},
        {"auto lamp off", Picture::AutoLampOff, {15, 25}},
        {"program icon", Picture::ProgramIcon, {48, 48}},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << row.picture << row.size;
}

void TestPictures::drawnAtTheRequestedSizeAndRatio() {
    QFETCH(Picture, picture);
    QFETCH(QSize, size);
    for (qreal dpr : {1.0, 2.0}) {
        const QPixmap pixmap = Pictures::picture(picture, size, dpr);
        // The pixmap's size is in device pixels: 15 x 25 at ratio 2 must give 30 x 50, while the
        // device independent size stays 15 x 25.
        QCOMPARE(pixmap.size(), size * dpr);
        QCOMPARE(pixmap.devicePixelRatio(), dpr);
        QCOMPARE(pixmap.deviceIndependentSize().toSize(), size);
        QVERIFY(hasInk(pixmap.toImage()));
    }
}

void TestPictures::edgesFallOnWholePixels_data() {
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("inside");  // at 1x; the last pixel of the shape
    QTest::addColumn<QPoint>("outside"); // the pixel next to it
    QTest::addColumn<QColor>("colour");

    // Together with the next row this pins the bar from both sides: rows 13 and 16 are white, rows
    // 12 and 17 are not. At ratio 2 the bar's edges are then device rows 26 and 33.
    QTest::newRow("minus bar, top edge") << Picture::MinusSign << QSize(30, 30) << QPoint(15, 13)
                                         << QPoint(15, 12) << QColor(Qt::white);
    QTest::newRow("minus bar, bottom edge") << Picture::MinusSign << QSize(30, 30) << QPoint(15, 16)
                                            << QPoint(15, 17) << QColor(Qt::white);
    QTest::newRow("plus bar, left edge") << Picture::PlusSign << QSize(30, 30) << QPoint(13, 10)
                                         << QPoint(12, 10) << QColor(Qt::white);
    QTest::newRow("first value bar") << Picture::FirstValue << QSize(16, 16) << QPoint(8, 3)
                                     << QPoint(8, 4) << QColor(Qt::black);
    // The outline is one logical pixel wide and lies on the image's left edge: column 0 has the
    // grey, column 1 must not.
    QTest::newRow("auto lamp outline") << Picture::AutoLampOn << QSize(15, 25) << QPoint(0, 12)
                                       << QPoint(1, 12) << QColor(128, 128, 128);
    QTest::newRow("toolbar list line")
        << Picture::List << QSize(32, 32) << QPoint(18, 11) << QPoint(18, 12) << QColor(Qt::black);
}

void TestPictures::edgesFallOnWholePixels() {
    QFETCH(Picture, picture);
    QFETCH(QSize, size);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    QFETCH(QColor, colour);
    for (int dpr : {1, 2}) {
        const QImage image = Pictures::image(picture, size, dpr);
        // Every device pixel of the logical pixel inside has the full colour, the next one none.
        const QPoint step = outside - inside;
        // At ratio 2 the logical pixel (15, 13) covers columns 30 and 31 of rows 26 and 27, and
        // all four must match exactly; a smoothed edge would fail here.
        for (int dy = 0; dy < dpr; ++dy)
            for (int dx = 0; dx < dpr; ++dx)
                QCOMPARE(QColor::fromRgba(at(image, inside.x() * dpr + dx, inside.y() * dpr + dy)),
                         colour);
        // Picks the device pixel of the inside pixel that touches the outside one. A step right or
        // down starts from the far side, hence dpr - 1; a step left or up starts from the near
        // side. At ratio 2, going from (15, 16) to (15, 17) gives in (30, 33) and out (30, 34);
        // going from (15, 13) to (15, 12) gives (30, 26) and (30, 25).
        const QPoint in =
            inside * dpr + QPoint(std::max(step.x(), 0), std::max(step.y(), 0)) * (dpr - 1);
        const QPoint out = in + step;
        QVERIFY2(QColor::fromRgba(at(image, out.x(), out.y())) != colour,
                 qPrintable(QStringLiteral("%1x at %2,%3").arg(dpr).arg(out.x()).arg(out.y())));
    }
}

void TestPictures::degreePicturesFitTheirBoxes_data() {
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QSize>("size");

    // The two boxes of width 49 differ only in height, so a drawing fitted to the width alone
    // would show up in the flat one.
    for (const QSize& size : {QSize(82, 65), QSize(41, 31), QSize(49, 40), QSize(49, 25)}) {
        const QByteArray box =
            QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
        QTest::newRow("C " + box) << Picture::DegreeCelsius << size;
        QTest::newRow("F " + box) << Picture::DegreeFahrenheit << size;
    }
}

void TestPictures::degreePicturesFitTheirBoxes() {
    QFETCH(Picture, picture);
    QFETCH(QSize, size);
    const QImage image = Pictures::image(picture, size, 2);
    QVERIFY(borderIsClear(image));
    // Counts opaque pixels. At 82 x 65 the image has 164 x 130 = 21320 pixels, so more than 1776
    // must be opaque. A null image passes the border check but fails the final one, as 0 is not
    // greater than 0.
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // A fully clear pixel has no visible colour, so only the others must be free of red
            // and green.
            if (qAlpha(c) == 0)
                continue;
            QCOMPARE(qRed(c), 0);
            QCOMPARE(qGreen(c), 0);
            // The comparison adds 0 or 1, so partly transparent edge pixels do not count.
            blue += qAlpha(c) == 255;
        }
    // Ring and letter together cover a fair part of the box.
    QVERIFY(blue > image.width() * image.height() / 12);
}

void TestPictures::degreeRingHasAnOpenHole_data() {
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("dpr");
    for (const QSize& size : {QSize(41, 31), QSize(49, 25), QSize(49, 40), QSize(82, 65)})
        for (qreal dpr : {1.0, 2.0}) {
            const QByteArray tag = QByteArray::number(size.width()) + "x" +
                                   QByteArray::number(size.height()) + " at " +
                                   QByteArray::number(dpr) + "x";
            QTest::newRow("C " + tag) << Picture::DegreeCelsius << size << dpr;
            QTest::newRow("F " + tag) << Picture::DegreeFahrenheit << size << dpr;
        }
}

// A ring whose hole closes up reads as a dot ("•C"): the hole must be open and wide enough to
// see, in the upper left, before the letter.
void TestPictures::degreeRingHasAnOpenHole() {
    QFETCH(Picture, picture);
    QFETCH(QSize, size);
    QFETCH(qreal, dpr);
    const QImage image = Pictures::image(picture, size, dpr);
    const QRect hole = largestHole(image);
    QVERIFY2(!hole.isEmpty(), "no hole inside the ring");
    // Three logical pixels: 3 device pixels at ratio 1, 6 at ratio 2.
    const int seen = qCeil(3 * dpr);
    QVERIFY2(hole.width() >= seen && hole.height() >= seen,
             qPrintable(QStringLiteral("hole %1 x %2").arg(hole.width()).arg(hole.height())));
    // right() is the last column inside the hole. In a 41 x 31 image at ratio 1 it may be at most
    // 19, and bottom() at most 14.
    QVERIFY(hole.right() < image.width() / 2);
    QVERIFY(hole.bottom() < image.height() / 2);
}

void TestPictures::lampsAreDarkOrBright() {
    // Samples one pixel a little to the right of and below the exact middle, which is (7, 7).
    const auto centre = [](Picture lamp) {
        return QColor::fromRgba(Pictures::image(lamp, QSize(15, 15)).pixel(9, 10));
    };
    // A lit lamp needs more than 200 in its own colour, a dark one between 61 and 159, so neither
    // can pass for the other, and a dark lamp cannot be plain black.
    QVERIFY(centre(Picture::TxDOn).red() > 200 && centre(Picture::TxDOn).green() < 60);
    QVERIFY(centre(Picture::TxDOff).red() < 160 && centre(Picture::TxDOff).red() > 60);
    QVERIFY(centre(Picture::RxDOn).green() > 200 && centre(Picture::RxDOn).red() < 60);
    QVERIFY(centre(Picture::RxDOff).green() < 160 && centre(Picture::RxDOff).green() > 60);
}

void TestPictures::iconsCarryBothRatios() {
    const QIcon icon = Pictures::icon(Picture::Graph, QSize(32, 32));
    QCOMPARE(icon.pixmap(QSize(32, 32), 1.0).size(), QSize(32, 32));
    // QIcon does not enlarge a pixmap beyond the size it holds, so 64 x 64 comes back only if the
    // icon carries a picture drawn for ratio 2.
    QCOMPARE(icon.pixmap(QSize(32, 32), 2.0).size(), QSize(64, 64));
    const QList<QSize> sizes = Pictures::programIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(256, 256)));
}

// Covers both ways to have no pixels: a side of zero length and a ratio of zero.
void TestPictures::nothingForAnEmptySize() {
    QVERIFY(Pictures::image(Picture::Exit, QSize(0, 32)).isNull());
    QVERIFY(Pictures::picture(Picture::Exit, QSize(32, 32), 0).isNull());
}

void TestPictures::programIconFileMatchesTheDrawing() {
    const QString path = QFINDTESTDATA("../../acquisition/resources/TORVIK.png");
    QVERIFY(!path.isEmpty());
    QImage file(path);
    // Checked before the loop, which reads a fixed 256 x 256 pixels from the file.
    QCOMPARE(file.size(), QSize(256, 256));
    QVERIFY(file.hasAlphaChannel());
    // Both images are brought to the same format, with colours not multiplied by alpha, so their
    // channels can be compared directly.
    file = file.convertToFormat(QImage::Format_ARGB32);
    const QImage drawn = Pictures::image(Picture::ProgramIcon, QSize(256, 256))
                             .convertToFormat(QImage::Format_ARGB32);
    // The largest difference in any single channel of any pixel, not a sum or an average: one
    // pixel with blue 30 against 21 gives 9 and fails, however well the rest agrees.
    int worst = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb a = file.pixel(x, y);
            const QRgb b = drawn.pixel(x, y);
            worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                              qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))});
        }
    // After a change to the drawing, save Pictures::image(ProgramIcon, {256, 256}) over the file.
    QVERIFY2(worst <= 8, qPrintable(QStringLiteral("differs by %1").arg(worst)));
}

TORVIK_TEST_MAIN(TestPictures)
#include "test_pictures.moc"
