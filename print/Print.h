#pragma once

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

// The note shown while a list or graph printout runs; its Cancel aborts that printout. `Tag`
// tells which one runs.
class TPrintWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int ListPrintTag = 0;
    static constexpr int GraphPrintTag = 1;

    explicit TPrintWindow(QWidget* parent = nullptr);

    // Cancel of the list's and of the graph's printout, set by each printout.
    std::function<void()> cancelListPrint;
    std::function<void()> cancelGraphPrint;

    // The start of every printout: records its origin, shows the dialog centred on the screen
    // and paints it before the printout blocks the program. The printout hides it at its end.
    void showFor(int tag);

    void FormCreate();
    void CancelBtnClick();

    int Tag = ListPrintTag;

    QFrame* Bevel;
    QLabel* PrintLabel;
    QPushButton* CancelBtn;

protected:
    // Escape presses Cancel; the dialog stays until the printout has ended.
    void reject() override;
    // The close box cancels the printout too, so a running job is never left without a way to
    // stop it.
    void closeEvent(QCloseEvent* event) override;
};

class PrintService;

// Runs one printout with the dialog showing under `tag`. Refused while another job runs: the
// dialog belongs to the running job and the printer takes one job at a time. On any failure
// the half-made job is dropped, so the printer is ready again, and the dialog goes; the failure
// is raised again.
void runPrintJob(PrintService& printer, TPrintWindow& dialog, int tag,
                 const std::function<void()>& job);
