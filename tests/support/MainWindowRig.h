#pragma once

#include "acquisition/Info.h"
#include "acquisition/Main.h"
#include "acquisition/SamTime.h"
#include "acquisition/Setup.h"
#include "acquisition/Temp.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FakeSerialDevice.h"
#include "fakes/FakeServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// The fakes of every service outside the process and a program folder of their own, with the
// meter driven by the test. The test drives the ticks itself: the main window's timer never
// fires on its own because the test runs no event loop meanwhile.
struct FakePlatformRig {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeBeeper beeper;
    FakeHelp help;
    FakeSerialDevice serial;
    Platform platform{dialogs, clock, beeper, help, serial};
    TMainWindow* driven = nullptr; // the main window the ticks go to

    explicit FakePlatformRig(const QByteArray& ini = QByteArray()) {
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

    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.advance(50);
            driven->TimerSampleTimer();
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
        driven->Name_MClick();
        driven->Start_MClick();
        return path;
    }
    // One whole reading: request, reply, processed.
    void reading(const QByteArray& line) {
        tickUntilRequest();
        reply(line + '\r');
    }
};

// A main window with its dialogs, made by start().
struct MainWindowRig : FakePlatformRig {
    std::unique_ptr<TMainWindow> window;
    TSetupWindow setup;
    TSampleTimeWindow sampleTime;
    TInfoBox info;
    TTempWindow temp;

    using FakePlatformRig::FakePlatformRig;

    TMainWindow& start() { return start(FileLocations::inFolder(dir.path())); }
    // The settings and the store where `files` says, as for a program installed for all users.
    TMainWindow& start(const FileLocations& files) {
        window = std::make_unique<TMainWindow>(platform, files);
        window->setDialogs(&setup, &sampleTime, &info, &temp);
        driven = window.get();
        return *window;
    }
};
