/*
 * Builds the complete program in a temporary folder with a fake printer, and points the inherited
 * driving helpers at its main window.
 */
#pragma once

#include "app/Program.h"
#include "platform/FileLocations.h"
#include "support/FakePrintService.h"
#include "support/MainWindowRig.h"

#include <QFile>

#include <memory>

// The whole program over fakes, in a program folder of its own, polling COM1.
struct ProgramRig : FakePlatformRig {
    FakePrintService* printer = nullptr;
    std::unique_ptr<Program> program;

    ProgramRig() : FakePlatformRig("[DEFAULT]\nComPort=1\n") {
        program = std::make_unique<Program>(platform, FileLocations::inFolder(dir.path()),
                                            [this](const Program::PrinterSource&) {
                                                // The program owns the fake; the plain pointer lets
                                                // tests inspect it and must not be used after the
                                                // program is gone.
                                                auto fake = std::make_unique<FakePrintService>();
                                                printer = fake.get();
                                                return fake;
                                            });
        driven = &program->MainWindow;
    }

    // Each call replaces in.dat. The file is closed on return, so the caller can load it at once.
    QString writeFile(const QByteArray& text) {
        QFile f(dir.filePath("in.dat"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
};
