#pragma once

#include <QString>

// Where the recorder tells its user what happens: standard error, one line a message.
class Messages {
public:
    virtual ~Messages() = default;
    virtual void say(const QString& line) = 0;
};

// Each message "torvik-record: ..." in one write to standard error, unbuffered.
class StandardErrorMessages : public Messages {
public:
    void say(const QString& line) override;
};
