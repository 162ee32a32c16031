#pragma once

#include "app/Program.h"
#include "platform/fakes/FakeDialogs.h"
#include "platform/fakes/FakeSerialDevice.h"
#include "platform/fakes/FakeServices.h"
#include "support/FakePrintService.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// The whole program over fakes, in a program folder of its own, polling COM1.
// The whole program over fakes, in a program folder of its own, polling COM1.
struct ProgramRig {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeBeeper beeper;
    FakeHelp help;
    FakeSerialDevice serial;
    Platform platform{dialogs, clock, beeper, help, serial};
    FakePrintService* printer = nullptr;
    std::unique_ptr<Program> program;

    ProgramRig() {
        QFile ini(dir.filePath("TORVIK.INI"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[DEFAULT]\nComPort=1\n");
        ini.close();
        program = std::make_unique<Program>(platform, dir.path(), [this](QPrinter&) {
            auto fake = std::make_unique<FakePrintService>();
            printer = fake.get();
            return fake;
        });
    }

    // One whole reading: the request goes out on its tick and the reply comes back.
    void reading(const QByteArray& line) {
        const int before = serial.written().size();
        for (int i = 0; i < 200 && serial.written().size() == before; ++i) {
            clock.advance(50);
            program->MainWindow.TimerSampleTimer();
        }
        serial.deliver(line + '\r');
        serial.notify(SerialDevice::NotifyEvent);
    }
    QString writeFile(const QByteArray& text) {
        QFile f(dir.filePath("in.dat"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
};
