/*
 * Drives a TListWindow over a temporary sample store and in-memory tables, and checks its
 * painting, paging, edits, counter and print group. init() builds a fresh window for each test and
 * data row, and addSamples() puts the same records into the tables and the store. compareRows()
 * then renders the window without its children and compares that image with one drawn
 * independently by expected(). Paging depends on how many rows the latest repaint fitted, so tests
 * resize and render before they give a command. Store errors show up as requests in FakeDialogs,
 * and only after the event loop has turned.
 */
#include "list/List.h"

#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "fakes/FakeDialogs.h"
#include "support/TestMain.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace {

// The least height that shows rows 0 to lastRow whole: the rows start at 30 and take 15 each, so
// heightFor(9) is 180 and gives ten rows.
int heightFor(int lastRow) {
    return 30 + 15 * (lastRow + 1);
}

// Builds a record from its index and tag alone, so a test can work out again what the store should
// hold. sample(3) has the time "n:3", the reading "3.000 mV" and the function AC. The tag tells
// apart two records written at the same index.
SampleRecord sample(qint32 index, const QString& tag = QStringLiteral("n")) {
    SampleRecord r;
    r.TimeText = QStringLiteral("%1:%2").arg(tag).arg(index);
    r.ReadingText = QStringLiteral("%1.000 mV").arg(index);
    r.FunctionCode = index % 2 ? QStringLiteral("AC") : QStringLiteral("DC");
    r.Value = index;
    return r;
}

using Rows = QList<ListRow>;

// Rows for neighbouring records: screen row firstRow + r holds record first + r. consecutive(50,
// 100, 20) puts records 50 to 149 on rows 20 to 119.
Rows consecutive(qint32 first, int count, int firstRow = 0,
                 const QString& tag = QStringLiteral("n")) {
    Rows rows;
    for (int r = 0; r < count; ++r)
        rows.append({firstRow + r, first + r, sample(first + r, tag)});
    return rows;
}

QColor background(const QWidget& w) {
    return w.palette().color(QPalette::Window);
}

// The window's own painting, without its child controls.
QImage rendered(TListWindow& w) {
    QImage image(w.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels. Both images start from the same background, so that only
    // what is painted can make them differ.
    image.fill(background(w));
    // Leaving out DrawChildren keeps the controls off the image. The paint event runs at once,
    // also for a hidden window, so a call to this function counts as a repaint and sets the page
    // size for later commands.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// What the window must paint: each row's four texts with their tops at 30 + 15 r.
QImage expected(const TListWindow& w, const Rows& rows) {
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(background(w));
    QPainter p(&image);
    const QFont font = TListWindow::rowFont();
    p.setFont(font);
    p.setPen(Qt::black);
    const int ascent = QFontMetrics(font).ascent();
    for (const ListRow& row : rows) {
        // drawText() takes the baseline, so the ascent of the window's own row font is added to
        // the row's top. Row 2 has its top at 60.
        const int baseline = 30 + 15 * row.row + ascent;
        // Records are indexed from zero but numbered from one on screen: index 4 reads "5.". The
        // index is widened first, so that adding one cannot overflow a qint32.
        p.drawText(5, baseline, QString::number(qint64(row.index) + 1) + '.');
        p.drawText(110, baseline, row.record.TimeText);
        p.drawText(188, baseline, row.record.ReadingText);
        p.drawText(285, baseline, row.record.FunctionCode);
    }
    return image;
}

// Takes the pixel in the middle of the lamp's picture, away from its edges.
QColor lampColour(const TListWindow& w) {
    const QImage lamp = w.AutoLed->pixmap().toImage();
    return lamp.pixelColor(lamp.width() / 2, lamp.height() / 2);
}

// The lamp is Lime while the view follows the newest sample and Red in manual mode.
const QColor Lime(0, 255, 0);
const QColor Red(255, 0, 0);

} // namespace

class TestListWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void frameAndRowArea();
    void controlsStandInTheirPlaces_data();
    void controlsStandInTheirPlaces();
    void rowsDrawnAtTheirPlaces_data();
    void rowsDrawnAtTheirPlaces();
    void manualViewShowsRecordsBeyondTheNewestSample();
    void storeReadFailure_data();
    void storeReadFailure();
    void navigationButtonsAndLamp_data();
    void navigationButtonsAndLamp();
    void keysPageAsTheButtons_data();
    void keysPageAsTheButtons();
    void anEditKeepsItsKeys();
    void positionEdit();
    void counterFreezesWhileHidden();
    void aNewSampleRedrawsOnlyWhatItChanges();
    void newSampleInManualModeReadsNothing();
    void otherWindowsRestartTheView();
    void printGroup();
    void pagingThroughMillionsOfSamples();

private:
    void addSamples(int count, const QString& tag = QStringLiteral("n"));
    // Cuts the store in the middle of record `index`, so reading it fails.
    void damageStoreAt(qint32 index);
    void compareRows(const Rows& rows);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<SampleTables> tables_;
    std::unique_ptr<SampleStore> store_;
    FakeDialogs dialogs_;
    std::unique_ptr<TListWindow> window_;
};

// Runs before each test and again for each data row, so sample counts, store contents and window
// state do not carry over.
void TestListWindow::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    tables_ = std::make_unique<SampleTables>();
    store_ = std::make_unique<SampleStore>();
    store_->create(dir_->filePath(SampleStore::FileName));
    // The dialogs are a plain member that outlives a single test, so the requests recorded by the
    // previous one have to be dropped here.
    dialogs_.clear();
    window_ = std::make_unique<TListWindow>(*tables_, *store_, dialogs_);
}

// Goes backwards through init(): the window was built on the store and the tables, and the store's
// file lies in the directory, so the directory goes last.
void TestListWindow::cleanup() {
    window_.reset();
    store_.reset();
    tables_.reset();
    dir_.reset();
}

// Both places get the record because the views differ in their source: the AUTO view takes the
// newest samples from the tables, the manual view reads the store.
void TestListWindow::addSamples(int count, const QString& tag) {
    for (int i = 0; i < count; ++i) {
        // The tables hand out the index. After restartCount() it starts at 0 again, and the
        // store's old records are overwritten from the front.
        const qint32 index = tables_->advance();
        store_->write(index, sample(index, tag));
        tables_->add(sample(index, tag), index);
    }
}

void TestListWindow::damageStoreAt(qint32 index) {
    // Record `index` starts at index * Size. With index 7, records 0 to 6 stay whole and only 20
    // bytes of record 7 are left; with 0 no record can be read whole.
    QVERIFY(QFile::resize(store_->path(), qint64(index) * SampleRecord::Size + 20));
}

// Each call repaints the window, which matters to tests that count failed repaints. QCOMPARE
// returns from this helper only: a mismatch is recorded as a failure, but the calling test runs
// on.
void TestListWindow::compareRows(const Rows& rows) {
    QCOMPARE(rendered(*window_), expected(*window_, rows));
}

void TestListWindow::frameAndRowArea() {
    TListWindow& w = *window_;
    QCOMPARE(w.windowTitle(), QStringLiteral("Zorvan- LIST"));
    QCOMPARE(w.size(), QSize(445, 435));
    QCOMPARE(w.pos(), QPoint(516, 200));
    // The width is the layout's; the height is free.
    QCOMPARE(w.minimumWidth(), 445);
    QCOMPARE(w.maximumWidth(), 445);
    w.show(); // a hidden window gets its resize events when it is shown
    w.resize(600, 700);
    // The width asked for, 600, is held at 445, while the height is taken as given. The row area
    // gets the rest below its top: 700 - 31 = 669.
    QCOMPARE(w.size(), QSize(445, 700));
    QCOMPARE(w.listRect(), QRect(0, 31, 330, 669));
    for (const QFrame* line : w.ColumnLines) {
        QCOMPARE(line->y(), 0);
        QCOMPARE(line->height(), 700);
        QCOMPARE(line->width(), 2);
    }
    QCOMPARE(w.ColumnLines[0]->x(), 94);
    QCOMPARE(w.ColumnLines[3]->x(), 330);
    // Shrinking has to move the same things back: the row area is now 100 - 31 = 69 high and the
    // column lines end at 100.
    w.resize(445, 100);
    QCOMPARE(w.listRect(), QRect(0, 31, 330, 69));
    QCOMPARE(w.ColumnLines[2]->height(), 100);

    // State before the first UpdateList(): the counter is empty rather than "0", the view is in
    // AUTO, and Pos is disabled because its edit holds nothing.
    QVERIFY(w.CountLabel->text().isEmpty());
    QVERIFY(w.view().autoFollow());
    QCOMPARE(lampColour(w), Lime);
    QVERIFY(!w.PosBtn->isEnabled());
    QCOMPARE(w.PosBtn->text(), QStringLiteral("Pos"));
    QCOMPARE(w.ListPos->maxLength(), 8);
}

// The rectangles are in window coordinates, also for controls that sit inside a group.
void TestListWindow::controlsStandInTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("inWindow");
    QTest::newRow("caption band") << "CaptionBand" << QRect(0, 0, 331, 28);
    QTest::newRow("counter group") << "CounterGroup" << QRect(338, 0, 107, 57);
    QTest::newRow("navigation group") << "NavigationGroup" << QRect(340, 56, 103, 193);
    QTest::newRow("first value") << "FirstValue" << QRect(352, 72, 30, 30);
    QTest::newRow("last value") << "LastValue" << QRect(404, 72, 30, 30);
    QTest::newRow("last page") << "LastPage" << QRect(352, 102, 30, 30);
    QTest::newRow("next page") << "NextPage" << QRect(404, 102, 30, 30);
    QTest::newRow("last line") << "LastLine" << QRect(352, 132, 30, 30);
    QTest::newRow("next line") << "NextLine" << QRect(404, 132, 30, 30);
    QTest::newRow("position edit") << "ListPos" << QRect(349, 172, 88, 23);
    QTest::newRow("Pos") << "PosBtn" << QRect(349, 195, 88, 17);
    QTest::newRow("AUTO") << "AutoLabel" << QRect(365, 216, 72, 25);
    QTest::newRow("lamp") << "AutoLed" << QRect(350, 216, 15, 25);
    QTest::newRow("print group") << "PrintGroup" << QRect(340, 250, 103, 123);
    QTest::newRow("print begin") << "PrintBegin" << QRect(356, 270, 75, 23);
    QTest::newRow("print end") << "PrintEnd" << QRect(356, 310, 75, 23);
    QTest::newRow("Print") << "PrintBtn" << QRect(349, 338, 89, 29);
}

void TestListWindow::controlsStandInTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, inWindow);
    TListWindow& w = *window_;
    // The data function runs before init() has built a window, so its rows can only name the
    // controls. This map finds them in the current window.
    const std::map<QString, QWidget*> controls{{"CaptionBand", w.CaptionBand},
                                               {"CounterGroup", w.CounterGroup},
                                               {"NavigationGroup", w.NavigationGroup},
                                               {"FirstValue", w.FirstValue},
                                               {"LastValue", w.LastValue},
                                               {"LastPage", w.LastPage},
                                               {"NextPage", w.NextPage},
                                               {"LastLine", w.LastLine},
                                               {"NextLine", w.NextLine},
                                               {"ListPos", w.ListPos},
                                               {"PosBtn", w.PosBtn},
                                               {"AutoLabel", w.AutoLabel},
                                               {"AutoLed", w.AutoLed},
                                               {"PrintGroup", w.PrintGroup},
                                               {"PrintBegin", w.PrintBegin},
                                               {"PrintEnd", w.PrintEnd},
                                               {"PrintBtn", w.PrintBtn}};
    const QWidget* control = controls.at(name);
    // A widget's own position is relative to its parent. mapTo() adds up the offsets on the way to
    // the window, so moving a group shows up in the controls inside it.
    QCOMPARE(QRect(control->mapTo(&w, QPoint(0, 0)), control->size()), inWindow);
}

// An empty command leaves the view in AUTO. `first` and `count` are the records expected on
// screen, starting at row 0.
void TestListWindow::rowsDrawnAtTheirPlaces_data() {
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("closeStore");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");

    QTest::newRow("no samples") << 0 << heightFor(9) << false << "" << 0 << 0;
    QTest::newRow("auto, fewer samples than rows") << 4 << heightFor(9) << false << "" << 0 << 4;
    // The AUTO view needs no file: it shows the same with the store gone.
    QTest::newRow("auto, more samples than rows, no file")
        << 30 << heightFor(9) << true << "" << 20 << 10;
    // (435 - 30) / 15 makes 27 rows, so the newest 27 of 60 samples start at index 33.
    QTest::newRow("auto, initial height") << 60 << 435 << true << "" << 33 << 27;
    // 120 rows of 150 samples start at index 30, which is further back than the tables reach, so
    // the store has to supply the oldest rows.
    QTest::newRow("auto, taller than the table")
        << 150 << heightFor(119) << false << "" << 30 << 120;
    // One row needs a height of 45, and 44 is one pixel short.
    QTest::newRow("auto, no room for a row") << 30 << 44 << false << "" << 0 << 0;
    QTest::newRow("manual, last value") << 30 << heightFor(9) << false << "last" << 20 << 10;
    QTest::newRow("manual, first value") << 30 << heightFor(9) << false << "first" << 0 << 10;
    QTest::newRow("manual, position near the end")
        << 30 << heightFor(9) << false << "pos" << 27 << 3;
}

void TestListWindow::rowsDrawnAtTheirPlaces() {
    QFETCH(int, samples);
    QFETCH(int, height);
    QFETCH(bool, closeStore);
    QFETCH(QString, command);
    QFETCH(int, first);
    QFETCH(int, count);

    addSamples(samples);
    if (closeStore)
        store_->close();
    window_->resize(445, height);
    rendered(*window_); // the commands page by the rows of the latest repaint
    if (command == "last")
        window_->LastValue->click();
    else if (command == "first")
        window_->FirstValue->click();
    else if (command == "pos") {
        // The edit counts from one: to bring index 27 to the top, 28 is typed. With 30 samples
        // that leaves records 27 to 29 on three rows and the other seven blank.
        window_->ListPos->setText(QString::number(first + 1));
        window_->PosBtn->click();
    }
    compareRows(consecutive(first, count));
    QVERIFY(dialogs_.asked().isEmpty());
}

void TestListWindow::manualViewShowsRecordsBeyondTheNewestSample() {
    addSamples(12, "old");
    // Only the count starts again; the file keeps its records. After the next five samples it
    // holds new ones at 0 to 4 and old ones at 5 to 11.
    tables_->restartCount();
    addSamples(5, "new");
    window_->resize(445, heightFor(9));
    rendered(*window_);

    window_->FirstValue->click();
    compareRows(consecutive(0, 5, 0, "new") + consecutive(5, 5, 5, "old"));
    // The commands stop at the newest sample even though the store goes on.
    window_->NextLine->click();
    window_->NextPage->click();
    // Five samples fit on one page of ten rows, so neither a line nor a page forward moves the
    // top.
    QCOMPARE(window_->view().topIndex(), 0);

    window_->ListPos->setText("5");
    window_->PosBtn->click();
    // Position 5 puts index 4 on top. One new record is followed by the seven old ones up to index
    // 11, where the file ends, and the last two rows stay blank.
    compareRows(consecutive(4, 1, 0, "new") + consecutive(5, 7, 1, "old"));
}

// `rows` is what can still be painted. In the AUTO case 120 rows start at index 30: records 30 to
// 39 are read, 40 fails, and records 50 to 149 come from memory on rows 20 to 119. Rows 10 to 19
// stay blank.
void TestListWindow::storeReadFailure_data() {
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("damagedAt");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("manual: rows above the damage stay")
        << true << 20 << 9 << 7 << consecutive(0, 7);
    // A tall AUTO view reads its older rows from the store; the newest come from memory anyway.
    QTest::newRow("auto, taller than the table: the newest rows stay")
        << false << 150 << 119 << 40 << consecutive(30, 10) + consecutive(50, 100, 20);
}

void TestListWindow::storeReadFailure() {
    QFETCH(bool, manual);
    QFETCH(int, samples);
    QFETCH(int, lastRow);
    QFETCH(int, damagedAt);
    QFETCH(Rows, rows);

    addSamples(samples);
    window_->resize(445, heightFor(lastRow));
    rendered(*window_);
    if (manual)
        window_->FirstValue->click();
    damageStoreAt(damagedAt);

    compareRows(rows);
    rendered(*window_);
    QVERIFY(dialogs_.asked().isEmpty()); // shown once the repaint is over
    QCoreApplication::processEvents();
    // One box for the two failed repaints, which came before it was shown.
    QCOMPARE(dialogs_.askedTexts(), QStringList{"Temp File Error !!!"});
    QCOMPARE(dialogs_.asked().at(0).icon, MessageIcon::Error);
    QCOMPARE(dialogs_.asked().at(0).buttons, MessageButtons::Ok);
    QCOMPARE(window_->view().autoFollow(), !manual);
    // This holds for AUTO too: UpdateList() was not called, so the top index is still 0 although
    // the rows on screen begin at 30.
    QCOMPARE(window_->view().topIndex(), 0);

    // The next repaint tries again.
    compareRows(rows);
    QCoreApplication::processEvents();
    // The count includes the first box, so a failure is reported again once the earlier box has
    // been shown.
    QCOMPARE(dialogs_.asked().size(), 2);
}

// Tops reached from index 49 with 100 samples and ten rows: a page moves by ten to 39 or 59, a
// line by one to 48 or 50, and the last value is at 100 - 10 = 90.
void TestListWindow::navigationButtonsAndLamp_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("top");
    QTest::newRow("first value") << "FirstValue" << 0;
    QTest::newRow("last value") << "LastValue" << 90;
    QTest::newRow("last page") << "LastPage" << 39;
    QTest::newRow("next page") << "NextPage" << 59;
    QTest::newRow("last line") << "LastLine" << 48;
    QTest::newRow("next line") << "NextLine" << 50;
}

void TestListWindow::navigationButtonsAndLamp() {
    QFETCH(QString, button);
    QFETCH(int, top);
    TListWindow& w = *window_;
    const std::map<QString, QPushButton*> buttons{
        {"FirstValue", w.FirstValue}, {"LastValue", w.LastValue}, {"LastPage", w.LastPage},
        {"NextPage", w.NextPage},     {"LastLine", w.LastLine},   {"NextLine", w.NextLine}};

    addSamples(100);
    w.resize(445, heightFor(9));
    rendered(w);
    QTest::keyClicks(w.ListPos, "50");
    w.PosBtn->click();
    QCOMPARE(w.view().topIndex(), 49);
    // Going to AUTO without UpdateList() leaves the top index at 49. The button below starts from
    // there and must switch to manual mode by itself.
    w.AutoLabel->click();
    QVERIFY(w.view().autoFollow());
    QCOMPARE(lampColour(w), Lime);

    buttons.at(button)->click();
    QCOMPARE(w.view().topIndex(), top);
    QVERIFY(!w.view().autoFollow());
    QCOMPARE(lampColour(w), Red);
    compareRows(consecutive(top, 10));

    // Back to AUTO: the view state stays, the rows jump to the newest samples.
    w.AutoLabel->click();
    QCOMPARE(w.view().topIndex(), top);
    QCOMPARE(lampColour(w), Lime);
    compareRows(consecutive(90, 10));
}

void TestListWindow::keysPageAsTheButtons_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("top");
    QTest::newRow("Home: first value") << int(Qt::Key_Home) << 0;
    QTest::newRow("End: last value") << int(Qt::Key_End) << 90;
    QTest::newRow("PgUp: previous page") << int(Qt::Key_PageUp) << 39;
    QTest::newRow("PgDn: next page") << int(Qt::Key_PageDown) << 59;
    QTest::newRow("Up: previous line") << int(Qt::Key_Up) << 48;
    QTest::newRow("Down: next line") << int(Qt::Key_Down) << 50;
}

// Whichever control has the focus, a navigation button among them.
void TestListWindow::keysPageAsTheButtons() {
    QFETCH(int, key);
    QFETCH(int, top);
    TListWindow& w = *window_;
    addSamples(100);
    w.resize(445, heightFor(9));
    w.show();
    w.activateWindow();
    // setFocus() takes hold at once only in an active window, so the test waits for that before it
    // moves the focus about.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    rendered(w);
    for (QWidget* focus : {static_cast<QWidget*>(w.NextLine), static_cast<QWidget*>(w.AutoLabel)}) {
        focus->setFocus();
        // Brings each pass back to the same start, top index 49 in AUTO, whatever the key did in
        // the pass before.
        w.ListPos->setText("50");
        w.PosBtn->click();
        w.AutoLabel->click();
        QTest::keyClick(&w, Qt::Key(key));
        QCOMPARE(w.view().topIndex(), top);
        QVERIFY(!w.view().autoFollow());
        QCOMPARE(lampColour(w), Red);
    }
    compareRows(consecutive(top, 10));
}

// Home and End move the cursor of the edit being typed in; the pages keep to their own keys.
void TestListWindow::anEditKeepsItsKeys() {
    TListWindow& w = *window_;
    addSamples(100);
    w.resize(445, heightFor(9));
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    rendered(w);
    w.UpdateList(); // AUTO: the newest sample on the last row, the top at 90
    w.ListPos->setFocus();
    QTest::keyClicks(w.ListPos, "50");
    QTest::keyClick(w.ListPos, Qt::Key_Home);
    QCOMPARE(w.ListPos->cursorPosition(), 0);
    QTest::keyClick(w.ListPos, Qt::Key_End);
    QCOMPARE(w.ListPos->cursorPosition(), 2);
    // Still in AUTO, so Home and End went to the edit's cursor and did not page the list as well.
    QVERIFY(w.view().autoFollow());
    // Page Up pages even while the edit has the focus: 90 - 10 = 80, and the view leaves AUTO.
    QTest::keyClick(w.ListPos, Qt::Key_PageUp);
    QCOMPARE(w.view().topIndex(), 80);
    QVERIFY(!w.view().autoFollow());
}

// Pos is enabled only for a whole number from 1 to the sample count, here 25.
void TestListWindow::positionEdit() {
    TListWindow& w = *window_;
    addSamples(25);
    QTest::keyClicks(w.ListPos, "26");
    QVERIFY(!w.PosBtn->isEnabled());
    QTest::keyClick(w.ListPos, Qt::Key_Backspace);
    QVERIFY(w.PosBtn->isEnabled()); // "2"
    w.ListPos->clear();
    QVERIFY(!w.PosBtn->isEnabled());
    // The x stays in the edit. Were it refused, the text would read 25 and Pos would be enabled.
    QTest::keyClicks(w.ListPos, "2x5");
    QVERIFY(!w.PosBtn->isEnabled());
    w.ListPos->setText("0");
    QVERIFY(!w.PosBtn->isEnabled());
    w.ListPos->setText("25");
    QVERIFY(w.PosBtn->isEnabled());

    // The count at the time of the edit decides; new samples do not re-check.
    w.ListPos->setText("26");
    addSamples(1);
    w.UpdateList();
    QVERIFY(!w.PosBtn->isEnabled());
    // Setting the text it already has gives no change signal, so the edit goes through "2" to have
    // "26" checked against the new count.
    w.ListPos->setText("2");
    w.ListPos->setText("26");
    QVERIFY(w.PosBtn->isEnabled());
    w.PosBtn->click();
    // The newest sample may stand alone on the top row; a position is not pulled back to fill the
    // page.
    QCOMPARE(w.view().topIndex(), 25);
    QVERIFY(!w.view().autoFollow());

    w.ListPos->clear();
    QTest::keyClicks(w.ListPos, "123456789");
    QCOMPARE(w.ListPos->text(), QStringLiteral("12345678"));
}

void TestListWindow::counterFreezesWhileHidden() {
    TListWindow& w = *window_;
    w.resize(445, heightFor(9));
    w.show();
    rendered(w);
    // Showing and painting do not fill the counter; UpdateList() does.
    QVERIFY(w.CountLabel->text().isEmpty());
    addSamples(3);
    w.UpdateList();
    QCOMPARE(w.CountLabel->text(), QStringLiteral("3"));

    w.hide();
    addSamples(20);
    w.UpdateList();
    // While the window is hidden, UpdateList() changes neither the counter nor the top index.
    QCOMPARE(w.CountLabel->text(), QStringLiteral("3"));
    QCOMPARE(w.view().topIndex(), 0);

    w.show();
    // Showing the window does not catch up either. The next UpdateList() does: 3 + 20 + 1 = 24
    // samples, with the top at 24 - 10 = 14.
    QCOMPARE(w.CountLabel->text(), QStringLiteral("3"));
    addSamples(1);
    w.UpdateList();
    QCOMPARE(w.CountLabel->text(), QStringLiteral("24"));
    QCOMPARE(w.view().topIndex(), 14);

    // In manual mode a sample moves the counter only.
    w.FirstValue->click();
    addSamples(5);
    w.UpdateList();
    QCOMPARE(w.CountLabel->text(), QStringLiteral("29"));
    QCOMPARE(w.view().topIndex(), 0);
}

namespace {

// The regions the window was asked to paint.
class PaintedRegions : public QObject {
public:
    // Watches from outside as an event filter. eventFilter() returns false, so the window still
    // gets its events and paints as usual.
    explicit PaintedRegions(QWidget& widget) { widget.installEventFilter(this); }
    // Hands over the region gathered so far and empties it, so each call covers the painting since
    // the one before.
    QRegion taken() { return std::exchange(painted_, QRegion()); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted_ += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QRegion painted_;
};

} // namespace

void TestListWindow::aNewSampleRedrawsOnlyWhatItChanges() {
    // The page fills row by row, then moves up a row a sample: the window's pixels are those of
    // a whole redraw, though only the new row is drawn.
    TListWindow& w = *window_;
    // 120 + 7 pixels hold six whole rows. Samples 1 to 6 fill the page, and from the seventh on
    // the rows move up.
    w.resize(445, heightFor(5) + 7); // and part of a row to spare below the last one
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Grabs what is really on the screen after pending paints. rendered() would not do here,
    // because it draws the rows afresh and would hide leftovers of a move.
    const auto onScreen = [&w] {
        QCoreApplication::processEvents();
        return w.screen()->grabWindow(w.winId()).toImage();
    };
    onScreen();
    PaintedRegions painted(w);
    for (int n = 1; n <= 12; ++n) {
        addSamples(1);
        w.UpdateList();
        const QImage drawn = onScreen();
        const QRect rows = (painted.taken() & w.listRect()).boundingRect();
        if (n > 1)
            QVERIFY2(rows.height() <= 2 * listlayout::RowPitch, qPrintable(QString::number(n)));
        // Draws the whole window at once, so that the next grab shows how the pixels should look.
        w.repaint();
        QCOMPARE(drawn, onScreen());
        // Drops the region of that whole repaint, so the next pass measures only what UpdateList()
        // caused.
        painted.taken();
    }
}

void TestListWindow::newSampleInManualModeReadsNothing() {
    TListWindow& w = *window_;
    addSamples(30);
    w.resize(445, heightFor(9));
    w.show();
    rendered(w);
    w.FirstValue->click();
    // Lets the repaint after the click read the store while it is still whole.
    QCoreApplication::processEvents();
    QVERIFY(dialogs_.asked().isEmpty());

    // A read of the store would now fail and show the box.
    addSamples(1);
    damageStoreAt(0);
    w.UpdateList();
    // Two turns of the event loop: a repaint could run in the first, and its box, put off until
    // the repaint is over, could come in the second.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(w.CountLabel->text(), QStringLiteral("31"));
    QVERIFY(dialogs_.asked().isEmpty());

    // Whereas a redraw of the rows reads it.
    w.update(w.listRect());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(dialogs_.askedTexts(), QStringList{"Temp File Error !!!"});
}

void TestListWindow::otherWindowsRestartTheView() {
    TListWindow& w = *window_;
    addSamples(30);
    w.resize(445, heightFor(9));
    w.show();
    rendered(w);
    w.UpdateList();
    // In AUTO, UpdateList() keeps the top index at the count less the rows: 30 - 10 = 20.
    QCOMPARE(w.view().topIndex(), 20);

    // File Load: manual from the first sample, lamp red.
    w.switchToManualAtFirst();
    QVERIFY(!w.view().autoFollow());
    QCOMPARE(w.view().topIndex(), 0);
    QCOMPARE(lampColour(w), Red);
    compareRows(consecutive(0, 10));

    // The graph's reset in AUTO mode: the mode stays, the AUTO rows ignore the top index.
    w.AutoLabel->click();
    w.restartAtFirst();
    QVERIFY(w.view().autoFollow());
    QCOMPARE(w.view().topIndex(), 0);
    QCOMPARE(lampColour(w), Lime);
    compareRows(consecutive(20, 10));
}

void TestListWindow::printGroup() {
    TListWindow& w = *window_;
    QCOMPARE(w.PrintBegin->text(), QStringLiteral("1"));
    // Eight digits are the most the edit takes. There are no samples in this test, so Print,
    // unlike Pos, is not tied to the count.
    QCOMPARE(w.PrintEnd->text(), QStringLiteral("99999999"));
    QCOMPARE(w.PrintBegin->maxLength(), 8);
    QCOMPARE(w.PrintEnd->maxLength(), 8);
    QCOMPARE(w.PrintBtn->text(), QStringLiteral("Print"));
    QVERIFY(w.PrintBtn->isEnabled());

    QList<std::pair<qint32, qint32>> requests;
    w.PrintBtn->click(); // no printout attached: nothing happens
    w.onPrintRequested = [&](qint32 first, qint32 last) { requests.append({first, last}); };
    w.PrintBtn->click();
    QCOMPARE(requests, (QList<std::pair<qint32, qint32>>{{1, 99999999}}));

    w.PrintEnd->setText("5");
    w.PrintBegin->setText("5");
    // The beginning must lie below the end: 5 to 5 is refused.
    QVERIFY(!w.PrintBtn->isEnabled());
    // Calling the handler directly goes round the disabled button, so the handler has to refuse
    // the range itself, and no request is added.
    w.PrintBtnClick();
    QCOMPARE(requests.size(), 1);
    w.PrintBegin->setText("2");
    QVERIFY(w.PrintBtn->isEnabled());
    w.PrintEnd->setText("5a");
    QVERIFY(!w.PrintBtn->isEnabled());
    w.PrintEnd->setText("00000005");
    QVERIFY(w.PrintBtn->isEnabled());
    w.PrintBtn->click();
    QCOMPARE(requests.last(), (std::pair<qint32, qint32>{2, 5}));
}

void TestListWindow::pagingThroughMillionsOfSamples() {
    // Three million samples in a sparse file: only the records written hold texts.
    constexpr qint32 Count = 3'000'000;
    // Only moves the count on. No record reaches the tables, so the rows below have to come from
    // the store.
    for (qint32 i = 0; i < Count; ++i)
        tables_->advance();
    for (const qint32 index : {0, 1'500'000, Count - 1})
        store_->write(index, sample(index));
    // Rows as they come from the gaps in the file: numbered as usual, but with empty texts.
    auto blank = [](qint32 first, int count) {
        Rows rows;
        for (int r = 0; r < count; ++r)
            rows.append({r, first + r, SampleRecord()});
        return rows;
    };

    window_->resize(445, heightFor(9));
    rendered(*window_);
    window_->LastValue->click();
    Rows last = blank(Count - 10, 10);
    // The page starts at 2,999,990, so the newest sample is on its last row.
    last[9].record = sample(Count - 1);
    compareRows(last);

    window_->ListPos->setText("1500001");
    window_->PosBtn->click();
    Rows middle = blank(1'500'000, 10);
    middle[0].record = sample(1'500'000);
    compareRows(middle);
    // One page back from 1,500,000 ends at 1,499,999. The written record has just left the page,
    // so all ten rows are blank.
    window_->LastPageClick();
    compareRows(blank(1'499'990, 10));

    window_->FirstValue->click();
    Rows start = blank(0, 10);
    start[0].record = sample(0);
    compareRows(start);
    QVERIFY(dialogs_.asked().isEmpty());
}

TORVIK_TEST_MAIN(TestListWindow)
#include "test_listwindow.moc"
