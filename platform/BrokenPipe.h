#pragma once

class QProcess;

// The signal POSIX sends a program that writes to a pipe whose reader has gone. Windows has
// none: such a write fails as any other.
namespace BrokenPipe {

// From now on a reader that goes away shows as a failed write, rather than ending the program.
void ignore();

// QProcess::startDetached, the program getting the signal as any program would, whatever this
// one does with it.
bool startDetached(QProcess& process);

} // namespace BrokenPipe
