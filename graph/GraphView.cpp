/*
 * Decides which samples the graph shows and in which vertical range, without drawing anything
 * itself. A new sample enters through sampleAdded(), which may widen the range and moves
 * FirstShown while AutoHor is set; the manual navigation commands clear AutoHor first and then
 * move FirstShown themselves. The range is held as whole-number bounds counted in VertFactor, so
 * bounds, factor, span and prefix belong together and change as a group in widen() and
 * setManualRange().
 */
#include "graph/GraphView.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

struct MagnStep {
    const char* label;
    int pixels;
};
// Ordered by step, since stepOf() turns the step number into the index. Each width divides the
// 400-pixel plot evenly, from 400 samples at "1:4" to 10 at "10:1".
constexpr std::array<MagnStep, 6> MagnSteps{{
    {"1:4", 1},
    {"1:2", 2},
    {"1:1", 4},
    {"2:1", 8},
    {"4:1", 16},
    {"10:1", 40},
}};

const MagnStep& stepOf(int magnIndex) {
    const int index = std::clamp(magnIndex, magnification::Lowest, magnification::Highest);
    return MagnSteps[std::size_t(index - magnification::Lowest)];
}

// The factors of the vertical range are powers of 1000: 1E-6 is -2, 1E6 is 2.
constexpr int FinestPower = -2;
constexpr int CoarsestPower = 2;
// Both tables are indexed by power - FinestPower: 1E-3 is power -1, entry 1, prefix "m".
constexpr std::array<double, 5> PowerFactors{1E-6, 1E-3, 1, 1E3, 1E6};
constexpr std::array<const char*, 5> PowerPrefixes{"u", "m", "", "k", "M"};

// Compares exactly, so a factor is found just when it equals a table value; anything else gives
// nullopt.
std::optional<int> powerOf(double factor) {
    for (int p = FinestPower; p <= CoarsestPower; ++p) {
        if (PowerFactors[std::size_t(p - FinestPower)] == factor)
            return p;
    }
    return std::nullopt;
}

// The prefix letter a unit text starts with, empty for none.
QString prefixOfUnit(const QString& unitText) {
    if (unitText.isEmpty())
        return QString();
    const QChar c = unitText.front();
    if (c == 'u' || c == 'm' || c == 'k' || c == 'M')
        return QString(c);
    return QString();
}

qint64 timesThousands(qint64 value, int powers) {
    for (int i = 0; i < powers; ++i)
        value *= 1000;
    return value;
}

// value / 1000^powers, rounded away from the range's inside so the range still holds value.
qint64 dividedOutwards(qint64 value, int powers, bool upwards) {
    qint64 divisor = 1;
    for (int i = 0; i < powers; ++i)
        divisor *= 1000;
    // Integer division cuts towards zero: 1500 / 1000 is 1 with rest 500 and becomes 2 as an upper
    // bound, while -1500 becomes -2 as a lower one.
    const qint64 quotient = value / divisor;
    const qint64 rest = value % divisor;
    if (rest > 0 && upwards)
        return quotient + 1;
    if (rest < 0 && !upwards)
        return quotient - 1;
    return quotient;
}

// Bounds and span are stored as qint16, so widen() tests its finer counts against this limit.
constexpr qint64 BoundLimit = std::numeric_limits<qint16>::max();

} // namespace

namespace magnification {

QString label(int magnIndex) {
    return QString::fromLatin1(stepOf(magnIndex).label);
}

int pixelsPerSample(int magnIndex) {
    return stepOf(magnIndex).pixels;
}

int samplesPerScreen(int magnIndex) {
    return graphlayout::PlotWidth / pixelsPerSample(magnIndex);
}

} // namespace magnification

const std::array<FactorChoice, FactorChoiceCount>& factorChoices() {
    static const std::array<FactorChoice, FactorChoiceCount> choices{{
        {QStringLiteral("u  (x 1E-6)"), 1E-6, QStringLiteral("u")},
        {QStringLiteral("m  (x 1E-3)"), 1E-3, QStringLiteral("m")},
        {QStringLiteral("    (x 1)"), 1, QStringLiteral(" ")},
        {QStringLiteral("k  (x 1E3)"), 1E3, QStringLiteral("k")},
        {QStringLiteral("M (x 1E6) "), 1E6, QStringLiteral("M")},
    }};
    return choices;
}

bool manualRangeAccepted(const QString& higher, const QString& lower) {
    const auto h = integerFromText(higher);
    const auto l = integerFromText(lower);
    if (!h || !l)
        return false;
    // The limit also keeps the difference within 20000, which fits the qint16 VertSpan; equal
    // bounds would make the span 0.
    return std::abs(qint64(*h)) <= RangeLimit && std::abs(qint64(*l)) <= RangeLimit && *h != *l;
}

GraphView::SampleEffect GraphView::sampleAdded(const Measurement& m, qint32 lastIndex,
                                               bool loadingFile) {
    SampleEffect effect;
    effect.rangeWidened = AutoVert && widen(m);
    // At "1:1" 100 samples fit: index 99 still appends with FirstShown at 0, index 100 scrolls and
    // moves FirstShown to 1. While a file loads, FirstShown moves the same way but follow stays
    // None.
    if (AutoHor && !loadingFile)
        effect.follow = SamplesPerScreen > lastIndex ? Follow::Append : Follow::Scroll;
    if (AutoHor)
        FirstShown = shownFirst(lastIndex);
    return effect;
}

// Tests the sample's full scale, not its value, against the bound on the side of its sign. Further
// samples of the same sign and full scale then leave the range alone.
bool GraphView::widen(const Measurement& m) {
    if (m.FullScale < 0)
        return false;
    const double fullScale = m.PrefixFactor * m.FullScale;
    bool higherSide = false;
    if (m.Value >= 0) {
        if (!(fullScale > VertFactor * HigherBound))
            return false;
        higherSide = true;
    } else if (!(-fullScale < VertFactor * LowerBound)) {
        return false;
    }

    const qint64 bound = higherSide ? m.FullScale : -m.FullScale;
    const qint64 other = higherSide ? LowerBound : HigherBound;
    const auto newPower = powerOf(m.PrefixFactor);
    const auto oldPower = powerOf(VertFactor);
    // Zero is the same in any factor and equal powers need no conversion, so in these cases the
    // other bound keeps its number.
    if (other == 0 || !newPower || !oldPower || *newPower == *oldPower) {
        (higherSide ? HigherBound : LowerBound) = qint16(bound);
        VertFactor = m.PrefixFactor;
        PrefixText = prefixOfUnit(m.UnitText);
    } else {
        // The other bound was counted in another factor: both are expressed in one factor, so
        // the range keeps the side it had. The finer factor while the numbers fit, else the
        // coarser one, with the finer side rounded outwards.
        const int fine = std::min(*newPower, *oldPower);
        const int coarse = std::max(*newPower, *oldPower);
        qint64 b = timesThousands(bound, *newPower - fine);
        qint64 o = timesThousands(other, *oldPower - fine);
        int power = fine;
        // A lower bound of -400 at 1E-3 and a new upper bound of 4 at 1 fit the finer factor as
        // -400..4000. With 40 instead of 4, 40000 is past 32767, so the coarser factor is taken:
        // 40 stays, -400 is rounded outwards to -1, and the range is -1..40.
        if (std::abs(b) > BoundLimit || std::abs(o) > BoundLimit || std::abs(b - o) > BoundLimit) {
            b = *newPower == coarse ? bound : dividedOutwards(bound, coarse - fine, higherSide);
            o = *oldPower == coarse ? other : dividedOutwards(other, coarse - fine, !higherSide);
            power = coarse;
        }
        HigherBound = qint16(higherSide ? b : o);
        LowerBound = qint16(higherSide ? o : b);
        VertFactor = PowerFactors[std::size_t(power - FinestPower)];
        PrefixText = QString::fromLatin1(PowerPrefixes[std::size_t(power - FinestPower)]);
    }
    VertSpan = qint16(HigherBound - LowerBound);
    return true;
}

void GraphView::firstValue() {
    leaveFollowing();
    FirstShown = 0;
}

// At "1:1" a first sample of 250 becomes 150, and one of 40 stops at 0.
void GraphView::lastPage() {
    leaveFollowing();
    FirstShown = qint32(std::max<qint64>(0, qint64(FirstShown) - SamplesPerScreen));
}

void GraphView::lastLine() {
    leaveFollowing();
    FirstShown = qint32(std::max<qint64>(0, qint64(FirstShown) - 1));
}

// Stops once the newest sample is on the screen: with 100 samples shown from 250, the step needs a
// lastIndex of at least 350.
void GraphView::nextLine(qint32 lastIndex) {
    leaveFollowing();
    if (qint64(FirstShown) + SamplesPerScreen - 1 < lastIndex)
        ++FirstShown;
}

// From 0 with 100 samples per screen, a lastIndex of 199 keeps the page and 200 moves it to 100.
void GraphView::nextPage(qint32 lastIndex) {
    leaveFollowing();
    // A following page that would end exactly on the newest sample is not entered.
    if (qint64(FirstShown) + 2 * qint64(SamplesPerScreen) - 1 < lastIndex)
        FirstShown += SamplesPerScreen;
}

// Shows the same samples as followNewest(), but with AutoHor off later samples leave the view
// where it is.
void GraphView::lastValue(qint32 lastIndex) {
    leaveFollowing();
    FirstShown = qint32(std::max<qint64>(0, qint64(lastIndex) - SamplesPerScreen + 1));
}

void GraphView::followNewest(qint32 lastIndex) {
    // Must be set before the call: with AutoHor off, shownFirst() would just return the old
    // FirstShown.
    AutoHor = true;
    FirstShown = shownFirst(lastIndex);
}

void GraphView::magnSmaller() {
    MagnIndex = std::max(magnification::Lowest, MagnIndex - 1);
    // Has to change along with MagnIndex, as paging and shownCount() use it. Going from step 3 to
    // 2 raises it from 100 to 200.
    SamplesPerScreen = magnification::samplesPerScreen(MagnIndex);
}

void GraphView::magnGreater() {
    MagnIndex = std::min(magnification::Highest, MagnIndex + 1);
    SamplesPerScreen = magnification::samplesPerScreen(MagnIndex);
}

void GraphView::setManualRange(qint16 higher, qint16 lower, int factorItem) {
    const FactorChoice& choice =
        factorChoices()[std::size_t(std::clamp(factorItem, 0, FactorChoiceCount - 1))];
    AutoVert = false;
    HigherBound = higher;
    LowerBound = lower;
    // manualRangeAccepted() asks for different numbers, not for an order, so the span can be
    // negative: higher 0 and lower 20 give -20.
    VertSpan = qint16(higher - lower);
    VertFactor = choice.factor;
    PrefixText = choice.prefix;
}

// From 0..0, the next sample with a full scale above 0 widens the range on the side of its sign.
void GraphView::autoVertical() {
    AutoVert = true;
    LowerBound = 0;
    HigherBound = 0;
    VertFactor = 1.0;
}

void GraphView::prepareReplay() {
    LowerBound = 0;
    HigherBound = 1;
    VertFactor = 1.0;
    // The trace is drawn to the same 0..1 that the scale shows until a sample widens it.
    VertSpan = 1;
    PrefixText.clear();
    AutoVert = true;
    AutoHor = false;
    FirstShown = 0;
}

void GraphView::setCursorOn(bool on) {
    CursorOn = on;
    if (!on)
        CursorDragging = false;
}

bool GraphView::mouseDown(int x) {
    // A press away from the line ends a drag whose release went elsewhere (to the popup menu).
    CursorDragging = CursorOn && CursorX - 5 < x && x < CursorX + 5;
    return CursorDragging;
}

bool GraphView::mouseMove(int x) {
    // A pointer outside 0..399 leaves the line where it was without ending the drag, so the line
    // moves again once the pointer is back.
    if (x < 0 || x >= graphlayout::PlotWidth || !CursorOn || !CursorDragging)
        return false;
    CursorX = x;
    return true;
}

qint32 GraphView::shownFirst(qint32 lastIndex) const {
    if (AutoHor)
        return qint32(std::max<qint64>(0, qint64(lastIndex) - SamplesPerScreen + 1));
    return FirstShown;
}

int GraphView::shownCount(qint32 lastIndex) const {
    // Without samples, a lastIndex of -1 gives 0. A manual FirstShown past the newest sample also
    // gives 0, through the clamp.
    const qint64 available = qint64(lastIndex) - shownFirst(lastIndex) + 1;
    return int(std::clamp<qint64>(available, 0, SamplesPerScreen));
}
