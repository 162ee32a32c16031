/*
 * Takes a meter reply or a replayed data line through the pipeline and shows the outcome:
 * statistics, current reading, then the open views. Live replies and replayed lines meet in
 * ProcessReply, but only live ones go on to publishing. While a file loads, the labels and most
 * views are held back and brought up to date by showLoadedSamples. The reset and offset handlers
 * at the end work on the same statistics object that showStatistics reads.
 */
#include "acquisition/Main.h"

#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "ui/UiStyle.h"

#include <QLabel>
#include <QLineEdit>

// QLatin1String only points at the bytes of the line, so the line must stay alive during the call.
// Publishing comes last and takes the measurement that takeReply has just left in the pipeline.
void TMainWindow::handOverReply(const QByteArray& line) {
    ProcessReply(pipeline_.takeReply(QLatin1String(line.constData(), line.size())));
    publishing_.take(pipeline_.measurement());
}

// Opens its box at once and returns when it is closed, unlike reportStorageOutage, which must not
// hold up a reading.
void TMainWindow::reportStorageError(const QString& message) {
    platform_.dialogs.message(message, MessageIcon::Error, MessageButtons::Ok);
}

void TMainWindow::reportStorageOutage(const QString& message) {
    // The box comes once the reading's processing is over, so the polling goes on while it is
    // open: a logger must not stop because nobody is watching. One box per outage; the readings
    // meanwhile wait in memory.
    if (showingStorageError_)
        return;
    // Set before the box is queued, not when it opens, so failures in between do not queue more
    // boxes. Once the box is closed, the next failed reading can bring up a new one.
    showingStorageError_ = true;
    // The message is captured by copy because the reference is gone by the time the queued call
    // runs. With the window as context, Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            platform_.dialogs.message(message, MessageIcon::Error, MessageButtons::Ok);
            showingStorageError_ = false;
        },
        Qt::QueuedConnection);
}

void TMainWindow::ProcessReply(const ReadingOutcome& outcome) {
    if (!outcome.storageError.isEmpty())
        reportStorageOutage(outcome.storageError);
    // While a file loads, shown once per pass of the event loop by showLoadedSamples.
    if (!pipeline_.loading()) {
        showStatistics();
        showReading();
    }
    // Called during loading as well, since the graph is updated even then.
    refreshViews();
}

// Throws before anything is shown, so a line whose samples could not be stored does not reach the
// labels or views.
void TMainWindow::replayDataLine(QLatin1String line) {
    const ReadingOutcome outcome = pipeline_.takeDataLine(line);
    // File Load ends when the samples cannot be stored, and says why; they wait in memory.
    if (!outcome.storageError.isEmpty())
        throw InOutError(outcome.storageError);
    ProcessReply(outcome);
}

void TMainWindow::ResetForReplay() {
    pipeline_.resetForReplay();
}

// The last samples have to be shown before the flag is cleared, because showLoadedSamples does
// nothing once loading is off.
void TMainWindow::setLoadingFile(bool loading) {
    if (!loading && pipeline_.loading())
        showLoadedSamples();
    pipeline_.setLoading(loading);
}

void TMainWindow::showLoadedSamples() {
    if (!pipeline_.loading())
        return;
    // The texts are settled first, as the two calls below read them.
    pipeline_.settleLoadedTexts();
    showStatistics();
    showReading();
    // The list takes its page from the newest count alone, so one look per pass shows what one
    // per line would.
    if (views_.list.isVisible() && views_.list.update)
        views_.list.update();
}

void TMainWindow::showReading() {
    const Measurement& m = pipeline_.measurement();
    AktWertLabel->setFittedText(m.ValueText);
    // For TEMP the unit text stays empty; the unit pictures further down are set for any function.
    if (m.FunctionCode == QLatin1String("TEMP")) {
        if (!Panel2->text().isEmpty())
            Panel2->clear();
    } else {
        Panel2->setFittedText(m.UnitText);
    }
    const UnitPictures& pictures = pipeline_.readingPictures();
    ui::setVisibleIfChanged(Image4, pictures.celsius);
    ui::setVisibleIfChanged(Image3, pictures.fahrenheit);
    ui::setTextIfChanged(FunkLabel, m.FunctionCode);
}

// The digital, analog and list views are updated only when visible and no file is loading. The
// graph has neither condition, so it is told of each replayed line too. A view without an update
// callback is skipped.
void TMainWindow::refreshViews() {
    if (views_.digital.isVisible() && !pipeline_.loading() && views_.digital.update)
        views_.digital.update();
    if (views_.analog.isVisible() && !pipeline_.loading() && views_.analog.update)
        views_.analog.update();
    if (views_.list.isVisible() && !pipeline_.loading() && views_.list.update)
        views_.list.update();
    if (views_.graph.update)
        views_.graph.update();
}

void TMainWindow::showStatistics() {
    const StatisticsDisplay& d = pipeline_.statistics().display();
    ui::setTextIfChanged(MinLabel, textBesideUnitPicture(d.MinLabel, d.MinPictures));
    ui::setTextIfChanged(MaxLabel, textBesideUnitPicture(d.MaxLabel, d.MaxPictures));
    ui::setTextIfChanged(AveLabel, textBesideUnitPicture(d.AveLabel, d.AvePictures));
    ui::setTextIfChanged(RelDeltaLabel, textBesideUnitPicture(d.RelDeltaLabel, d.RelDeltaPictures));
    ui::setTextIfChanged(RelProLabel, d.RelProLabel);
    const auto show = [](const UnitPictures& p, QLabel* celsius, QLabel* fahrenheit) {
        ui::setVisibleIfChanged(celsius, p.celsius);
        ui::setVisibleIfChanged(fahrenheit, p.fahrenheit);
    };
    // The Celsius picture is passed first, and the numbering does not follow that order: it is
    // Image8 before Image7 for the minimum, but Image11 before Image12 for the average.
    show(d.MinPictures, Image8, Image7);
    show(d.MaxPictures, Image10, Image9);
    show(d.AvePictures, Image11, Image12);
    show(d.RelDeltaPictures, Image5, Image6);
}

// Minimum and maximum restart from the current measurement, while the average is reset without
// one. Each handler redraws at once instead of waiting for the next reading.
void TMainWindow::ResetMinClick() {
    pipeline_.statistics().resetMin(pipeline_.measurement(), pipeline_.displayUnit());
    showStatistics();
}

void TMainWindow::ResetMaxClick() {
    pipeline_.statistics().resetMax(pipeline_.measurement(), pipeline_.displayUnit());
    showStatistics();
}

void TMainWindow::ResetAveClick() {
    pipeline_.statistics().resetAverage();
    showStatistics();
}

// The offset handlers pass the window along, so that the offset code can answer through the two
// text setters and the error box below.
void TMainWindow::OffsetValueChange(const QString& text) {
    pipeline_.statistics().offset().valueChanged(text, *this);
}

void TMainWindow::OffsetEinheitChange(const QString& text) {
    pipeline_.statistics().offset().letterChanged(text, *this);
}

void TMainWindow::OffsetAutoClick() {
    pipeline_.statistics().offset().autoOffset(pipeline_.measurement(), *this);
}

void TMainWindow::setOffsetValueText(const QString& text) {
    OffsetValue->setText(text);
}

void TMainWindow::setOffsetEinheitText(const QString& text) {
    OffsetEinheit->setText(text);
}

void TMainWindow::showOffsetError(const QString& message) {
    platform_.dialogs.message(message, MessageIcon::Error, MessageButtons::Ok);
}
