// setup run by a script of user steps over a distribution folder of hostile files. The input is
// the script (as TORVIK_SETUP_SCRIPT holds it: UTF-8 lines, blank ones skipped) up to a zero
// byte, then two bytes for each file of the file list, in its order:
//   flags  bit 0 missing from the folder; bit 1 a read fails part way, bit 2 the destination
//          stores less than it is given, both at (bits 4-7) sixteenths of the file; bit 3 the
//          destination's close fails
//   size   in steps of 67 bytes (up to five copy blocks)
// The files live in memory, so a path the script types can name any folder: nothing is written
// to the disk. setup either says the installation is complete, and then every file of the list
// is in the destination as it is in the folder and the menu has its item, or it is not complete
// and the menu has none; a copy fails exactly when a file of the list is missing or faulty, and
// nothing is ever written but the list's files in the destination.

#include "installer/DesktopMenu.h"
#include "installer/FileSystem.h"
#include "installer/InstallPaths.h"
#include "installer/MessageBoxes.h"
#include "installer/Setmain.h"
#include "installer/SetupApplication.h"
#include "installer/SetupScript.h"
#include "installer/Startcop.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

// The line of a failed check goes to the log beside the input that failed it.
void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}

const QString Source = QStringLiteral("/dist");

QString clean(const QString& path) {
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QLatin1Char('/') + path);
}

QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

struct MemoryFile {
    QByteArray bytes;
    QFileDevice::Permissions permissions;
    qint64 failReadAt = -1;   // a read that would go past it fails
    qint64 shortWriteAt = -1; // a write that would go past it stores only up to it
    bool closeFails = false;
};

class MemoryFileSystem : public SetupFileSystem {
public:
    QSet<QString> directories{QStringLiteral("/"), Source};
    std::map<QString, MemoryFile> files; // its nodes stay where they are while files come
    QStringList written;                 // every file created for writing, in order
    // The faults of the destination's file of that name.
    std::map<QString, MemoryFile> writeFaults;

    bool directoryExists(const QString& path) const override {
        return directories.contains(clean(path));
    }
    bool createDirectory(const QString& path, QString* error) override {
        const QString p = clean(path);
        if (files.count(p) || !directories.contains(parentOf(p))) {
            *error = QStringLiteral("Cannot create %1").arg(path);
            return false;
        }
        directories.insert(p);
        return true;
    }
    std::unique_ptr<ReadFile> openRead(const QString& path) override {
        const auto found = files.find(clean(path));
        if (found == files.end())
            return nullptr;
        return std::make_unique<Reader>(found->second);
    }
    std::unique_ptr<WriteFile> createWrite(const QString& path,
                                           QFileDevice::Permissions permissions) override {
        const QString p = clean(path);
        if (directories.contains(p) || !directories.contains(parentOf(p)))
            return nullptr;
        written << p;
        MemoryFile& file = files[p];
        file = writeFaults[QFileInfo(p).fileName()];
        file.permissions = permissions;
        return std::make_unique<Writer>(file);
    }
    bool isSameFile(const QString& a, const QString& b) const override {
        return clean(a) == clean(b);
    }

private:
    class Reader : public ReadFile {
    public:
        explicit Reader(const MemoryFile& file) : file_(file) {}
        qint64 size() const override { return file_.bytes.size(); }
        QFileDevice::Permissions permissions() const override { return file_.permissions; }
        qint64 read(char* data, qint64 maxCount) override {
            const qint64 count = qMin(maxCount, qint64(file_.bytes.size()) - at_);
            if (file_.failReadAt >= 0 && at_ + count > file_.failReadAt)
                return -1;
            std::copy_n(file_.bytes.constData() + at_, count, data);
            at_ += count;
            return count;
        }
        bool close() override { return true; }

    private:
        const MemoryFile& file_;
        qint64 at_ = 0;
    };

    class Writer : public WriteFile {
    public:
        explicit Writer(MemoryFile& file) : file_(file) {}
        qint64 write(const char* data, qint64 count) override {
            if (file_.shortWriteAt >= 0 && file_.bytes.size() + count > file_.shortWriteAt)
                count = qMax<qint64>(0, file_.shortWriteAt - file_.bytes.size());
            file_.bytes.append(data, count);
            return count;
        }
        bool close() override { return !file_.closeFails; }

    private:
        MemoryFile& file_;
    };
};

class RecordingMenu : public DesktopMenu {
public:
    QStringList calls;
    bool createGroup(const QString& name) override {
        calls << QStringLiteral("group ") + name;
        return true;
    }
    bool addItem(const QString& program, const QString& caption, const QString& icon) override {
        calls << QStringLiteral("item %1|%2|%3").arg(program, caption, icon);
        return true;
    }
};

struct SourceFile {
    QString name;
    bool missing = false;
    bool faulty = false; // the copy of it must fail
    QByteArray bytes;
};

// The offscreen platform says for every finished installation that it cannot raise a window.
void dropQtWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler(dropQtWarnings);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir* listStart = new QTemporaryDir; // the change-directory dialog lists it
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype end = input.indexOf('\0');
    QStringList steps;
    for (const QString& line : QString::fromUtf8(input.left(end)).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            steps << line;
    }
    // setup refuses such a script before it shows a window.
    if (!SetupScript::check(steps).isEmpty())
        return 0;

    MemoryFileSystem files;
    std::array<SourceFile, InstallPaths::FileList.size()> sources;
    const QByteArray fileBytes = end < 0 ? QByteArray() : input.mid(end + 1);
    for (std::size_t k = 0; k < sources.size(); ++k) {
        SourceFile& s = sources[k];
        s.name = QString::fromLatin1(InstallPaths::FileList[k]);
        const auto byteAt = [&](std::size_t at) {
            return at < std::size_t(fileBytes.size()) ? std::uint8_t(fileBytes[qsizetype(at)]) : 0;
        };
        const std::uint8_t flags = byteAt(2 * k);
        const std::uint8_t sizeSteps = byteAt(2 * k + 1);
        s.missing = flags & 1;
        s.bytes =
            s.name.toLatin1().repeated(sizeSteps * 67 / s.name.size() + 1).left(sizeSteps * 67);
        if (s.missing)
            continue;
        MemoryFile file;
        file.bytes = s.bytes;
        file.permissions = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (k == 0 || k == 3)
            file.permissions |=
                QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        const qint64 at = qint64(s.bytes.size()) * (flags >> 4) / 16;
        if (flags & 2)
            file.failReadAt = at;
        files.files[Source + QLatin1Char('/') + s.name] = file;
        MemoryFile& destinationFaults = files.writeFaults[s.name];
        if (flags & 4)
            destinationFaults.shortWriteAt = at;
        destinationFaults.closeFails = flags & 8;
        // A fault reaches the copy only where there are bytes to read or write.
        s.faulty = (!s.bytes.isEmpty() && (flags & 6)) || (flags & 8);
    }

    ScriptedMessageBoxes messages;
    RecordingMenu menu;
    QString destination;
    bool ranOut = false;
    {
        SetupApplication setup({files, messages, menu, Source, QStringLiteral("/home/user/TORVIK"),
                                listStart->path()});
        SetupScript script(setup, steps);
        QEventLoop loop;
        QObject::connect(&setup.form1(), &TForm1::closed, &loop, &QEventLoop::quit);
        script.start();
        setup.start();
        loop.exec();
        destination = InstallPaths::checkBackSlash(setup.form2().destinationPath());
        ranOut = script.ranOut();
    }

    const QStringList shown = messages.texts();
    const bool complete = shown.contains(QStringLiteral("Installation is complete"));
    const bool notComplete = shown.contains(QStringLiteral("Installation is not complete"));
    check(complete != (notComplete || ranOut));
    const bool inPlace = files.isSameFile(destination, Source);

    bool anyFaulty = false;
    for (const SourceFile& s : sources)
        anyFaulty = anyFaulty || s.missing || (s.faulty && !inPlace);
    if (shown.contains(QStringLiteral("Can\u00B4t copy file")))
        check(anyFaulty && notComplete);

    // Nothing but the list's files in the destination, each once; never a source.
    QSet<QString> allowed;
    for (const SourceFile& s : sources)
        allowed << clean(destination + s.name);
    check(QSet<QString>(files.written.begin(), files.written.end()).size() == files.written.size());
    for (const QString& path : files.written)
        check(allowed.contains(path) && !inPlace);

    if (!complete) {
        check(menu.calls.isEmpty());
        return 0;
    }
    check(!anyFaulty);
    for (const SourceFile& s : sources) {
        const auto installed = files.files.find(clean(destination + s.name));
        check(installed != files.files.end());
        check(installed->second.bytes == s.bytes);
        const auto original = files.files.find(clean(Source + QLatin1Char('/') + s.name));
        check(original->second.bytes == s.bytes);
        if (original->second.permissions & QFileDevice::ExeOwner)
            check(installed->second.permissions & QFileDevice::ExeOwner);
    }
    check(menu.calls == QStringList({QStringLiteral("group TORVIK"),
                                     QStringLiteral("item %1|TORVIK V2.02|%2")
                                         .arg(destination + InstallPaths::programFile(),
                                              destination + InstallPaths::iconFile())}));
    return 0;
}
