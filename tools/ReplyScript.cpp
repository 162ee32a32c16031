/*
 * Checks a script's text and plays its lines in a circle. load() reads the file and leaves the
 * checking to parse(), which stops at the first bad line and reports its position. parse() also
 * refuses a script without replies, because next() indexes the list and takes a remainder by its
 * size.
 */
#include "tools/ReplyScript.h"

#include <QFile>

std::optional<ReplyScript> ReplyScript::parse(const QByteArray& content, const QString& name,
                                              QString* error) {
    QList<QByteArray> replies;
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const QString where = QStringLiteral("%1:%2: ").arg(name).arg(i + 1);
        if (line.contains('\r')) {
            *error = where + QStringLiteral("the line contains a carriage return; the simulator "
                                            "ends every reply with one itself (save the script "
                                            "with Unix line ends)");
            return std::nullopt;
        }
        // Trimming serves the blank test alone: replies keep their spaces, and a "#" after a
        // leading space is part of a reply.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        if (line.size() > maxReplyLength) {
            *error = where + QStringLiteral("the reply is %1 characters long; at most %2 fit the "
                                            "meter's line")
                                 .arg(line.size())
                                 .arg(maxReplyLength);
            return std::nullopt;
        }
        replies.append(line);
    }
    if (replies.isEmpty()) {
        *error = QStringLiteral("%1: the script holds no reply lines").arg(name);
        return std::nullopt;
    }
    return ReplyScript(std::move(replies));
}

std::optional<ReplyScript> ReplyScript::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the script %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return parse(file.readAll(), path, error);
}

QByteArray ReplyScript::next() {
    const QByteArray reply = m_replies[m_next];
    // With three replies the index runs 0, 1, 2, 0.
    m_next = (m_next + 1) % m_replies.size();
    return reply;
}
