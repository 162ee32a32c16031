// The settings of a program installed for all users: the administrator's TORVIK.INI beside the
// program and the user's own, read as one, one setting written. The input is three bytes (what
// is written, which key of which section, where the two files part) and the two files.
//
// A write leaves the administrator's file as it was and changes the user's by one edit: the
// key's value replaced within its line, or a line or section added; every other byte stays, and
// every other setting reads as before. The file written in place (a folder that takes no new
// file) comes out byte for byte as the file written anew.

#include "fakes/FaultyFileCalls.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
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

const char* const Sections[] = {"DEFAULT", "default", "Ports", "X y"};
const char* const Keys[] = {"ComPort", "Celsius", "COM1", "comport", "A b", "K"};
const char* const Values[] = {"3",   "",       " 7 ",       "/dev/ttyUSB0",
                              "x=y", "\u00E9", "[DEFAULT]", "a\r\nb"};

void check(bool condition) {
    if (!condition)
        std::abort();
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
}

QByteArray contents(const QString& path) {
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Every setting of the probes as the program would read it.
QStringList readAll(const IniFile& settings) {
    QStringList values;
    for (const char* section : Sections) {
        for (const char* key : Keys)
            values << settings.readString(QString::fromUtf8(section), QString::fromUtf8(key),
                                          QStringLiteral("<none>"));
    }
    return values;
}

// The one edit that turns `before` into `after`: the bytes taken out at `at` and those put in
// their place.
struct Edit {
    qsizetype at = 0;
    QByteArray removed;
    QByteArray inserted;
};

Edit oneEdit(const QByteArray& before, const QByteArray& after) {
    const qsizetype shorter = std::min(before.size(), after.size());
    Edit edit;
    while (edit.at < shorter && before[edit.at] == after[edit.at])
        ++edit.at;
    qsizetype suffix = 0;
    while (suffix < shorter - edit.at &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    edit.removed = before.mid(edit.at, before.size() - edit.at - suffix);
    edit.inserted = after.mid(edit.at, after.size() - edit.at - suffix);
    return edit;
}

// Whether the edit leaves every line end of `before` in place: it takes no line feed, nor the
// carriage return before one.
bool keepsLineEnds(const QByteArray& before, const Edit& edit) {
    if (edit.removed.contains('\n'))
        return false;
    const qsizetype next = edit.at + edit.removed.size();
    return !(edit.removed.endsWith('\r') && next < before.size() && before[next] == '\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    static QTemporaryDir* dir = new QTemporaryDir;
    const QString program = dir->filePath(QStringLiteral("program"));
    const QString user = dir->filePath(QStringLiteral("user"));
    const QString inPlace = dir->filePath(QStringLiteral("in place"));
    for (const QString& folder : {program, user, inPlace})
        QDir().mkpath(folder);
    const QString defaultsPath = program + QStringLiteral("/TORVIK.INI");
    const QString userPath = user + QStringLiteral("/TORVIK.INI");
    const QString inPlacePath = inPlace + QStringLiteral("/TORVIK.INI");

    const QString value = QString::fromUtf8(Values[data[0] % std::size(Values)]);
    const QString section = QString::fromUtf8(Sections[data[1] % std::size(Sections)]);
    const QString key = QString::fromUtf8(Keys[(data[1] / std::size(Sections)) % std::size(Keys)]);
    const QByteArray files(reinterpret_cast<const char*>(data) + 3, qsizetype(size) - 3);
    const qsizetype split = files.size() * data[2] / 256;
    const QByteArray defaults = files.left(split);
    const QByteArray before = files.mid(split);
    // An empty user file stands for none at all: the user has not set anything yet.
    const bool userFile = !before.isEmpty();
    put(defaultsPath, defaults);
    QFile::remove(userPath);
    if (userFile)
        put(userPath, before);
    put(inPlacePath, before);

    IniFile settings(userPath, defaultsPath);
    const QStringList readBefore = readAll(settings);
    const bool hadKey = !IniFile(userPath).readString(section, key, QString()).isNull();
    try {
        settings.writeString(section, key, value);
    } catch (const Exception&) {
        std::abort(); // the folder is ours and writable
    }

    // The administrator's file is never written; nothing is left beside the user's.
    check(contents(defaultsPath) == defaults);
    check(QDir(user).entryList(QDir::Files | QDir::Hidden | QDir::System) ==
          QStringList{QStringLiteral("TORVIK.INI")});
    const QByteArray after = contents(userPath);

    // Within the value's line, its line end kept; or an addition and nothing taken away.
    const Edit edit = oneEdit(before, after);
    check(keepsLineEnds(before, edit));
    if (hadKey)
        check(!edit.inserted.contains('\n'));
    else
        check(edit.removed.isEmpty());

    // The setting reads as written; every other one as before.
    QString expected = value;
    expected.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    check(settings.readString(section, key, QString()) == expected.trimmed());
    const QStringList readAfter = readAll(settings);
    qsizetype i = 0;
    for (const char* probeSection : Sections) {
        for (const char* probeKey : Keys) {
            const bool written =
                section.compare(QString::fromUtf8(probeSection), Qt::CaseInsensitive) == 0 &&
                key.compare(QString::fromUtf8(probeKey), Qt::CaseInsensitive) == 0;
            if (!written)
                check(readAfter[i] == readBefore[i]);
            ++i;
        }
    }

    // The same write into the file itself, as in a read-only folder: the same bytes.
    if (userFile) {
        FaultyFileCalls calls;
        calls.fail(FileCalls::Call::Open, 2, EACCES); // the new file beside it
        try {
            IniFile(inPlacePath).writeString(section, key, value);
        } catch (const Exception&) {
            std::abort();
        }
        check(calls.uses(FileCalls::Call::Open) == 2);
        check(contents(inPlacePath) == after);
    }
    return 0;
}
