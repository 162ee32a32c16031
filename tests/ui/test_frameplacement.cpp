#include "ui/Placement.h"

#include "support/TestMain.h"

namespace {

const QRect Screen(0, 0, 1000, 800);
const QSize Client(200, 100);
// The frame of an X11 window manager: a title bar of 20 pixels, a 1-pixel edge.
const QMargins Frame(1, 20, 1, 1);
const QPoint Centred = ui::centredIn(Screen, Client.grownBy(Frame)); // (399, 339)

// A window system that frames a window some time after it has been shown. Until then move()
// places the client area; the frame, once there, leaves the client where it was.
class WindowSystem {
public:
    explicit WindowSystem(ui::PlacementRule rule) : placement_(std::move(rule)) {}

    // Steps: "show", "show framed" (the frame known already), "frame" (the manager reports the
    // frame), "frame big" (it reports a larger one), "activate", "user move" (by 30, 20),
    // "estimate none" (the window has no owner to take a frame from).
    void run(const QStringList& steps) {
        for (const QString& step : steps) {
            if (step == QLatin1String("estimate none")) {
                estimate_ = QMargins();
            } else if (step == QLatin1String("show")) {
                move(placement_.shown(state(), estimate_));
            } else if (step == QLatin1String("show framed")) {
                framed_ = true;
                move(placement_.shown(state(), estimate_));
            } else if (step == QLatin1String("frame")) {
                framed_ = true;
                changed();
            } else if (step == QLatin1String("frame big")) {
                frame_ = QMargins(4, 24, 4, 4);
                framed_ = true;
                changed();
            } else if (step == QLatin1String("activate")) {
                changed();
            } else if (step == QLatin1String("user move")) {
                client_ += QPoint(30, 20);
                changed();
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
    }

    QPoint framePosition() const { return client_ - QPoint(frame_.left(), frame_.top()); }
    QPoint clientPosition() const { return client_; }
    bool inPlace() const { return placement_.inPlace(state()); }
    const QMargins& frame() const { return frame_; }

private:
    QMargins knownFrame() const { return framed_ ? frame_ : QMargins(); }
    ui::FramePlacement::Window state() const {
        return {Client, knownFrame(), client_ - QPoint(knownFrame().left(), knownFrame().top())};
    }
    void move(QPoint to) { client_ = to + QPoint(knownFrame().left(), knownFrame().top()); }
    void changed() {
        if (const std::optional<QPoint> to = placement_.frameMayHaveChanged(state()))
            move(*to);
    }

    ui::FramePlacement placement_;
    QMargins frame_ = Frame;
    QMargins estimate_ = Frame;
    bool framed_ = false;
    QPoint client_;
};

ui::PlacementRule centring() {
    return [](const QSize& outer) { return ui::centredIn(Screen, outer); };
}

ui::PlacementRule corner(QPoint at) {
    return [at](const QSize&) { return at; };
}

} // namespace

Q_DECLARE_METATYPE(ui::PlacementRule)

class TestFramePlacement : public QObject {
    Q_OBJECT

private slots:
    void frameEndsWhereTheRuleSays_data() {
        QTest::addColumn<ui::PlacementRule>("rule");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QPoint>("frameAt");
        QTest::newRow("frame, then activation")
            << centring() << QStringList{"show", "frame", "activate"} << Centred;
        QTest::newRow("activation before the frame")
            << centring() << QStringList{"show", "activate", "frame"} << Centred;
        QTest::newRow("activation before the frame, no owner")
            << centring() << QStringList{"estimate none", "show", "activate", "frame"} << Centred;
        QTest::newRow("framed when shown")
            << centring() << QStringList{"show framed", "activate"} << Centred;
        QTest::newRow("a move by the user stands")
            << centring() << QStringList{"show", "frame", "activate", "user move"}
            << Centred + QPoint(30, 20);
        QTest::newRow("shown again after a move by the user")
            << centring() << QStringList{"show", "frame", "user move", "show"} << Centred;
        QTest::newRow("a frame that grows")
            << centring() << QStringList{"show", "frame", "frame big"}
            << ui::centredIn(Screen, Client.grownBy(QMargins(4, 24, 4, 4)));
        // The main window, the first one shown: nothing to estimate its frame from.
        QTest::newRow("fixed corner, first window")
            << corner(QPoint(10, 10)) << QStringList{"estimate none", "show", "frame", "activate"}
            << QPoint(10, 10);
        QTest::newRow("fixed corner, activated before the frame")
            << corner(QPoint(10, 10)) << QStringList{"estimate none", "show", "activate", "frame"}
            << QPoint(10, 10);
    }

    void frameEndsWhereTheRuleSays() {
        QFETCH(ui::PlacementRule, rule);
        QFETCH(QStringList, steps);
        QFETCH(QPoint, frameAt);
        WindowSystem system(rule);
        system.run(steps);
        QCOMPARE(system.framePosition(), frameAt);
    }

    // Until the frame is known the window stands where the estimate puts it, and counts as placed
    // once its frame is where the rule says.
    void placedByTheEstimateUntilTheFrameComes() {
        WindowSystem system(centring());
        system.run({"show", "activate"});
        QCOMPARE(system.clientPosition(), Centred + QPoint(Frame.left(), Frame.top()));
        QVERIFY(system.inPlace());
        system.run({"frame"});
        QCOMPARE(system.framePosition(), Centred);
        QVERIFY(system.inPlace());
        system.run({"user move"});
        QVERIFY(!system.inPlace());
    }
};

TORVIK_TEST_MAIN(TestFramePlacement)
#include "test_frameplacement.moc"
