/*
 * Declares a Beeper whose one operation is implemented out of line.
 */
#pragma once

#include "platform/Beeper.h"

class SystemBeeper : public Beeper {
public:
    void beep() override;
};
