// The step boundary: a file error that a step lets escape becomes the system's
// fatal error naming the file, with RunStopped set, instead of ending the program.
#pragma once

#include <exception>
#include <filesystem>
#include <ios>
#include <new>
#include <stdexcept>
#include <string>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"

namespace kez {

// A file that could not be opened, read or written.
class FileError : public std::runtime_error {
public:
    FileError(std::string file, const std::string& what) : std::runtime_error(what), file_(std::move(file)) {}
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// The error of a write of `file` that failed with `error` (errno where it failed):
// the file the error names is the whole detail, "<file>: not written: <reason>".
// The headline `what` leaves the file to the detail ("Cannot write file!"): the
// message names it once, and a long folder shortens in the detail, not the name.
inline FileError WriteFailure(const std::string& file, const std::string& what, int error) {
    return FileError(NotWritten(file, error), what);
}

// Run `step`; turn an escaping file error into ShowFatalError.
template <class Step>
void GuardStep(Context& ctx, Step&& step) {
    try {
        step();
    } catch (const FileError& e) {
        ShowFatalError(ctx, e.what(), e.file(), 0);
    } catch (const std::filesystem::filesystem_error& e) {
        ShowFatalError(ctx, e.code().message(), e.path1().string(), 0);
    } catch (const std::ios_base::failure& e) {
        ShowFatalError(ctx, e.what(), UnforeseenFailureDetail(ctx), 0);
    } catch (const std::bad_alloc& e) {
        ShowMemoryShortage(ctx, e);
    } catch (const std::exception& e) {
        // Anything else a step lets escape stops the run cleanly instead of ending the program.
        ShowFatalError(ctx, e.what(), UnforeseenFailureDetail(ctx), 0);
    }
}

}  // namespace kez
