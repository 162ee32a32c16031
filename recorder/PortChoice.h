#pragma once

#include "platform/SerialDevice.h"

#include <QList>
#include <QString>
#include <QStringList>

// The port a run opens: one of TORVIK's COM numbers, whose device the settings file names, or a
// device given by its path, which then stands for COM1 in this run only.
struct PortChoice {
    int comNumber = 0;    // 1 to 9; 0 when there is none (`error` says why)
    QString pinnedDevice; // for a device given by its path
    QString error;

    // `option`: what --port said (empty: none). `configured`: the ComPort TORVIK's settings
    // hold, -1 when they hold none.
    static PortChoice from(const QString& option, int configured);
};

// The ports of --list-ports, each on a line of its own as the Interface dialog lists them: the
// stable name first, then the device node, what the system says of it, and the COM numbers
// that stand for it.
QStringList portListLines(const QList<SerialPortEntry>& ports);
