#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

enum class MessageKind { Warning, Error, Information };
enum class MessageButton { Ok, Cancel };

// The modal message boxes of setup: one icon, one button, a fixed text.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void show(QWidget* parent, MessageKind kind, MessageButton button,
                      const QString& text) = 0;
};

class QtMessageBoxes : public MessageBoxes {
public:
    void show(QWidget* parent, MessageKind kind, MessageButton button,
              const QString& text) override;
};

struct ShownMessage {
    MessageKind kind;
    MessageButton button;
    QString text;

    bool operator==(const ShownMessage& other) const {
        return kind == other.kind && button == other.button && text == other.text;
    }
};

// "information\tOK\tInstallation is complete"
QString describe(const ShownMessage& message);

// Answers every box at once (each has a single button) and keeps what was shown, so a scripted
// run never waits on a modal box.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    ScriptedMessageBoxes() = default;
    // Every box is also passed to the echo as it appears.
    explicit ScriptedMessageBoxes(std::function<void(const ShownMessage&)> echo);

    void show(QWidget* parent, MessageKind kind, MessageButton button,
              const QString& text) override;

    const QList<ShownMessage>& shown() const { return shown_; }
    QStringList texts() const;

private:
    std::function<void(const ShownMessage&)> echo_;
    QList<ShownMessage> shown_;
};
