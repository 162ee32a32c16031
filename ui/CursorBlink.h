#pragma once

#include <QObject>
#include <QTimer>

// After a while without input the text cursor stops blinking and stays on, as the desktops do:
// a blinking cursor wakes the program twice a second, with a repaint, for as long as it sits
// open with an edit field focused. The next key or click brings the blinking back.
class CursorBlinkTimeout : public QObject {
public:
    static constexpr int TimeoutMs = 10000;

    // Watches the input of the whole application, which must exist.
    explicit CursorBlinkTimeout(QObject* parent = nullptr);
    ~CursorBlinkTimeout() override;

    // The time without input has passed: what the timer runs.
    void stopBlinking();
    bool blinking() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer timer_;
    int flashTimeMs_; // as the desktop set it
};
