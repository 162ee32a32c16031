#pragma once

class Beeper;
class Clock;
class Dialogs;
class HelpEngine;
class SerialDevice;

// The services outside the process that the program's windows use. The program passes the real
// ones; tests pass fakes.
struct Platform {
    Dialogs& dialogs;
    Clock& clock;
    Beeper& beeper;
    HelpEngine& help;
    SerialDevice& serial;
};
