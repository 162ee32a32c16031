#pragma once

// The platform the benchmarks run the program on: the real serial device, on the settings file
// that names the simulator's link, and fakes for the boxes, the help and the beep.

#include "fakes/FakeDialogs.h"
#include "fakes/FakeServices.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/serialport/QtSerialDevice.h"

namespace bench {

struct MeterPlatform {
    explicit MeterPlatform(const QString& iniPath) : serial(iniPath) {}

    FakeDialogs dialogs;
    SystemClock clock;
    FakeBeeper beeper;
    FakeHelp help;
    QtSerialDevice serial;
    Platform platform{dialogs, clock, beeper, help, serial};
};

} // namespace bench
