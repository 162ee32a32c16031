/*
 * Disturbs a set percentage of replies with one to three random characters, inserted or written
 * over others, and returns the rest unchanged. apply decides whether to disturb and repeats
 * disturb on the intact reply until the result differs.
 */
#include "tools/LineNoise.h"

QByteArray LineNoise::apply(QByteArray reply) {
    if (m_percent <= 0 || m_random.uniformInt(0, 99) >= m_percent)
        return reply;
    const QByteArray sound = reply;
    // An overwrite can happen to put the same byte back, so such a result is drawn again.
    do {
        reply = disturb(sound);
    } while (reply == sound);
    return reply;
}

QByteArray LineNoise::disturb(QByteArray reply) {
    const int hits = m_random.uniformInt(1, 3);
    for (int i = 0; i < hits; ++i) {
        // An empty reply has no byte to overwrite, so it must take the insertion.
        const bool insert = reply.isEmpty() || m_random.chance(0.5);
        if (insert) {
            reply.insert(m_random.uniformInt(0, static_cast<int>(reply.size())), noiseByte());
        } else {
            const auto at =
                static_cast<qsizetype>(m_random.uniformInt(0, static_cast<int>(reply.size()) - 1));
            reply[at] = noiseByte();
        }
    }
    return reply;
}

// Draws from 0 to 127 again until the byte is not a carriage return, so noise never adds one.
char LineNoise::noiseByte() {
    char byte = '\r';
    while (byte == '\r')
        byte = static_cast<char>(m_random.uniformInt(0, 127));
    return byte;
}
