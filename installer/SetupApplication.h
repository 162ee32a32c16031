#pragma once

#include <QString>

#include <memory>

class DesktopMenu;
class MessageBoxes;
class SetupFileSystem;
class TForm1;
class TForm2;
class TForm3;
class TForm4;

// What the installer's windows use of the outside world.
struct SetupServices {
    SetupFileSystem& files;
    MessageBoxes& messages;
    DesktopMenu& menu;
    QString sourcePath;         // where the files are installed from
    QString destinationPath;    // offered at start
    QString listStartDirectory; // the change-directory dialog starts here on each activation
};

// The four windows of setup, created once in their fixed order; they reach one another through
// it.
class SetupApplication {
public:
    explicit SetupApplication(SetupServices services);
    ~SetupApplication();
    SetupApplication(const SetupApplication&) = delete;
    SetupApplication& operator=(const SetupApplication&) = delete;

    // Shows the background and the paths dialog.
    void start();

    const SetupServices& services() const { return services_; }
    TForm1& form1() const { return *form1_; }
    TForm2& form2() const { return *form2_; }
    TForm3& form3() const { return *form3_; }
    TForm4& form4() const { return *form4_; }

private:
    SetupServices services_;
    std::unique_ptr<TForm1> form1_;
    // Owned by form1, so they stay above the background.
    TForm2* form2_ = nullptr;
    TForm3* form3_ = nullptr;
    TForm4* form4_ = nullptr;
};
