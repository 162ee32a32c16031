#pragma once

#include <QString>

class HelpEngine {
public:
    virtual ~HelpEngine() = default;
    // Opens the named help file at its contents page.
    virtual void showContents(const QString& helpFile) = 0;
    // The program no longer needs the help file: an open help window closes.
    virtual void quit(const QString& helpFile) = 0;
};
