#pragma once

#include <QStringList>

// The whole run of torvik-record from its command line: help, version and the port list, or a
// recording from the opened port and data file to its end. Returns the exit code. Needs the
// application object and runs its event loop.
int runRecorderProgram(const QStringList& arguments);
