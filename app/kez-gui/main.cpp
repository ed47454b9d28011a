// kez-gui: the desktop window. "kez-gui [FOLDER] [auto]" opens the project in
// FOLDER (default: the current folder); with "auto" the project runs once,
// cascades included, and the program ends with the run; when the parameters
// cannot be loaded, it prints why and ends at once (status 2).
#include "application.h"
#include "platform/large_blocks.h"

int main(int argc, char** argv) {
    kez::SetHeapForRuns();
    return kez::gui::RunDesktop(argc, argv);
}
