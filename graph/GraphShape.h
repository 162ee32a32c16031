#pragma once

#include <QColor>
#include <QWidget>

// A filled or outlined rectangle: the plotting area's frame and the two mode lamps.
class GraphShape : public QWidget {
    Q_OBJECT

public:
    explicit GraphShape(QWidget* parent = nullptr);
    void setColours(const QColor& outline, const QColor& fill = QColor());
    // Invalid for a transparent inside.
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor outline_ = Qt::black;
    QColor fill_;
};
