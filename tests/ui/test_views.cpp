#include "ui/Views.h"

#include "support/TestMain.h"

#include <memory>

namespace {

// A display window whose refresh touches its own state, as the program's windows do.
class CountingWindow : public QWidget {
public:
    void refresh() { ++refreshes; }
    int refreshes = 0;
};

} // namespace

class TestViews : public QObject {
    Q_OBJECT

private slots:
    // The main window keeps its copy of the views for its whole life; a view window that goes
    // first leaves calls that do nothing, not calls into freed memory.
    void callsDoNothingOnceTheWindowIsDestroyed() {
        auto window = std::make_unique<CountingWindow>();
        CountingWindow* reached = window.get();
        int calls = 0;
        ReadingViews views;
        views.graph = {window.get(), [reached, &calls] {
                           ++calls;
                           reached->refresh();
                       }};
        const ReadingViews kept = views;

        kept.graph.showAndRaise();
        QVERIFY(kept.graph.isVisible());
        kept.graph.update();
        QCOMPARE(window->refreshes, 1);

        window.reset();
        QVERIFY(!kept.graph.isVisible());
        kept.graph.showAndRaise();
        if (kept.graph.update)
            kept.graph.update();
        QCOMPARE(calls, 1);
    }

    // The main window skips a view without a refresh; the guard must not make one up.
    void aViewWithoutRefreshHasNone() {
        QWidget window;
        const ReadingView view{&window, {}};
        QVERIFY(!view.update);
    }
};

TORVIK_TEST_MAIN(TestViews)
#include "test_views.moc"
