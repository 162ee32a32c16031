/*
 * Makes a program group as a folder and its item as a shortcut file, through the shell's COM
 * objects. createGroup() must come before addItem(), because it stores the group name from which
 * the shortcut's folder is worked out. An empty programs_ makes both return false. read() goes the
 * other way and loads a shortcut's fields from a file. COM is begun and ended within each call
 * that uses it.
 */
#include "installer/StartMenu.h"

#ifdef _WIN32

#include <QDir>
#include <QFileInfo>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

// COM for as long as one call needs it, on the thread that makes it.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        // A thread that had COM in another model keeps it; only what was begun here is ended.
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    // RPC_E_CHANGED_MODE means COM already runs on this thread in another model, which still
    // allows objects to be created.
    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

// Holds one COM reference and releases it at the end of the scope.
template <class Interface> class ComPtr {
public:
    ~ComPtr() {
        if (p_)
            p_->Release();
    }
    // For calls that return an interface through a pointer; use it only while empty, as a pointer
    // already held would be overwritten without its Release.
    Interface** out() { return &p_; }
    Interface* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    Interface* p_ = nullptr;
};

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// Shortcut and folder names hold no character that Windows refuses in a file name.
QString fileName(QString text) {
    // Each refused character becomes one underscore, control characters included: "A/B: C" gives
    // "A_B_ C". Different names can therefore end up the same.
    for (QChar& c : text) {
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    return text;
}

} // namespace

StartMenu::StartMenu(QString programsFolder) : programs_(std::move(programsFolder)) {}

StartMenu StartMenu::forUser() {
    PWSTR path = nullptr;
    QString programs;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Programs, 0, nullptr, &path)))
        programs = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    // The caller has to free the buffer whether or not the call succeeded; a null pointer is
    // ignored.
    CoTaskMemFree(path);
    return StartMenu(programs);
}

QString StartMenu::groupFolder(const QString& group) const {
    return QDir(programs_).filePath(fileName(group));
}

QString StartMenu::shortcutFile(const QString& caption) const {
    return QDir(groupFolder(group_)).filePath(fileName(caption) + QStringLiteral(".lnk"));
}

bool StartMenu::createGroup(const QString& name) {
    // Stored even if the folder cannot be made, which is why addItem() checks for the folder
    // itself. mkpath also succeeds when the folder already exists, so a repeated installation uses
    // it again.
    group_ = name;
    return !programs_.isEmpty() && QDir().mkpath(groupFolder(name));
}

bool StartMenu::addItem(const QString& program, const QString& caption, const QString& icon) {
    if (programs_.isEmpty() || !QFileInfo(groupFolder(group_)).isDir())
        return false;
    // Declared before the interface pointers: they are destroyed in reverse order, so the objects
    // are released before COM is ended.
    const ComScope com;
    if (!com.usable())
        return false;
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.out()))))
        return false;
    // The shortcut starts the program where it lies, so it finds its files beside it.
    const QFileInfo programInfo(program);
    // The chain stops at the first call that fails, and set then keeps the file from being
    // written.
    bool set = SUCCEEDED(link->SetPath(native(programInfo.absoluteFilePath()).c_str())) &&
               SUCCEEDED(link->SetWorkingDirectory(native(programInfo.absolutePath()).c_str())) &&
               SUCCEEDED(link->SetDescription(caption.toStdWString().c_str()));
    const QString suffix = QFileInfo(icon).suffix().toLower();
    // Other suffixes skip the icon without failing the item; an .ico or .exe that cannot be set
    // does fail it. Index 0 is the first icon in the file.
    if (set && (suffix == QLatin1String("ico") || suffix == QLatin1String("exe")))
        set =
            SUCCEEDED(link->SetIconLocation(native(QFileInfo(icon).absoluteFilePath()).c_str(), 0));
    ComPtr<IPersistFile> file;
    return set &&
           SUCCEEDED(
               link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.out()))) &&
           SUCCEEDED(file->Save(native(shortcutFile(caption)).c_str(), TRUE));
}

StartMenu::Shortcut StartMenu::read(const QString& shortcutFile) {
    const ComScope com;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    // Tested in this order so that no COM call is made without COM, and link is not used before it
    // has been created.
    if (!com.usable() ||
        FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.out()))) ||
        FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.out()))) ||
        FAILED(file->Load(native(shortcutFile).c_str(), STGM_READ)))
        return {};
    // One buffer serves all three calls, so each text is copied out before the next call. A field
    // whose call fails stays empty.
    wchar_t text[MAX_PATH + 1] = {};
    Shortcut shortcut;
    // The raw path is the one stored in the shortcut, with environment variables left unexpanded.
    if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH)))
        shortcut.program = QDir::fromNativeSeparators(QString::fromWCharArray(text));
    if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH)))
        shortcut.workingDirectory = QDir::fromNativeSeparators(QString::fromWCharArray(text));
    if (SUCCEEDED(link->GetDescription(text, MAX_PATH)))
        shortcut.description = QString::fromWCharArray(text);
    return shortcut;
}

#endif
