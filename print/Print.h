#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

// The note shown while a printout runs. It knows nothing of the printouts: the job that shows it
// says what its Cancel does, and `Tag` records which job that is, as the job defines it.
class TPrintWindow : public QDialog {
    Q_OBJECT

public:
    explicit TPrintWindow(QWidget* parent = nullptr);

    // The start of every printout: records its origin and its cancel, shows the dialog centred on
    // the screen and paints it before the printout blocks the program. The printout hides it at
    // its end; from then on Cancel does nothing until the next printout shows it.
    void showFor(int tag, std::function<void()> onCancel);

    void FormCreate();
    void CancelBtnClick();

    int Tag = 0;

    QFrame* Bevel;
    QLabel* PrintLabel;
    QPushButton* CancelBtn;

protected:
    // Escape presses Cancel; the dialog stays until the printout has ended.
    void reject() override;
    // The close box cancels the printout too, so a running job is never left without a way to
    // stop it.
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The dialog has only a close box. A window manager that still offers minimise or maximise
    // (some decorate every dialog with them) gets it back at once in its own size, so Cancel
    // stays in sight while the job runs.
    void changeEvent(QEvent* event) override;

private:
    std::function<void()> onCancel_;
};

class PrintService;

// One printout as the dialog and the printer see it.
struct PrintJob {
    int tag = 0;
    // The job title; a PDF file asked for is named after it.
    QString title;
    // What the dialog's Cancel does while this job runs.
    std::function<void()> cancel;
    // Sets up the printer, begins, draws and ends the document.
    std::function<void()> run;
};

// Runs one printout with the dialog showing under the job's tag. Refused while another job runs:
// the dialog belongs to the running job and the printer takes one job at a time. Where the
// printer first asks for a file and the user declines, nothing is printed and nothing shown. On
// any failure the half-made job is dropped, so the printer is ready again, and the dialog goes;
// the failure is raised again.
void runPrintJob(PrintService& printer, TPrintWindow& dialog, const PrintJob& job);
