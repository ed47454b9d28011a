/*
 * Turns names that "Param.txt" holds into usable paths: each is normalised, kept when it starts
 * with the separator, else appended to the normalised project folder.
 */
#include "model/project_paths.h"

#include "model/context.h"
#include "platform/files.h"

namespace kez {

namespace {

// Only a leading separator after normalising marks a name absolute; an empty name counts as
// relative.
bool IsAbsolute(const std::string& normalised) { return !normalised.empty() && normalised.front() == kPathSeparator; }

}  // namespace

std::string ResolveProjectName(const std::string& projectFolder, const std::string& name) {
    std::string path = NormalisePath(name);
    if (IsAbsolute(path)) return path;
    // An empty name gives the project folder itself, as nothing is appended.
    return NormaliseFolder(projectFolder) + path;
}

std::string ResolveProjectFolder(const std::string& projectFolder, const std::string& folder) {
    return NormaliseFolder(ResolveProjectName(projectFolder, folder));
}

std::string ProjectFilePath(const Context& ctx, const std::string& name) {
    return ResolveProjectName(ctx.run.ProjectFolder, name);
}

std::string ProjectFolderPath(const Context& ctx, const std::string& folder) {
    return ResolveProjectFolder(ctx.run.ProjectFolder, folder);
}

std::string ReportsFolder(const Context& ctx) { return ProjectFolderPath(ctx, ctx.params.Mask); }
std::string TempFolder(const Context& ctx) { return ProjectFolderPath(ctx, ctx.params.IntermediateMask); }

// Both folders end with the separator, so plain concatenation forms the path.
std::string ReportsPath(const Context& ctx, const std::string& name) { return ReportsFolder(ctx) + name; }
std::string TemporaryPath(const Context& ctx, const std::string& name) { return TempFolder(ctx) + name; }

}  // namespace kez
