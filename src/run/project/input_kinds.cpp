#include "run/project/input_kinds.h"

#include <sys/stat.h>

#include <string>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "model/text/text_format.h"
#include "platform/files.h"
#include "platform/input_open.h"
#include "run/project/output_name_checks.h"
#include "run/project/run_file_names.h"

namespace kez {
namespace {

constexpr const char* kCannotRead = "Cannot read file!";

// What stands at `path` (links followed) when it is something else than a
// regular file; "" for a file, or nothing at all.
std::string NotAFileAt(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return NotAFileWord(st.st_mode);
}

// False after the refusal of `path`; `named` goes before its detail ("HighwayName = Town.dta: ").
bool Check(Context& ctx, const std::string& path, const std::string& named) {
    const std::string what = NotAFileAt(path);
    if (what.empty()) return true;
    ShowFatalError(ctx, kCannotRead, named + FileDetail(path, 0, NotAFileDetail(what)), 0);
    return false;
}

bool CheckNetwork(Context& ctx, const char* key, const std::string& name) {
    if (name.find_first_not_of(" \t") == std::string::npos) return true;  // the network's own check names it
    return Check(ctx, ctx.files.Resolve(ProjectFilePath(ctx, name)), std::string(key) + " = " + ShownName(name) + ": ");
}

}  // namespace

bool CheckInputsAreFiles(Context& ctx) {
    if (!CheckNetwork(ctx, "HighwayName", ctx.params.HighwayName)) return false;
    if (ctx.run.TransitRequired && !CheckNetwork(ctx, "TransitName", ctx.params.TransitName)) return false;
    const std::string project = RunFolderPath(ctx, RunFolder::Project);
    for (const std::string& name : NamesListedIn(project)) {
        // The file a read of the name finds: a twin of another spelling is not read.
        if (IsRunInput(ctx, name) && !Check(ctx, ctx.files.Resolve(project + name), {})) return false;
    }
    return true;
}

}  // namespace kez
