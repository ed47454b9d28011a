// The user's additions to the class-1 vehicle trip table after the mode split:
// vehicle trips and K factors from the file of every class in use, the growth
// table, and the refined trips.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "demand/demand_services.h"
#include "platform/files.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Zones "Alpha", "Beta"; class 7 is lettered 'G'; a trip table of 5s.
struct ClassOne {
    ClassOne() {
        p.Write(p.reports(), "NodeLabl.txt", ScratchProject::Lines({"C Alpha", "C Beta"}));
        p.ctx.model.network.NetworkZoneCount = p.ctx.model.network.ZoneCount = 2;
        p.ctx.params.ClassList.fill('-');
        p.ctx.params.ClassList[7] = 'G';
        p.ctx.params.MaxKFactor = 10;
        p.ctx.params.AddVTripsFactor = 2;
        p.ctx.params.IntervalAddVTrips = 'S';
        for (char* flag : {&p.ctx.params.GetVehicleTrips, &p.ctx.params.AddODKFactors, &p.ctx.params.AddFTrips,
                           &p.ctx.params.AddRTrips, &p.ctx.params.AddDTrips, &p.ctx.params.TableRefine}) {
            *flag = 'N';
        }
        p.ctx.model.TripTable.assign(3, std::vector<float>(3, 5.0f));
    }
    // A table of one cell from `row` to `column`, marked by `endOfRows`.
    void Table(const std::string& name, const std::string& row, const std::string& column, const std::string& value,
               const std::string& endOfRows = "END OF ROWS") {
        p.Write(p.project(), name, ScratchProject::Lines({row, endOfRows, column, "END OF COLUMNS", value, "END OF TABLES"}));
    }
    float Cell(int i, int j) const { return p.ctx.model.TripTable[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; }
    ScratchProject p;
};

TEST(ClassOneTables, TheVehicleTripFileOfTheRunAndItsFactor) {
    struct Case {
        const char* name;
        bool dynamic;
        char byInterval;     // IntervalAddVTrips
        const char* file;    // the file read
        float alphaToBeta;   // 5 + 3 x the factor
    } cases[] = {
        {"a single-period run", false, 'S', "AddVTrips.txt", 11.0f},
        {"one factor for every interval", true, 'S', "AddVTrips.txt", 11.0f},
        {"a file per interval", true, 'M', "AddVTrips3.txt", 11.0f},
        {"the interval's class-1 factor", true, 'T', "AddVTrips.txt", 17.0f},
        {"an unknown choice counts as one factor", true, 'X', "AddVTrips.txt", 11.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassOne f;
        f.p.ctx.params.GetVehicleTrips = 'Y';
        f.p.ctx.params.IntervalAddVTrips = c.byInterval;
        f.p.ctx.run.DynamicRun = c.dynamic;
        f.p.ctx.run.CurrentInterval = 3;
        f.p.ctx.run.pass.IntervalClassFactors[3][1] = 4;
        f.Table(c.file, "Alpha", "Beta", "3");
        AddClassOneTables(f.p.ctx);
        ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();
        EXPECT_FLOAT_EQ(f.Cell(1, 2), c.alphaToBeta);
        EXPECT_TRUE(f.p.ctx.model.loadedDemand.UserTripTableRead);
    }
}

// Every lettered class's file is read; only its class-1 tables change the class-1 table.
TEST(ClassOneTables, EveryClassFileAddsItsClassOneTables) {
    ClassOne f;
    f.p.ctx.params.GetVehicleTrips = 'Y';
    f.p.ctx.params.AddODKFactors = 'Y';
    f.p.ctx.params.AddRTrips = 'Y';
    f.Table("AddVTrips.txt", "Alpha", "Beta", "1");
    f.p.Write(f.p.project(), "AddVTripsG.txt",
              ScratchProject::Lines({"Beta", "END OF ROWS", "Alpha", "END OF COLUMNS", "1", "Beta", "END OF ROWS G",
                                     "Beta", "END OF COLUMNS", "100", "END OF TABLES"}));
    f.Table("AddKTripsG.txt", "Alpha", "Alpha", "3");
    f.Table("AddRTrips.txt", "Beta", "Beta", "-9");
    AddClassOneTables(f.p.ctx);
    ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();
    EXPECT_FLOAT_EQ(f.Cell(1, 2), 7.0f);       // class 1's file, factor 2
    EXPECT_FLOAT_EQ(f.Cell(2, 1), 7.0f);       // the 'G' file's class-1 table
    EXPECT_FLOAT_EQ(f.Cell(1, 1), 15.0f);      // a K factor of the 'G' file
    EXPECT_FLOAT_EQ(f.Cell(2, 2), 0.00001f);   // refined trips keep a trace; the class-G 100 is not applied
}

// GetVehicleTrips 'Y' with none of the files it reads (class 1's and each
// lettered class's, per interval with IntervalAddVTrips 'M'): the run adds
// nothing and says so once, naming the files; one of them there is enough
// (a class's tables may stand in another class's file). K factors without a
// file are no such finding.
TEST(ClassOneTables, VehicleTripsWithNoneOfTheirFilesAreNamedOnce) {
    struct Case {
        const char* name;
        bool dynamic;
        char byInterval;
        std::vector<const char*> files;
        const char* said;  // the History line after "... stands in <project> "; null: none
    } cases[] = {
        {"no file", false, 'S', {},
         "(AddVTrips.txt, AddVTripsG.txt): no vehicle trip table was added"},
        {"the lettered class's file only", false, 'S', {"AddVTripsG.txt"}, nullptr},
        {"class 1's file only", false, 'S', {"AddVTrips.txt"}, nullptr},
        {"a file per interval, the period's there", true, 'M', {"AddVTrips.txt"},
         "(AddVTrips3.txt, AddVTripsG3.txt) for interval 3: no vehicle trip table was added"},
        {"a file per interval", true, 'M', {"AddVTripsG3.txt"}, nullptr},
        {"one file for every interval", true, 'T', {}, "(AddVTrips.txt, AddVTripsG.txt): no vehicle trip table was added"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassOne f;
        f.p.ctx.params.GetVehicleTrips = 'Y';
        f.p.ctx.params.AddODKFactors = 'Y';
        f.p.ctx.params.IntervalAddVTrips = c.byInterval;
        f.p.ctx.run.DynamicRun = c.dynamic;
        f.p.ctx.run.CurrentInterval = 3;
        f.p.ctx.run.pass.IntervalClassFactors[3][1] = 1;
        for (const char* file : c.files) f.Table(file, "Alpha", "Beta", "3");
        AddClassOneTables(f.p.ctx);
        AddClassOneTables(f.p.ctx);  // a later pass says nothing again
        ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();
        if (c.said == nullptr) {
            EXPECT_EQ(f.p.ctx.run.SwitchesNotDone, std::vector<std::string>{});
            continue;
        }
        const std::string line = "GetVehicleTrips = Y, but none of the files it adds stands in " +
                                 NormaliseFolder(f.p.ctx.run.ProjectFolder) + " " + c.said;
        EXPECT_EQ(f.p.ctx.run.SwitchesNotDone, std::vector<std::string>{line});
        EXPECT_FLOAT_EQ(f.Cell(1, 2), 5.0f);
    }
}

TEST(ClassOneTables, WithoutVehicleTripsTheTableIsNotUserRead) {
    ClassOne f;
    f.p.ctx.model.loadedDemand.UserTripTableRead = true;
    f.Table("AddVTrips.txt", "Alpha", "Beta", "3");
    AddClassOneTables(f.p.ctx);
    EXPECT_FALSE(f.p.ctx.model.loadedDemand.UserTripTableRead);
    EXPECT_FLOAT_EQ(f.Cell(1, 2), 5.0f);

    // With vehicle trips and no file, the flag keeps its value.
    ClassOne g;
    g.p.ctx.params.GetVehicleTrips = 'Y';
    AddClassOneTables(g.p.ctx);
    ASSERT_FALSE(g.p.ctx.Stopped()) << g.p.LastError();
    EXPECT_FALSE(g.p.ctx.model.loadedDemand.UserTripTableRead);
}

TEST(ClassOneTables, AMissingRefinedTableStopsTheRun) {
    ClassOne f;
    f.p.ctx.params.AddRTrips = 'Y';
    AddClassOneTables(f.p.ctx);
    EXPECT_TRUE(f.p.ctx.Stopped());
    EXPECT_EQ(f.p.LastError().substr(0, 43), "Cannot find AddITrips.txt or AddRTrips.txt!");
    // A per-interval run reads the interval's file.
    ClassOne g;
    g.p.ctx.params.AddRTrips = 'Y';
    g.p.ctx.run.DynamicRun = true;
    g.p.ctx.run.CurrentInterval = 2;
    g.Table("AddRTrips2.txt", "Alpha", "Beta", "1");
    AddClassOneTables(g.p.ctx);
    ASSERT_FALSE(g.p.ctx.Stopped()) << g.p.LastError();
    EXPECT_FLOAT_EQ(g.Cell(1, 2), 6.0f);
}

// No file can be opened while it lives (descriptors limited to none): the way
// to make an existing file unreadable that holds for root too.
class NoFileDescriptors {
public:
    NoFileDescriptors() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoFileDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }
    NoFileDescriptors(const NoFileDescriptors&) = delete;
    NoFileDescriptors& operator=(const NoFileDescriptors&) = delete;

private:
    rlimit saved_{};
};

TEST(ClassOneTables, AnAddedFileThatCannotBeOpenedStopsTheRunNamingIt) {
    for (const char* file : {"AddVTrips.txt", "AddKTrips.txt"}) {
        SCOPED_TRACE(file);
        ClassOne f;
        f.p.ctx.params.GetVehicleTrips = 'Y';
        f.p.ctx.params.AddODKFactors = 'Y';
        f.Table(file, "Alpha", "Beta", "3");
        // The folder is listed now: finding the file needs no descriptor later.
        ASSERT_TRUE(f.p.ctx.files.Exists(f.p.project() + file));
        {
            NoFileDescriptors none;
            AddClassOneTables(f.p.ctx);
        }
        EXPECT_TRUE(f.p.ctx.Stopped());
        const std::string error = f.p.LastError();
        EXPECT_EQ(error.substr(0, 26), "Cannot find ADDVTRIPS.TXT!") << error;
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_FLOAT_EQ(f.Cell(1, 2), 5.0f);
    }
}

}  // namespace
}  // namespace kez
