#pragma once

#include <QString>
#include <QWidget>

// The whole-number percentage a gauge shows: position * 100 / maximum, truncated; 0 for an
// empty range.
int gaugePercent(qint64 position, qint64 maximum);
QString gaugeText(qint64 position, qint64 maximum);

// A horizontal progress bar, navy on silver, with the bold percentage in its middle. Positions
// outside 0 .. maximum are ignored.
class Gauge : public QWidget {
    Q_OBJECT
public:
    explicit Gauge(QWidget* parent = nullptr);

    qint64 maxValue() const { return maxValue_; }
    qint64 progress() const { return progress_; }
    QString text() const { return gaugeText(progress_, maxValue_); }

    void setMaxValue(qint64 maxValue);
    void setProgress(qint64 progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 maxValue_ = 100;
    qint64 progress_ = 0;
};
