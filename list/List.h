#pragma once

#include "list/ListView.h"
#include "ui/StoreErrorBox.h"
#include "ui/Widgets.h"

#include <QFont>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class Dialogs;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class SampleStore;
class SampleTables;

// The numbered list of all samples. In AUTO mode it follows the acquisition with the newest
// samples on the bottom rows, drawn from memory; in manual mode the user pages through the
// sample store, reading only the rows on screen.
class TListWindow : public QWidget {
    Q_OBJECT

public:
    // The window reads the main window's tables and store and never writes them. `dialogs`
    // shows the store's read failures.
    TListWindow(const SampleTables& tables, const SampleStore& store, Dialogs& dialogs,
                QWidget* parent = nullptr);

    // After each new sample. Does nothing while the window is hidden, so the counter stands
    // still until the next sample after it is shown again.
    void UpdateList();

    // The graph's File Load: manual mode from the first sample on.
    void switchToManualAtFirst();
    // The graph's reset of the count and the end of a file load: first sample on the top row,
    // the whole window redrawn at once.
    void restartAtFirst();

    // Print pressed with a valid range: the two numbers as typed, 1-based, first below last.
    // Clamping to the count is the printout's business. Nothing happens while it is not set.
    std::function<void(qint32 first, qint32 last)> onPrintRequested;

    const ListView& view() const { return view_; }
    const QRect& listRect() const { return ListRect; }
    // The row text's font: cell height of 12 pixels.
    static QFont rowFont();

    void FormCreate();
    void FormResize();
    // Draws the rows that reach into `area` (all of them for an empty one).
    void FormPaint(QPainter& canvas, const QRect& area = QRect());
    void FirstValueClick();
    void LastValueClick();
    void LastLineClick();
    void NextLineClick();
    void LastPageClick();
    void NextPageClick();
    void AutoLabelClick();
    void PosBtnClick();
    void ListPosChange();
    void PrintChange();
    void PrintBtnClick();

    QWidget* CaptionBand;
    QLabel* NumCaption;
    QLabel* TimeCaption;
    QLabel* ValueCaption;
    QLabel* FuncCaption;
    std::array<QFrame*, 4> ColumnLines;

    QGroupBox* CounterGroup;
    QLabel* CounterCaption;
    QLabel* CountLabel;

    QGroupBox* NavigationGroup;
    QPushButton* FirstValue;
    QPushButton* LastValue;
    QPushButton* LastPage;
    QPushButton* NextPage;
    QPushButton* LastLine;
    QPushButton* NextLine;
    QFrame* NavigationLine;
    QLineEdit* ListPos;
    QPushButton* PosBtn;
    QPushButton* AutoLabel;
    QLabel* AutoLed;

    QGroupBox* PrintGroup;
    QLineEdit* PrintBegin;
    QLabel* DashLabel;
    QLineEdit* PrintEnd;
    QPushButton* PrintBtn;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void showMode();
    void redrawRows();
    // A new sample in AUTO mode: only the pixels that change are drawn again.
    void redrawForNewSample(qint32 lastIndex);

    const SampleTables& tables_;
    const SampleStore& store_;
    Dialogs& dialogs_;
    ListView view_;
    QRect ListRect;
    // The AUTO page the rows were last asked to show, while only new samples changed it.
    struct AutoPage {
        qint32 first;
        qint32 last;
        int lastRow;
    };
    std::optional<AutoPage> autoPage_;
    std::optional<QFont> rowFont_; // found on the first paint
    ui::QuietReadingLabels quietLabels_;
    StoreErrorBox storeError_{this, dialogs_};
};
