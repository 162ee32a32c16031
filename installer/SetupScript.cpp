/*
 * Drives the dialogs by calling their button handlers, one step per turn of the event loop. next()
 * takes a step and hands it to run(), which queues next() again. A path step can be parked in
 * waiting_ instead; the chain then rests until form3 reports its activation. The closed signal of
 * form1 ends the chain.
 */
#include "installer/SetupScript.h"

#include "installer/Changdir.h"
#include "installer/Progress.h"
#include "installer/Setmain.h"
#include "installer/SetupApplication.h"
#include "installer/Startcop.h"

#include <QLineEdit>
#include <QTimer>

#include <utility>

namespace {

QString command(const QString& step) {
    return step.section(QLatin1Char(' '), 0, 0);
}

} // namespace

SetupScript::SetupScript(SetupApplication& app, QStringList steps)
    : app_(app), steps_(std::move(steps)) {
    connect(&app_.form1(), &TForm1::closed, this, [this] { ended_ = true; });
    connect(&app_.form3(), &TForm3::activated, this, [this] {
        // waiting_ is emptied before the step runs, so a later activation does not type the text
        // again.
        if (!waiting_.isEmpty())
            run(std::exchange(waiting_, QString()));
    });
}

QString SetupScript::check(const QStringList& steps) {
    static const QStringList known{QStringLiteral("chance"), QStringLiteral("path"),
                                   QStringLiteral("ok"), QStringLiteral("cancel"),
                                   QStringLiteral("close")};
    for (const QString& step : steps) {
        // Only the first word is compared: "path C:/A B" passes as "path", while an empty step is
        // refused.
        if (!known.contains(command(step)))
            return QStringLiteral("unknown step \"%1\"").arg(step);
    }
    return {};
}

void SetupScript::start() {
    QTimer::singleShot(0, this, &SetupScript::next);
}

void SetupScript::next() {
    if (ended_)
        return;
    if (steps_.isEmpty()) {
        // Reached only while form1 has not been closed, since ended_ is tested first; a script
        // whose last step closes the installer does not count as run out.
        ranOut_ = true;
        app_.form1().close();
        return;
    }
    const QString step = steps_.takeFirst();
    TForm3& form3 = app_.form3();
    // Activating the dialog resets CurPath, so typing waits for that.
    if (command(step) == QLatin1String("path") && form3.isVisible() && !form3.isActiveWindow()) {
        waiting_ = step;
        return;
    }
    run(step);
}

void SetupScript::run(const QString& step) {
    const QString name = command(step);
    TForm2& form2 = app_.form2();
    TForm3& form3 = app_.form3();
    TForm4& form4 = app_.form4();
    if (name == QLatin1String("chance")) {
        form2.ChanceBtnClick();
    } else if (name == QLatin1String("path")) {
        // Drops the word and one space, so "path C:/A B" types "C:/A B"; a bare "path" clears the
        // field.
        form3.CurPath->setText(step.mid(name.size() + 1));
    } else if (name == QLatin1String("close")) {
        form3.close();
    } else if (name == QLatin1String("ok")) {
        // form3 is asked before form2, and a step that finds no visible dialog does nothing.
        if (form3.isVisible())
            form3.OKBtnClick();
        else if (form2.isVisible())
            form2.OKBtnClick();
    } else if (name == QLatin1String("cancel")) {
        if (form3.isVisible())
            form3.CancelBClick();
        else if (form2.isVisible())
            form2.CancelBtnClick();
        else if (form4.isVisible())
            form4.CancelBtnClick();
    }
    // Queued only after the step has returned, so an OK that runs the whole installation, with its
    // nested event loop, is not overtaken by the next step.
    QTimer::singleShot(0, this, &SetupScript::next);
}
