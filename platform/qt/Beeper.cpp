/*
 * Sounds the desktop's alert by forwarding to Qt's static beep().
 */
#include "platform/qt/SystemBeeper.h"

#include <QApplication>

void SystemBeeper::beep() {
    QApplication::beep();
}
