#pragma once

#include <QRect>
#include <QWidget>

// The full-screen blue background with the shadowed titles. Closing it ends the installer.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // The area the background covers when shown: the whole screen.
    QRect area() const;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
};
