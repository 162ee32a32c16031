#include "installer/MessageBoxes.h"

#include "installer/FramePlacer.h"
#include "installer/Placement.h"

#include <QMessageBox>
#include <QScreen>

namespace {

// Centred over the window it belongs to, as the program placed that window: Qt's own placement
// asks the window system where the owner is, which under X11 answers (0,0) until the window
// manager has confirmed the owner's position.
class CentredMessageBox : public QMessageBox {
public:
    CentredMessageBox(Icon icon, const QString& text, StandardButton button, QWidget* parent)
        : QMessageBox(icon, QStringLiteral("Setup"), text, button, parent),
          placer_(new FramePlacer(*this, [this](const QSize& outer) { return placeFor(outer); })) {}

protected:
    void showEvent(QShowEvent* event) override {
        // The box takes its final size here.
        QMessageBox::showEvent(event);
        placer_->place();
    }

private:
    QPoint placeFor(const QSize& outer) const {
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        const QScreen* shownOn = owner ? owner->screen() : screen();
        const QRect area = shownOn ? shownOn->geometry() : QRect(QPoint(), outer);
        return centredOver(owner ? owner->frameGeometry() : area, outer, area);
    }

    FramePlacer* placer_;
};

} // namespace

void QtMessageBoxes::show(QWidget* parent, MessageKind kind, MessageButton button,
                          const QString& text) {
    const QMessageBox::Icon icon = kind == MessageKind::Warning ? QMessageBox::Warning
                                   : kind == MessageKind::Error ? QMessageBox::Critical
                                                                : QMessageBox::Information;
    const QMessageBox::StandardButton only =
        button == MessageButton::Ok ? QMessageBox::Ok : QMessageBox::Cancel;
    CentredMessageBox box(icon, text, only, parent);
    // An error's text may hold a path, which is never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString describe(const ShownMessage& message) {
    const QString kind = message.kind == MessageKind::Warning ? QStringLiteral("warning")
                         : message.kind == MessageKind::Error ? QStringLiteral("error")
                                                              : QStringLiteral("information");
    const QString button =
        message.button == MessageButton::Ok ? QStringLiteral("OK") : QStringLiteral("Cancel");
    return kind + QLatin1Char('\t') + button + QLatin1Char('\t') + message.text;
}

ScriptedMessageBoxes::ScriptedMessageBoxes(std::function<void(const ShownMessage&)> echo)
    : echo_(std::move(echo)) {}

void ScriptedMessageBoxes::show(QWidget*, MessageKind kind, MessageButton button,
                                const QString& text) {
    shown_.append({kind, button, text});
    if (echo_)
        echo_(shown_.last());
}

QStringList ScriptedMessageBoxes::texts() const {
    QStringList result;
    for (const ShownMessage& message : shown_)
        result.append(message.text);
    return result;
}
