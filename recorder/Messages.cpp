#include "recorder/Messages.h"

#include <unistd.h>

void StandardErrorMessages::say(const QString& line) {
    const QByteArray text = "torvik-record: " + line.toLocal8Bit() + '\n';
    // Nobody is left to tell when standard error itself fails.
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text.constData(), text.size());
}
