#pragma once

#include "tools/ReplySource.h"

#include <QList>
#include <QString>

#include <optional>

// Reply lines read from a script file, one reply a line, played in order and then again from
// the top. Blank lines and lines starting with "#" are skipped.
class ReplyScript : public ReplySource {
public:
    // The meter's receive buffer on the other end holds 20 characters before the carriage return.
    static constexpr int maxReplyLength = 20;

    // `name` is what error messages call the script, usually its path.
    static std::optional<ReplyScript> parse(const QByteArray& content, const QString& name,
                                            QString* error);
    static std::optional<ReplyScript> load(const QString& path, QString* error);

    QByteArray next() override;
    const QList<QByteArray>& replies() const { return m_replies; }

private:
    explicit ReplyScript(QList<QByteArray> replies) : m_replies(std::move(replies)) {}

    QList<QByteArray> m_replies;
    qsizetype m_next = 0;
};
