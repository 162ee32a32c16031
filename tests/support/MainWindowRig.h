#pragma once

#include "acquisition/Info.h"
#include "acquisition/Main.h"
#include "acquisition/SamTime.h"
#include "acquisition/Setup.h"
#include "acquisition/Temp.h"
#include "platform/fakes/FakeDialogs.h"
#include "platform/fakes/FakeSerialDevice.h"
#include "platform/fakes/FakeServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// A main window over fakes in a program folder of its own. The test drives the ticks itself:
// the window's timer never fires on its own because the test runs no event loop meanwhile.
struct MainWindowRig {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeBeeper beeper;
    FakeHelp help;
    FakeSerialDevice serial;
    Platform platform{dialogs, clock, beeper, help, serial};
    std::unique_ptr<TMainWindow> window;
    TSetupWindow setup;
    TSampleTimeWindow sampleTime;
    TInfoBox info;
    TTempWindow temp;

    explicit MainWindowRig(const QByteArray& ini = QByteArray()) {
        if (!ini.isNull())
            writeIni(ini);
    }

    void writeIni(const QByteArray& text) {
        QFile f(dir.filePath("TORVIK.INI"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    QByteArray ini() const {
        QFile f(dir.filePath("TORVIK.INI"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TMainWindow& start() { return start(FileLocations::inFolder(dir.path())); }
    // The settings and the store where `files` says, as for a program installed for all users.
    TMainWindow& start(const FileLocations& files) {
        window = std::make_unique<TMainWindow>(platform, files);
        window->setDialogs(&setup, &sampleTime, &info, &temp);
        return *window;
    }

    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.advance(50);
            window->TimerSampleTimer();
        }
    }
    // Ticks until the next request goes out.
    bool tickUntilRequest(int limit = 200) {
        const int before = serial.written().size();
        for (int i = 0; i < limit; ++i) {
            tick();
            if (serial.written().size() > before)
                return true;
        }
        return false;
    }
    void reply(const QByteArray& line) {
        serial.deliver(line);
        serial.notify(SerialDevice::NotifyEvent);
    }
    // Names a data file in the program folder and starts recording to it; returns its path.
    QString startRecording(const QString& name = QStringLiteral("run.dat")) {
        const QString path = dir.filePath(name);
        dialogs.chooseFile(path);
        window->Name_MClick();
        window->Start_MClick();
        return path;
    }
    // One whole reading: request, reply, processed.
    void reading(const QByteArray& line) {
        tickUntilRequest();
        reply(line + '\r');
    }
};
