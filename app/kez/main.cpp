// kez: the command-line front end. Runs a project folder once, as the desktop
// window's automatic mode does, printing status texts, History lines and (on a
// terminal) a progress bar.
#include <cstdio>
#include <cstring>
#include <string>

#include "model/context.h"
#include "platform/console_host.h"
#include "platform/files.h"

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("Usage: kez [FOLDER] [auto]\n");
        return 0;
    }
    kez::ConsoleHost host;
    kez::Context ctx(host);
    std::printf("Kez II Version: %s\n", kez::ProgramVersion().c_str());
    host.Finish();
    return 0;
}
