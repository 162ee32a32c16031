#pragma once

#include "graph/GraphPaint.h"
#include "graph/GraphPaintBox.h"
#include "graph/GraphShape.h"
#include "graph/GraphView.h"
#include "ui/StoreErrorBox.h"
#include "ui/Widgets.h"

#include <QWidget>

#include <functional>

class Dialogs;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class SampleStore;
class SampleTables;
struct Measurement;

// What the graph window reads and whom it tells. The references must outlive the window.
struct GraphSources {
    const Measurement& measurement;
    // Read for the samples; written only by Reset, which restarts the count.
    SampleTables& tables;
    const SampleStore& store;
    // Shows "Temp File Error !!!".
    Dialogs& dialogs;
    // The sample period in half seconds; 2 when not set.
    std::function<int()> sampleTicks = {};
    // True during a whole File Load; false when not set.
    std::function<bool()> loadingFile = {};
    // Reset has restarted the sample count: the list window starts again from its first row.
    std::function<void()> onResetCount = {};
    // "Print" and "File Load", button or popup item. Nothing happens while they are not set.
    std::function<void()> onPrint = {};
    std::function<void()> onLoad = {};
};

// The time graph of the samples with its view commands, vertical range and cursor.
class TGraphWindow : public QWidget {
    Q_OBJECT

public:
    explicit TGraphWindow(const GraphSources& sources, QWidget* parent = nullptr);

    // After every sample, visible or not. While hidden it only keeps the view state and the
    // labels; nothing is drawn and the store is not read.
    void UpdateGraph();
    // While a file loads, UpdateGraph keeps only the view state; this shows the labels of the
    // newest sample, as UpdateGraph would have.
    void showLoadedSample();

    // File Load's view: manual from the first sample, automatic range from 0..1, factor item 2,
    // the file's name shown, the picture's samples emptied. Nothing is redrawn.
    void prepareReplayView(const QString& fileName);
    // The end of a successful load: the first sample at the left edge, the window redrawn.
    void finishReplayView();

    const GraphView& view() const { return view_; }
    // The samples of the last trace drawing; entries 0 .. lastTraceCount() - 1 were drawn.
    const ViewTable& viewSamples() const { return ViewSamples; }
    int lastTraceCount() const { return lastTraceCount_; }
    int sampleTicks() const;
    // The captions that the window's paint draws around the plotting area.
    const ScaleCaptions& scaleCaptions() const { return captions_; }

    void FormCreate();
    void FormActivate();
    // Draws the captions that reach into `area` (all of them for an empty one).
    void FormPaint(QPainter& canvas, const QRect& area = QRect());
    void PaintBoxPaint();
    void DrawTrace();
    void ShowCursorReadout();

    void FirstValueClick();
    void LastPageClick();
    void LastLineClick();
    void NextLineClick();
    void NextPageClick();
    void LastValueClick();
    void AutoHorBtnClick();
    void MagnKleinerClick();
    void MagnGroesserClick();
    void AutoVertBtnClick();
    void RangeChange();
    void RangeManBtnClick();
    void RangeFaktChange();
    void ResetBtnClick();
    void CursorBoxClick();
    void PaintBoxMouseDown(int x);
    void PaintBoxMouseMove(int x);
    void PaintBoxMouseUp();
    void PrintButtonClick();
    void FileLoadClick();

    GraphPaintBox* PaintBox;
    GraphShape* Rand;

    QFrame* Panel1;
    QCheckBox* CursorBox;
    QLabel* ValueCaption;
    QLabel* CursorValue;
    QLabel* TimeCaption;
    QLabel* CursorTime;

    QGroupBox* GroupBox1;
    QLabel* HigherCaption;
    QLineEdit* HigherRange;
    QLabel* LowerCaption;
    QLineEdit* LowerRange;
    QPushButton* RangeManBtn;
    QComboBox* RangeFakt;
    GraphShape* AutoVertLed;
    QPushButton* AutoVertBtn;

    QGroupBox* GroupBox2;
    QLabel* PosCaption;
    QLabel* PosLabel;
    GraphShape* AutoHorLed;
    QPushButton* AutoHorBtn;
    QLabel* MagnCaption;
    QLabel* MagnLabel;
    QPushButton* FirstValue;
    QPushButton* LastPage;
    QPushButton* LastLine;
    QPushButton* NextLine;
    QPushButton* NextPage;
    QPushButton* LastValue;
    QPushButton* MagnKleiner;
    QPushButton* MagnGroesser;

    QFrame* Panel2;
    QLabel* TimeDivCaption;
    QLabel* AktValueCaption;
    QLabel* Time_Div_Label;
    QLabel* AktValue_Label;

    QToolButton* ResetBtn;
    QFrame* Panel4;
    QPushButton* PrintButton;
    QFrame* Panel3;
    QPushButton* FileLoad;
    QLabel* FileNameLabel;

    QMenu* PopupMenu;
    QAction* Print_P;
    QAction* FileLoad_P;
    QAction* Reset_P;
    QAction* MagnHigher_P;
    QAction* MagnLower_P;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // In GraphControls.cpp: the controls, where they stand and which handler each one calls.
    void buildControls();
    void buildPopupMenu();
    QAction* popupItem(const QString& caption, void (TGraphWindow::*handler)());
    void showModes();
    void showPosition();
    void showTimePerDivision();
    void showCursorLine();
    // The two redraws the commands ask for. Both happen at once while the window is shown; a
    // hidden window draws nothing and is redrawn whole when it is shown.
    void repaintWindow();
    // The plot, and of the window only the captions that changed.
    void repaintScale();
    void repaintPlot();
    bool loadingFile() const;

    GraphSources sources_;
    GraphView view_;
    ViewTable ViewSamples;
    int lastTraceCount_ = 0;
    ScaleCaptions captions_;
    StoreErrorBox storeError_{this, sources_.dialogs};
    bool loadedDue_ = false;
    ui::QuietReadingLabels quietLabels_;
};
