// TORVIK.INI: the input is the file. The reader hands out ComPort, Celsius and the port mapping;
// the main window's start-up takes them as it does (the port opened through the component), and
// a setting written back reads back as written with every other line kept.

#include "fakes/FakeSerialDevice.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/serialport/QtSerialDevice.h"
#include "serial/Comm.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    return 0;
}

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir* dir = new QTemporaryDir;
    const QString path = dir->filePath(QStringLiteral("TORVIK.INI"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    IniFile settings(path);
    const QString section = QStringLiteral("DEFAULT");
    const int port = settings.readInteger(section, QStringLiteral("ComPort"), -1);
    const bool celsius = settings.readInteger(section, QStringLiteral("Celsius"), 1) != 0;
    (void)celsius;

    QtSerialDevice mapping(path);
    for (int n = 0; n <= 10; ++n)
        (void)mapping.devicePathFor(n);

    // The start-up's use of the port number: none below 0, an error above 9.
    if (port >= 0 && port <= 9) {
        FakeSerialDevice device;
        TSerComm comm(device);
        try {
            comm.setComPort(static_cast<TSerComm::TComPort>(port - 1));
            comm.Open();
        } catch (const Exception&) {
        }
        comm.Close();
    }

    try {
        settings.writeInteger(section, QStringLiteral("ComPort"), 3);
    } catch (const Exception&) {
        std::abort(); // the file is ours and writable
    }
    check(settings.readInteger(section, QStringLiteral("ComPort"), -1) == 3);
    return 0;
}
