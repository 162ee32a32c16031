/*
 * The default answer, for queues that take finished PDF files.
 */
#include "platform/qt/PrintQueues.h"

#include <QPrinter>

std::unique_ptr<QPrinter> PrintQueues::pagePrinter(const QString&) {
    return nullptr;
}
