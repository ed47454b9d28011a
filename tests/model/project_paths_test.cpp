// Where the folder and file names of "Param.txt" point: absolute names as
// written, relative ones in the project folder, an empty folder name the project
// folder itself; the run's folders follow the rule and leave the store alone.
#include "model/project_paths.h"

#include <gtest/gtest.h>

#include "model/context.h"
#include "platform/recording_host.h"

namespace kez {
namespace {

TEST(ProjectPaths, RelativeNamesAreTakenFromTheProjectFolder) {
    struct Case {
        const char* project;
        const char* name;
        const char* file;    // ResolveProjectName
        const char* folder;  // ResolveProjectFolder
    } cases[] = {
        {"/models/town/", "Town.dta", "/models/town/Town.dta", "/models/town/Town.dta/"},
        {"/models/town", "network/Town.dta", "/models/town/network/Town.dta", "/models/town/network/Town.dta/"},
        {"/models/town/", "reports\\2030\\", "/models/town/reports/2030/", "/models/town/reports/2030/"},
        {"/models/town/", "../next", "/models/town/../next", "/models/town/../next/"},
        {"/models/town/", "/data/reports", "/data/reports", "/data/reports/"},
        {"/models/town/", "\\data\\reports\\", "/data/reports/", "/data/reports/"},
        {"/models/town/", "", "/models/town/", "/models/town/"},
        // Without a project folder (a test's fresh context) names stay as written.
        {"", "reports", "reports", "reports/"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.project) + " + " + c.name);
        EXPECT_EQ(ResolveProjectName(c.project, c.name), c.file);
        EXPECT_EQ(ResolveProjectFolder(c.project, c.name), c.folder);
    }
}

TEST(ProjectPaths, RunFoldersFollowTheRuleAndTheStoreKeepsTheNames) {
    RecordingHost host;
    Context ctx(host);
    ctx.run.ProjectFolder = "/models/town/";
    ctx.params.Mask = "reports";
    ctx.params.IntermediateMask = "";
    ctx.params.CascadeDirectory = "../next\\";
    EXPECT_EQ(ReportsPath(ctx, "History.txt"), "/models/town/reports/History.txt");
    EXPECT_EQ(TemporaryPath(ctx, "Zonal.tmp"), "/models/town/Zonal.tmp");
    EXPECT_EQ(ProjectFolderPath(ctx, ctx.params.CascadeDirectory), "/models/town/../next/");
    EXPECT_EQ(ProjectFilePath(ctx, "/nets/Town.dta"), "/nets/Town.dta");
    EXPECT_EQ(ctx.params.Mask, "reports");
    EXPECT_EQ(ctx.params.IntermediateMask, "");
    EXPECT_EQ(ctx.params.CascadeDirectory, "../next\\");
}

}  // namespace
}  // namespace kez
