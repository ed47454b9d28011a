// The desktop program's start: the application object, then the window.
#pragma once

#include <QApplication>
#include <memory>

namespace kez::gui {

// The application, titled "Kez II". Creating it sets the C library's locale
// from the user's settings; the number format is put back to "C" here, since
// every real the core writes with the C library uses '.'.
std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv);

// The whole program: application, hook library, window, message loop. Returns
// the exit status (that of `kez`: 0 "Done", 1 "Terminated", 2 no parameters in
// automatic mode, 3 the hook library refused).
int RunDesktop(int argc, char** argv);

}  // namespace kez::gui
