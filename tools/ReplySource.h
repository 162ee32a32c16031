#pragma once

#include <QByteArray>

// Where the simulated meter's reply lines come from: the built-in sequence or a script file.
// A reply is the line without its carriage return.
class ReplySource {
public:
    virtual ~ReplySource() = default;
    virtual QByteArray next() = 0;
};
