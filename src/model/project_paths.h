// Where the folder and file names of "Param.txt" point. One rule for every name a
// user writes there (Mask, IntermediateMask, CascadeDirectory, AddVTripsDirectory,
// AddXTimesDirectory, HighwayName, TransitName, the Add files, and any name a
// later step reads): an absolute name is used as written, a relative one is taken
// from the project folder, never from the process's current folder, and an empty
// folder name is the project folder itself. The parameter store keeps every name
// as the user wrote it; only the paths that are opened, tested or created go
// through here.
#pragma once

#include <string>

namespace kez {

struct Context;

// The rule itself. Stored separators ('\') become the platform's.
// A file: `name` when absolute, else the project folder + `name`.
std::string ResolveProjectName(const std::string& projectFolder, const std::string& name);
// A folder, ending with the separator: `folder` when absolute, else the project
// folder + `folder`; an empty `folder` is the project folder.
std::string ResolveProjectFolder(const std::string& projectFolder, const std::string& folder);

// The rule with the run's project folder (ctx.run.ProjectFolder).
std::string ProjectFilePath(const Context& ctx, const std::string& name);
std::string ProjectFolderPath(const Context& ctx, const std::string& folder);

// The reports folder (Mask) and the temporary folder (IntermediateMask), each
// ending with the separator.
std::string ReportsFolder(const Context& ctx);
std::string TempFolder(const Context& ctx);
// The reports folder + name, and the temporary folder + name.
std::string ReportsPath(const Context& ctx, const std::string& name);
std::string TemporaryPath(const Context& ctx, const std::string& name);

}  // namespace kez
