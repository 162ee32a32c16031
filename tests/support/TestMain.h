#pragma once

#include <QApplication>
#include <QtTest>

// Every test program runs offscreen at a fixed DPI, so text metrics and pixel positions are the
// same on every machine.
inline void prepareTestEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

#define TORVIK_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char** argv) {                                                              \
        prepareTestEnvironment();                                                                  \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
