#include "installer/MessageBoxes.h"

#include <QMessageBox>

void QtMessageBoxes::show(QWidget* parent, MessageKind kind, MessageButton button,
                          const QString& text) {
    const QMessageBox::Icon icon = kind == MessageKind::Warning ? QMessageBox::Warning
                                   : kind == MessageKind::Error ? QMessageBox::Critical
                                                                : QMessageBox::Information;
    const QMessageBox::StandardButton only =
        button == MessageButton::Ok ? QMessageBox::Ok : QMessageBox::Cancel;
    QMessageBox box(icon, QStringLiteral("Setup"), text, only, parent);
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
