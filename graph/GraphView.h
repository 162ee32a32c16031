#pragma once

#include "core/Measurement.h"
#include "core/Number.h" // integerFromText, which reads the range fields

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// The plotting area and its divisions, in pixels.
namespace graphlayout {

inline constexpr int PlotLeft = 73;
inline constexpr int PlotTop = 56;
inline constexpr int PlotWidth = 400;
inline constexpr int PlotHeight = 280;
inline constexpr int Columns = 10;
inline constexpr int Rows = 8;
inline constexpr int ColumnWidth = PlotWidth / Columns;
inline constexpr int RowHeight = PlotHeight / Rows;

} // namespace graphlayout

// Horizontal magnification steps 1 ("1:4", one pixel per sample) to 6 ("10:1", 40 pixels).
namespace magnification {

inline constexpr int Lowest = 1;
inline constexpr int Highest = 6;
inline constexpr int AtStart = 3;

// Steps outside 1..6 count as the nearest end.
QString label(int magnIndex);
int pixelsPerSample(int magnIndex);
int samplesPerScreen(int magnIndex);

} // namespace magnification

// The choices of the vertical factor list, item 2 selected at start.
struct FactorChoice {
    QString itemText;
    double factor;
    QString prefix;
};
inline constexpr int FactorChoiceCount = 5;
inline constexpr int DefaultFactorItem = 2;
const std::array<FactorChoice, FactorChoiceCount>& factorChoices();

inline constexpr int RangeLimit = 10000;
// OK of the vertical group may be pressed: two different integers (integerFromText) of at most
// 10000 either way.
bool manualRangeAccepted(const QString& higher, const QString& lower);

// The graph window's view state and every command that changes it, without the window: which
// samples are shown, whether the view follows the newest one, the vertical range and the cursor.
class GraphView {
public:
    // What a new sample asks of the picture while the view follows.
    enum class Follow {
        None,   // not following, or a file is being loaded
        Append, // the first screen is not full: add the new segment to the picture
        Scroll, // redraw the plotting area, the picture moves by one sample
    };
    struct SampleEffect {
        bool rangeWidened = false; // the whole window is to be redrawn (unless loading)
        Follow follow = Follow::None;
    };

    qint32 firstShown() const { return FirstShown; }
    int magnIndex() const { return MagnIndex; }
    int samplesPerScreen() const { return SamplesPerScreen; }
    int pixelsPerSample() const { return magnification::pixelsPerSample(MagnIndex); }
    bool autoHor() const { return AutoHor; }
    qint16 lowerBound() const { return LowerBound; }
    qint16 higherBound() const { return HigherBound; }
    double vertFactor() const { return VertFactor; }
    qint16 vertSpan() const { return VertSpan; }
    const QString& prefixText() const { return PrefixText; }
    bool autoVert() const { return AutoVert; }
    bool cursorOn() const { return CursorOn; }
    bool cursorDragging() const { return CursorDragging; }
    int cursorX() const { return CursorX; }

    // After each sample, stored with index `lastIndex`: widens the automatic range and moves a
    // following view so that the newest sample stands at the right edge.
    SampleEffect sampleAdded(const Measurement& m, qint32 lastIndex, bool loadingFile);

    // Navigation leaves following; followNewest() enters it.
    void firstValue();
    void lastPage();
    void lastLine();
    void nextLine(qint32 lastIndex);
    void nextPage(qint32 lastIndex);
    void lastValue(qint32 lastIndex);
    void followNewest(qint32 lastIndex);

    // One step towards "1:4" and towards "10:1"; the view's position is kept.
    void magnSmaller();
    void magnGreater();

    // OK of the vertical group with the two numbers and the factor item chosen.
    void setManualRange(qint16 higher, qint16 lower, int factorItem);
    // "Auto" of the vertical group: the range grows again from 0..0 with the next sample; span
    // and prefix stay until then.
    void autoVertical();

    // The sample count was restarted.
    void restart() { FirstShown = 0; }
    // A data file is about to be replayed: a manual view from the first sample and an automatic
    // range growing from 0..1.
    void prepareReplay();
    void showFirst() { FirstShown = 0; }

    void setCursorOn(bool on);
    // True when the press grabbed the line (within 4 pixels either side); any other press lets
    // it go.
    bool mouseDown(int x);
    // True when the line moved to x.
    bool mouseMove(int x);
    void mouseUp() { CursorDragging = false; }
    // The entry of the picture's samples that the cursor reads.
    int cursorEntry() const { return CursorX / pixelsPerSample(); }

    // The first sample of the picture and how many samples it shows. A following view shows the
    // newest samples; a manual one those from FirstShown on, up to the newest.
    qint32 shownFirst(qint32 lastIndex) const;
    int shownCount(qint32 lastIndex) const;

private:
    void leaveFollowing() { AutoHor = false; }
    bool widen(const Measurement& m);

    qint32 FirstShown = 0;
    int MagnIndex = magnification::AtStart;
    int SamplesPerScreen = magnification::samplesPerScreen(magnification::AtStart);
    bool AutoHor = true;
    qint16 LowerBound = 0;
    qint16 HigherBound = 0;
    double VertFactor = 1.0;
    qint16 VertSpan = 1;
    QString PrefixText;
    bool AutoVert = true;
    bool CursorOn = false;
    bool CursorDragging = false;
    int CursorX = 10;
};
