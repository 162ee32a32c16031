/*
 * Lets callers sound a beep without knowing what makes it.
 */
#pragma once

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};
