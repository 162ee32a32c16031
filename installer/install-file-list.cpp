#include "installer/InstallPaths.h"

#include <cstdio>

// Prints the installer's file list, one name a line, for the script that lays out the
// distribution folder.
int main() {
    for (const char* name : InstallPaths::FileList)
        std::printf("%s\n", name);
    return 0;
}
