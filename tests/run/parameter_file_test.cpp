// Loading and writing "Param.txt" of a project folder: the sample project's
// file, the round trip, the writer's lines, and failures to read or write.
// KEZ_UPDATE_GOLDEN=1 rewrites the sample's "Param.txt" from the sample settings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "run/project/parameter_file.h"
#include "run/project/parameter_nests.h"
#include "support/scratch_folder.h"
#include "support/small_disk.h"

namespace kez {
namespace {

using fixture::ReadFile;
using fixture::SampleFolder;
using fixture::ScratchFolder;

// The settings of the sample project: the defaults, every flag without a
// default set to 'N', and explicit values where 'N' or 0 would not do.
ParameterStore SampleStore() {
    ParameterStore st;
    SetParameterDefaults(st);
    for (const ParameterKey& key : ParameterKeys()) {
        if (!key.slot || key.kind != ParameterKind::Flag) continue;
        ParameterIndex index{};
        for (int e0 = key.dims[0].low; e0 <= key.dims[0].high; ++e0)
            for (int e1 = key.dims[1].low; e1 <= key.dims[1].high; ++e1) {
                index = {e0, e1, 0, 0};
                char* flag = std::get<char*>(key.slot(st, index));
                if (*flag == '\0') *flag = 'N';
            }
    }
    st.Model = 'E';
    st.TripType = 'P';
    // Trip generation: income-bracket rates ("PRATES4.TXT", the Town's area class),
    // the added trip ends of "AddPsAs.txt" and the report "PsAndAs.txt".
    st.DefaultProd = 'N';
    st.Inflation = 1.0;
    st.ProdAttr = 'Y';
    st.AddPsAndAs = 'Y';
    st.Signalized94 = '7';
    st.CascadeTimes = '2';
    st.Output = 'Y';
    st.LoadTraffic = 'Y';  // the sample is a traffic run: make demo ends "Done"
    st.TripDistance = 'Y';
    // The time-ratio report and three pollutants of the (illustrative)
    // emission-factor tables.
    st.VHTClasses = 'Y';
    // Reports with node, link, zone and district labels.
    st.LabelFiles = 'Y';
    st.PollutantName[1] = "HC";
    st.PollutantName[2] = "CO";
    st.PollutantName[3] = "NOx";
    // Besides transit, the mode split divides the car trips between driving alone
    // and a shared ride (mode 4; mode 3 is the walk mode below). The shared ride
    // has no time table (its times read 7200): its expression takes the highway
    // time of the direction (X1) plus 5 minutes to pick up the riders in place of
    // its own time (XR, cell 229). Home-based non-work trips have the car modes in nest 1
    // and nest 2 for the modes without a car, both under upper nest 1.
    st.ModeNames[4] = "Shared ride";
    st.DoFourthMode = 'Y';
    const double sharedRideConstant[] = {0, -1.2, -0.8, 0, -1.8};
    for (int p : {1, 2, 4}) {
        st.NestLevel1[p][1][2] = '4';
        for (int s = 1; s <= 10; ++s) {
            st.ThirdModeString[s][p][4] = "X1 + 5 - XR";
            st.ModeConstants[s][p][4] = sharedRideConstant[p];
        }
    }
    st.NestLevel2[2][1][2] = '2';
    for (int s = 1; s <= 10; ++s) st.NestBias[s][2][1] = 0.7;
    // Home-based non-work trips between the grid cells may walk (mode 3, lower
    // nest 2): the walking times of "Add3rdMd.txt", 5 minutes in a cell and 10 more
    // for every cell crossed; the other pairs cannot walk (their times read 7200).
    st.ModeNames[3] = "Walk";
    st.AddThirdMode = 'Y';
    st.NestLevel1[2][2][1] = '3';
    for (int s = 1; s <= 10; ++s) st.ModeConstants[s][2][3] = -0.5;
    // Transit: work and non-home-based trips may ride the Town's three routes
    // ("Transit.dta", its centroids in half of the zones) and the added route of
    // "AddRoute.txt"; the ridership files, revenue and system figures. (The
    // labelled rewrites wait for `LabelFiles`, which the sample keeps 'N' until
    // the district table its labelled reports read is written.)
    st.TransitName = "Transit.dta";
    st.ModeSplit = 'Y';
    for (int p : {1, 4}) st.NestLevel1[static_cast<std::size_t>(p)][1][3] = 'T';
    st.AddTransitRoutes = 'Y';
    st.TransitResult = 'Y';
    st.TranLinkLoads = 'Y';
    st.TransferVolumes = 'Y';
    st.StationLoads = 'Y';
    st.Revenue = 'Y';
    st.SystemStat = 'Y';
    st.WaitW = 1;
    st.WalkWIn = 1.5;
    st.TransferW = 0.5;
    st.TransferP = 5;
    st.TransferPS2 = 5;
    st.TransferPS3 = 5;
    st.CoordP = 1;
    st.TransferLimitIn = st.TransferLimitS2In = st.TransferLimitS3In = st.CoordLimitIn = st.StopLimitIn = 1;
    const char* purposes[] = {"", "HBW", "HBNW", "HBO", "NHB"};
    // Work trips travel furthest, non-work home-based trips stay closest.
    const double beta[] = {0, 0.08, 0.12, 0.1, 0.1};
    st.Lengthds = 'Y';
    for (int p = 1; p <= 4; ++p) {
        st.PurpName[p] = purposes[p];
        st.BalanceCode[p] = 'P';
        st.DoPurpose[p] = p == 3 ? 'N' : 'Y';
        for (int s = 1; s <= 10; ++s) {
            st.Beta[s][p] = beta[p];
            st.Alpha[s][p] = 2.0;
            st.Occupancy[s][p] = 1.0;
            st.ModeMultiplier[s][p] = 0.075;
            st.ValTime[s][p] = 8.0;
            st.CompositeCoeff[s][p] = 0.075;
        }
    }
    for (int f = 1; f <= 7; ++f) {
        st.VCMultiplier[f] = 0.15;
        st.VCExponent[f] = 4.0;
        st.GivenVolHour[f] = 1.0;
        st.AllowClass[f] = 'Y';
    }
    // Attractions of set 1 by retail and other employment and dwellings.
    const double attraction[5][3] = {{}, {0.5, 1.1, 0}, {4.0, 0.4, 0.6}, {}, {2.2, 0.8, 0.3}};
    for (int p : {1, 2, 4}) {
        for (int k = 1; k <= 3; ++k) st.Coefficient[1][p][k] = attraction[p][k - 1];
    }
    // Equilibrium: up to ten passes averaged with the weights 1/2, 1/3, ...; the RMS
    // change of the link volumes ends the run early.
    st.EquilibriumIter = 10;
    st.RMSChangeCriterion = 11;
    st.LinkVols = 'Y';
    st.AverageTable = 'Y';
    st.Iterations = 10;
    st.HighwayName = "Town.dta";
    // Reports and work files in folders of their own, taken from the project
    // folder, so the project folder keeps the inputs apart from the outputs.
    st.Mask = "Reports/";
    st.IntermediateMask = "Temp/";
    st.BaseMultiplier = 1.0;
    st.ActualSpeedMultiplier = 1.0;
    st.FreeSpeedMultiplier = 1.0;
    st.MaximumCascades = 1;
    st.ClassList[2] = 'T';  // trucks
    st.AddETimes = 'Y';
    st.AddPenalty = 'Y';
    st.AddMTrips = 'Y';
    // Turning movements of the "<T>" links, select-link records and pair matrix
    // of the "<S>" links, select-zone volumes.
    st.TurnMove = 'Y';
    st.Select = 'Y';
    st.SelectZones = 'Y';
    // Conversions after every run: the car disutilities ("HighDis.txt"), the
    // select-link records and pair matrix of the "<S>" link as labelled text and
    // as an "Add" table, and both classes' distance tables.
    const char* conversions[] = {"HighDis-.txt", "SelectL.txt[NoZeros,1,0.0000]", "SelMatrixL.txt[Zeros,2,0.0000]",
                                 "AddSelMatrix.txt[Zeros,2,0.0000]", "AddDistance.txt", "AddDistanceT.txt"};
    for (std::size_t i = 0; i < std::size(conversions); ++i) st.FileConversionStrings[i + 1] = conversions[i];
    st.District = 'Y';
    // The user's tables on class 1: through trips between the gates ("AddVTrips.txt",
    // a truck table among them), a base-year table grown by the zones' growth
    // factors ("AddFTrips.txt"), and the vehicle trip ends "VehTrips.txt".
    st.GetVehicleTrips = 'Y';
    st.AddFTrips = 'Y';
    st.VehTrips = 'Y';
    // The land-use step: the districts' activity allocated and added to the zonal
    // values before trip generation, with its district reports.
    st.DoLandUse = 'Y';
    st.LandUse = 'Y';
    st.Attract = 'Y';
    st.SummarySt = 'Y';
    st.LBeta = {0, 0.1, 0.1, 0.1};
    st.ServiceToEmployment = 0.2;
    st.ServiceToPopulation = 0.05;
    st.ServiceAreaEmployee = 0.01;
    st.CentralTendency = 1;
    st.LandUseIter = 1;
    st.SubLandUseIter = 1;
    st.ReToBe = 0.3;
    st.ReToSe = 0.4;
    st.ServiceToService = 0.5;
    st.ServiceToBasic = 0.1;
    st.PopToDU = 2.5;
    // Intersection and ramp delays (values and their sources in the sample's
    // "HCM-NOTES.md"): 2010 some-way method, 2000 all-way formula, reports and
    // left-turn penalties on.
    st.Someway94 = '0';
    st.AllWayDelayF = '7';
    st.DelayInfo = 'Y';
    st.LeftTurnPenalties = 'Y';
    st.AccelRate = 5.0, st.DecelRate = 7.0;
    st.StopPCE = 1.1, st.MinimumStopCapacity = 50, st.OneLaneOfVolume = 1800, st.UnSigPeriod = 0.25;
    st.S5 = 1700, st.S6 = 1700, st.BaseSaturation = 1900;
    st.MinorRightGap = 5.5, st.MajorLeftGap = 5.0, st.MinorThroughGap = 6.0;
    st.MinorRightGap94 = 5.5, st.MajorLeftGap94 = 5.0, st.MinorThroughGap94 = 6.5, st.MinorLeftGap = 7.0;
    st.MinorRightFollow = 2.6, st.MajorLeftFollow = 2.1, st.MinorThroughFollow = 3.3, st.MinorLeftFollow = 3.4;
    st.MinorR2Gap97 = 6.2, st.MajorL2Gap97 = 4.1, st.MinorT2Gap97 = 6.5, st.MinorL2Gap97 = 7.1;
    st.MinorR4Gap97 = 6.9, st.MajorL4Gap97 = 4.1, st.MinorT4Gap97 = 6.5, st.MinorL4Gap97 = 7.5;
    st.MinorRFollow97 = 3.3, st.MajorLFollow97 = 2.2, st.MinorTFollow97 = 4.0, st.MinorLFollow97 = 3.5;
    st.StopHV1GapFact = 1.0, st.StopHV2GapFact = 2.0, st.StopHV1FollowFact = 0.9, st.StopHV2FollowFact = 1.0;
    st.OneSignLeftAdjust = 0.7;
    st.RightGapY = 5.2, st.ThroughGapY = 5.5, st.ThroughGapY4 = 6.0, st.LeftGapY = 6.1, st.LeftGapY4 = 6.5;
    st.RightFollowY = 2.6, st.ThroughFollowY = 3.2, st.LeftFollowY = 2.9;
    st.UnitWait = 1.9, st.SLaneWaitH = 0.5, st.OppLaneWait1H = 0.8, st.OppLaneWait2H = 1.2;
    st.SLeftWaitH = 0.2, st.OSLeftWaitH = 0.4, st.SRightWaitH = -0.6, st.OSRightWaitH = -1.0;
    st.CAddUnitSH = 0.5, st.CAddUnitEH = 0.6, st.CAddUnit2H = 0.7, st.CAddUnit3H = 0.9;
    st.MoveUpBaseH = 2.0, st.MoveUpLaneH = 0.1, st.HVAllWayFact = 1.7, st.DelayCoeff = 3.8;
    st.AllWayIterations = 5;
    st.RampOneLaneCapacity = 900, st.RampTwoLaneCapacity = 1600, st.TotalRampPeriod = 1;
    st.MeteredPeriodFraction = 0.75, st.MeteredVolumeFraction = 0.8;
    st.QueueVCLimit = 0.85, st.StorageVCLimit = 1.15, st.MeterGreen = 2, st.JamDensity = 200;
    // Signalized intersections, 2000-10 method (sources in "HCM-NOTES.md").
    st.BaseSaturation94 = 1900, st.IdealSat97 = 1900, st.SignalHVPCE = 2.0;
    st.MaxPCE = 4, st.MaxOppose = 1400, st.MaximumFs = 0.875, st.DoubleLeft = 0.92;
    st.LostTimeThrough = 4, st.LostTimeLeft = 3, st.LostTimeL1 = 2, st.IntersectionIterations = 3;
    st.LeftSatAdjust = 0.95, st.LaneUtil2 = 0.952, st.LaneUtil3 = 0.908, st.LaneUtil2L = 0.971;
    st.RightDeduct = 0.15, st.FmLaneAdjust = 0.91, st.GreenExtra = 4.24;
    st.CriticalGap = 4.5, st.FollowUpS = 4.5, st.FollowUpE = 2.5;
    st.GqMultiplier = 4.943, st.VolcPower = 0.762, st.QROPower = 1.061;
    st.LTCMultiplierSingle = -0.860, st.LTCPowerSingle = 0.629, st.LTCMultiplierMultiple = -0.882,
    st.LTCPowerMultiple = 0.717;
    st.GreenYMin = 0.05, st.GreenYMinC = 0.05, st.GreenYMinL = 0.05, st.GreenYMinM = 0.05, st.GreenYMax = 0.6;
    st.GreenExtension = 2, st.StoppedFactor = 1, st.MaxStopsX = 1, st.MoreXPower = 1, st.MoreXPower97 = 1;
    st.OverFlowPeriod = 0.25, st.KPretimed = 0.5, st.OverflowIMultiplier = -0.91, st.OverflowIPower = 2.68;
    st.Resultt = 'Y';
    st.Disutilities = 'Y';
    // Values the parameter dialogs accept (illustrative): a value of time with no
    // auto cost leaves link times as they are; the incremental exponent is not
    // used by the sample's steps yet. The transit load factors count 40 seats a
    // vehicle.
    st.ValTimeLU = 10;
    st.IncrementalExponent = 1;
    st.Seats = 40;
    return st;
}

// The Town in four 15-minute intervals (examples/intervals): interval 1, 6:45 to
// 7:00, warms the network up; intervals 2..4 are reported.
ParameterStore IntervalsStore() {
    ParameterStore st = SampleStore();
    st.DoDynamics = 'Y';
    st.NumberOfIntervals = 4;
    st.IntervalMinutes = 15;
    st.ReportIntervalBegin = 2;
    st.ReportIntervalEnd = 4;
    st.UseQueueDelays = 'Y';
    st.LeftTurnPenalties = 'Y';
    // Three passes, each later one averaged interval by interval; kept short.
    st.EquilibriumIter = 2;
    // The Town's conversion list names period files; the variant converts nothing.
    st.FileConversionStrings.fill(std::string());
    return st;
}

std::string IntervalsFolder() { return std::string(KEZ_SOURCE_DIR) + "/examples/intervals/"; }

std::string LineOf(const std::string& text, const std::string& start) {
    const std::size_t at = text.find("\r\n" + start);
    if (at == std::string::npos) return {};
    const std::size_t end = text.find("\r\n", at + 2);
    return text.substr(at + 2, end - at - 2);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    return lines;
}

// Every element of every key of `a` equals that of `b`.
void ExpectEveryKeyEqual(ParameterStore& a, ParameterStore& b) {
    for (const ParameterKey& key : ParameterKeys()) {
        if (!key.slot) continue;
        std::array<ParameterDimension, 4> dims = key.dims;
        for (int d = key.rank; d < 4; ++d) dims[static_cast<std::size_t>(d)] = {0, 0};
        for (int i0 = dims[0].low; i0 <= dims[0].high; ++i0)
            for (int i1 = dims[1].low; i1 <= dims[1].high; ++i1)
                for (int i2 = dims[2].low; i2 <= dims[2].high; ++i2)
                    for (int i3 = dims[3].low; i3 <= dims[3].high; ++i3) {
                        const ParameterIndex index{i0, i1, i2, i3};
                        const bool equal = std::visit(
                            [&](auto* pa) { return *pa == *std::get<decltype(pa)>(key.slot(b, index)); },
                            key.slot(a, index));
                        EXPECT_TRUE(equal) << key.name << "[" << i0 << "," << i1 << "," << i2 << "," << i3 << "]";
                    }
    }
}

class ParameterFileTest : public ::testing::Test {
protected:
    RecordingHost host;
    Context ctx{host};
    ScratchFolder folder;
    void SetUp() override { ctx.run.ProjectFolder = folder.Folder(); }
};

TEST_F(ParameterFileTest, SampleParamTxtIsTheWritersOutputOfTheSampleSettings) {
    ctx.params = SampleStore();
    const std::string expected = FormatParameterFile(ctx.params);
    if (std::getenv("KEZ_UPDATE_GOLDEN") != nullptr) {
        ctx.run.ProjectFolder = SampleFolder();
        ASSERT_TRUE(WriteParameterFile(ctx));
    }
    EXPECT_EQ(ReadFile(SampleFolder() + "Param.txt"), expected)
        << "regenerate with KEZ_UPDATE_GOLDEN=1 when the sample settings change";
}

TEST_F(ParameterFileTest, IntervalsParamTxtIsTheWritersOutputOfTheIntervalSettings) {
    ctx.params = IntervalsStore();
    const std::string expected = FormatParameterFile(ctx.params);
    if (std::getenv("KEZ_UPDATE_GOLDEN") != nullptr) {
        ctx.run.ProjectFolder = IntervalsFolder();
        ASSERT_TRUE(WriteParameterFile(ctx));
    }
    EXPECT_EQ(ReadFile(IntervalsFolder() + "Param.txt"), expected)
        << "regenerate with KEZ_UPDATE_GOLDEN=1 when the sample settings change";
}

TEST_F(ParameterFileTest, RoundTripOfTheSampleIsByteIdenticalAndKeepsEveryKey) {
    ctx.run.ProjectFolder = SampleFolder();
    ASSERT_TRUE(ReadParameterFile(ctx));
    EXPECT_EQ(ctx.params.HighwayName, "Town.dta");
    EXPECT_EQ(ctx.params.EquilibriumIter, 10);

    ctx.run.ProjectFolder = folder.Folder();
    ASSERT_TRUE(WriteParameterFile(ctx));
    const std::string first = ReadFile(folder.Path("Param.TXT"));

    RecordingHost host2;
    Context again(host2);
    again.run.ProjectFolder = folder.Folder();
    ASSERT_TRUE(ReadParameterFile(again));
    ExpectEveryKeyEqual(ctx.params, again.params);
    ASSERT_TRUE(WriteParameterFile(again));
    EXPECT_EQ(ReadFile(folder.Path("Param.TXT")), first);
    EXPECT_EQ(first, ReadFile(SampleFolder() + "Param.txt"));
}

// Every element of every key holds a value of its own, none of them a default:
// a save and a load give each one back, except the elements the file has no line
// for (EqualizeArray 1..3, element 1 of ClassPauseTime, ClassAfterTime and
// ClassODFactor), which the load leaves at their defaults.
TEST_F(ParameterFileTest, SaveAndLoadKeepEveryElementOfEveryKey) {
    ParameterStore& st = ctx.params;
    SetParameterDefaults(st);
    static constexpr std::string_view kFlags = "ABCDEFGHIJKLMOPQRSTUVWXZ0123456789-";  // no N or Y: CascadeTimes reads those as 2 and 3
    int n = 0;
    for (const ParameterKey& key : ParameterKeys()) {
        if (!key.slot) continue;
        std::array<ParameterDimension, 4> dims = key.dims;
        for (int d = key.rank; d < 4; ++d) dims[static_cast<std::size_t>(d)] = {0, 0};
        for (int i0 = dims[0].low; i0 <= dims[0].high; ++i0)
            for (int i1 = dims[1].low; i1 <= dims[1].high; ++i1)
                for (int i2 = dims[2].low; i2 <= dims[2].high; ++i2) {
                    ++n;
                    const ParameterSlot slot = key.slot(st, {i0, i1, i2, 0});
                    const std::string text = "v" + std::to_string(key.kind == ParameterKind::Text4 ? n % 1000 : n);
                    switch (key.kind) {
                        case ParameterKind::Flag: *std::get<char*>(slot) = kFlags[static_cast<std::size_t>(n) % kFlags.size()]; break;
                        case ParameterKind::Real: *std::get<double*>(slot) = (n % 2 ? -0.25 : 0.25) + n; break;
                        case ParameterKind::Integer: *std::get<int*>(slot) = 3 * n - 500; break;
                        case ParameterKind::Byte: *std::get<std::uint8_t*>(slot) = static_cast<std::uint8_t>(n % 256); break;
                        default: *std::get<std::string*>(slot) = text; break;
                    }
                }
    }
    // What the load derives: the distances always, the mode split from the nests.
    st.TripDistance = 'Y';
    UpdateTransitUse(ctx);
    ParameterStore expected = st;
    ParameterStore defaults;
    SetParameterDefaults(defaults);
    for (int e = 1; e <= 3; ++e) expected.EqualizeArray[e] = defaults.EqualizeArray[e];
    expected.ClassPauseTime[1] = defaults.ClassPauseTime[1];
    expected.ClassAfterTime[1] = defaults.ClassAfterTime[1];
    expected.ClassODFactor[1] = defaults.ClassODFactor[1];
    ASSERT_NE(st.ClassTimeWeight[1], defaults.ClassTimeWeight[1]);

    ASSERT_TRUE(WriteParameterFile(ctx));
    RecordingHost host2;
    Context again(host2);
    again.run.ProjectFolder = folder.Folder();
    ASSERT_TRUE(ReadParameterFile(again));
    ExpectEveryKeyEqual(expected, again.params);
}

TEST_F(ParameterFileTest, WriterLinesInTheTableOrder) {
    SetParameterDefaults(ctx.params);
    ctx.params.ClassPauseTime[3] = -5;
    ctx.params.Model = 'E';
    ctx.params.Flip = ' ';  // a blank, as an empty value reads
    const std::string text = FormatParameterFile(ctx.params);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 2351u);  // 2350 key lines and one empty line
    EXPECT_EQ(lines[0], "Model[1]\tE");
    // Flags that hold no character (keys without a default) or a blank are written
    // as a blank: an empty field is a value left out, which the load names.
    EXPECT_EQ(lines[1], "BalanceCode[1-8]\t \t \t \t \tP\tP\tP\tP");
    EXPECT_EQ(LineOf(text, "Signalized94"), "Signalized94[1]\t ");
    EXPECT_EQ(LineOf(text, "Flip["), "Flip[1]\t ");
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(lines[2].substr(0, 12), "TripType[1]\t");
    EXPECT_EQ(lines[3].substr(0, 15), "DoHourAdjust[1]");
    EXPECT_EQ(lines[4].substr(0, 14), "DoPurpose[1-8]");
    EXPECT_EQ(lines[5], "EqualizeArray[5-8]\tN\tN\tN\tN");
    EXPECT_EQ(lines.back(), "ThirdModeString[10,8,8]\t0");
    EXPECT_EQ(LineOf(text, "ClassPauseTime"), "ClassPauseTime[2-10]\t0\t-5\t0\t0\t0\t0\t0\t0\t0");
    EXPECT_EQ(LineOf(text, "StepSize"), "StepSize[1]\t 1.00000000000000E+0000");
    EXPECT_EQ(LineOf(text, "ModeMultiplier[1,"),
              "ModeMultiplier[1,1-8]\t 0.00000000000000E+0000\t 0.00000000000000E+0000\t 0.00000000000000E+0000"
              "\t 0.00000000000000E+0000\t 7.50000000000000E-0002\t 7.50000000000000E-0002"
              "\t 7.50000000000000E-0002\t 7.50000000000000E-0002");
    EXPECT_EQ(LineOf(text, "HighwayName"), "HighwayName[1]\t");
    EXPECT_EQ(LineOf(text, "FileConversionStrings[96"), "FileConversionStrings[96-100]\t\t\t\t\t");
    EXPECT_EQ(LineOf(text, "CountRange[17"), "CountRange[17-24]\t75000\t400000\t400000\t400000\t400000\t400000\t400000\t400000");
    EXPECT_EQ(LineOf(text, "NestLevel2[8"), "NestLevel2[8,1-12]\t1\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN\tN");
    EXPECT_EQ(LineOf(text, "CrossClassRates[10,8,4"), "CrossClassRates[10,8,4,1-5]"
              "\t 1.00000000000000E+0000\t 1.00000000000000E+0000\t 1.00000000000000E+0000"
              "\t 1.00000000000000E+0000\t 1.00000000000000E+0000");

    // Interleaved keys and the empty line after the last ModeConstants line.
    auto indexOf = [&](const std::string& start) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0) return i;
        return lines.size();
    };
    const std::size_t vc = indexOf("VCMultiplier[1-7]");
    EXPECT_EQ(lines[vc + 1].substr(0, 17), "VCExponent[1-7]\t ");
    EXPECT_EQ(lines[vc + 2].substr(0, 19), "VCMultiplier[8-14]\t");
    EXPECT_EQ(lines[vc + 3].substr(0, 17), "VCExponent[8-14]\t");
    const std::size_t gv = indexOf("GivenVolHour[1-7]");
    EXPECT_EQ(lines[gv + 1].substr(0, 16), "AllowClass[1-7]\t");
    EXPECT_EQ(lines[gv + 3], "AllowClass[8-14]\tY\tY\tY\tY\tY\tY\tY");
    EXPECT_EQ(lines[gv + 5].substr(0, 27), "ReliabilityConstant[8-14]\t ");
    const std::size_t mc = indexOf("ModeConstants[10,8,1-8]");
    EXPECT_EQ(lines[mc + 1], "");
    EXPECT_EQ(lines[mc + 2].substr(0, 21), "TwoWayDisutilities[1]");
    EXPECT_EQ(lines[indexOf("ThirdModeString[1,1,3]") + 5].substr(0, 22), "ThirdModeString[1,1,8]");
}

TEST_F(ParameterFileTest, LoadSetsDefaultsButKeepsKeysWithoutDefault) {
    ctx.params.Model = 'P';
    ctx.params.StepSize = 7.0;
    folder.Write("Param.txt", "TripDistance[1]\tN\r\nModeSplit[1]\tN\r\nNestLevel1[6,5]\tT\r\n");
    ASSERT_TRUE(ReadParameterFile(ctx));
    EXPECT_EQ(ctx.params.Model, 'P');
    EXPECT_EQ(ctx.params.StepSize, 1.0);
    EXPECT_EQ(ctx.params.TripDistance, 'Y');
    EXPECT_EQ(ctx.params.ModeSplit, 'Y');
    EXPECT_TRUE(ctx.run.TransitRequired);
    EXPECT_TRUE(ctx.run.TransitModelled);

    folder.Write("Param.txt", "ModeSplit[1]\tY\r\n");
    ASSERT_TRUE(ReadParameterFile(ctx));
    EXPECT_EQ(ctx.params.ModeSplit, 'N');
    EXPECT_FALSE(ctx.run.TransitRequired);
}

// The samples as make demo lays them out load without a line passed over or
// misread: the Town, the intervals variant (its own file) and the refinement
// variant (its lines after the Town's). The refinement's lines give keys the
// Town's file gave: each is named once, as the line that is read.
TEST_F(ParameterFileTest, TheSamplesLoadWithoutFindings) {
    const std::string source = std::string(KEZ_SOURCE_DIR) + "/examples/";
    const std::string town = ReadFile(SampleFolder() + "Param.txt");
    const struct {
        const char* name;
        std::string text;
    } samples[] = {{"sample", town},
                   {"intervals", ReadFile(source + "intervals/Param.txt")},
                   {"refine", town + ReadFile(source + "refine/Param.txt")}};
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.name);
        ASSERT_FALSE(sample.text.empty());
        folder.Write("Param.txt", sample.text);
        ctx.run.ParameterFileFindings = {"left from an earlier load"};
        ASSERT_TRUE(ReadParameterFile(ctx));
        if (std::string(sample.name) != "refine") {
            EXPECT_EQ(ctx.run.ParameterFileFindings, std::vector<std::string>{});
            continue;
        }
        const auto linesOf = [](const std::string& text) {
            std::vector<std::string> lines;
            for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
                end = std::min(text.find('\n', at), text.size());
                lines.push_back(text.substr(at, end - at - (end > at && text[end - 1] == '\r' ? 1 : 0)));
            }
            return lines;
        };
        const std::vector<std::string> appended = linesOf(ReadFile(source + "refine/Param.txt"));
        const std::vector<std::string> townLines = linesOf(town);
        ASSERT_EQ(ctx.run.ParameterFileFindings.size(), appended.size());
        for (std::size_t i = 0; i < appended.size(); ++i) {
            const std::string key = appended[i].substr(0, appended[i].find('\t'));
            const std::size_t earlier =
                std::find_if(townLines.begin(), townLines.end(),
                             [&](const std::string& l) { return l.rfind(key + "\t", 0) == 0; }) - townLines.begin() + 1;
            const std::string n = std::to_string(townLines.size() + i + 1);
            EXPECT_EQ(ctx.run.ParameterFileFindings[i], "Param.txt lines " + std::to_string(earlier) + " and " + n +
                                                            " both give " + key + ": line " + n + " is read");
        }
    }
}

// A "Param.txt" saved by an editor that writes a byte-order mark keeps its first key.
TEST_F(ParameterFileTest, AByteOrderMarkKeepsTheFirstKey) {
    folder.Write("Param.txt", "\xEF\xBB\xBFModel[1]\tP\r\nEquilibriumIter[1]\t3\r\n");
    ASSERT_TRUE(ReadParameterFile(ctx));
    EXPECT_EQ(ctx.params.Model, 'P');
    EXPECT_EQ(ctx.params.EquilibriumIter, 3);
    EXPECT_EQ(ctx.run.ParameterFileFindings, std::vector<std::string>{});
}

// A load's findings stay with the run state until "Param.txt" is written anew; a
// load that cannot open the file changes nothing, findings included.
TEST_F(ParameterFileTest, FindingsLastUntilTheFileIsWrittenAnew) {
    folder.Write("Param.txt", "Model[1]\tE\r\nEquilibrumIter[1]\t3\r\n");
    ASSERT_TRUE(ReadParameterFile(ctx));
    const std::vector<std::string> findings = {"Param.txt line 2 ignored: unknown key EquilibrumIter"};
    EXPECT_EQ(ctx.run.ParameterFileFindings, findings);
    ctx.run.ProjectFolder = folder.SubFolder("empty");
    EXPECT_FALSE(ReadParameterFile(ctx));
    EXPECT_EQ(ctx.run.ParameterFileFindings, findings);
    ctx.run.ProjectFolder = folder.Folder();
    ASSERT_TRUE(WriteParameterFile(ctx));
    EXPECT_TRUE(ctx.run.ParameterFileFindings.empty());
}

// The save a run makes at its start never loses the planner's text: a line the
// load read otherwise than written leaves "Param.txt" as written, the History
// names the first such line, and the store holds what the load read. A key given
// on two lines (the examples' appended lines) and an empty line are read as
// written: the file is saved. The window's Save writes in every case.
TEST_F(ParameterFileTest, TheRunStartSaveLeavesAFileReadOtherwiseThanWrittenAsWritten) {
    const std::string town = ReadFile(SampleFolder() + "Param.txt");
    struct Case {
        const char* what;
        std::string lines;  // after the Town's
        std::string named;  // the finding the History line names; "" when the file is saved
    } cases[] = {
        {"nothing added", "", ""},
        {"a key given again", "EquilibriumIter[1]\t2\r\nMask[1]\tReports/\r\n", ""},
        {"empty lines", "\r\n\r\n", ""},
        {"a line of blanks and TABs", " \t \r\n", ""},
        {"a line of control characters alone", "\x1a\r\n",
         "Param.txt line 2352 ignored: control characters alone, \"?\" (a control character, code 26)"},
        {"a misspelt key", "EquilibrumIter[1]\t3\r\n", "Param.txt line 2352 ignored: unknown key EquilibrumIter"},
        {"a key in quotes", "\"Beta[1,1-8]\"\t0.1\t0.1\r\n", "Param.txt line 2352 ignored: unknown key \"Beta"},
        {"a decimal comma", "IncrementalExponent[1]\t1,5\r\n",
         "Param.txt line 2352: value 1,5 of IncrementalExponent[1] not a number, read as 0"},
        {"no key", "just a note\r\n",
         "Param.txt line 2352 ignored: \"just a note\" is not key[index] TAB value"},
        {"a text cut", "PurpName[1]\tA name longer than the key holds\r\n", "PurpName[1] cut to"},
        {"a switch neither Y nor N", "Flip[1]\tn\r\n", "value n of Flip[1] not Y or N, read as Y"},
        {"a blank in place of the TAB between two values", "DoPurpose[1-8]\tY Y\tN\tY\tN\tN\tN\tN\r\n",
         "Param.txt line 2352: value Y Y of DoPurpose[1] read as Y"},
        {"a value too many", "Iterations[1]\t10\t20\r\n",
         "Param.txt line 2352: more values than Iterations[1] takes, left over: 20"},
        {"another element of a one-value key", "Iterations[2]\t7\r\n",
         "Param.txt line 2352: Iterations[2] read as Iterations[1]"},
        {"the first of two", "EquilibriumIter[1]\t2\r\nEquilibrumIter[1]\t3\r\nIncrementalExponent[1]\t1,5\r\n",
         "Param.txt line 2353 ignored: unknown key EquilibrumIter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost runHost;
        Context run(runHost);
        run.run.ProjectFolder = folder.Folder();
        const std::string written = town + c.lines;
        folder.Write("Param.txt", written);
        ASSERT_TRUE(ReadParameterFile(run));
        ParameterStore read = run.params;
        std::string why;
        ASSERT_TRUE(SaveParametersAtRunStart(run, &why)) << why;
        ExpectEveryKeyEqual(run.params, read);
        if (c.named.empty()) {
            EXPECT_EQ(ReadFile(folder.Path("Param.txt")), FormatParameterFile(read));
            EXPECT_TRUE(runHost.historyLines.empty()) << runHost.historyLines.front();
            continue;
        }
        EXPECT_EQ(ReadFile(folder.Path("Param.txt")), written);
        ASSERT_EQ(runHost.historyLines.size(), 1u);
        const std::string& line = runHost.historyLines[0];
        EXPECT_EQ(line.rfind("Param.txt left as written, not saved: ", 0), 0u) << line;
        EXPECT_NE(line.find(c.named), std::string::npos) << line;
        // Still so at the next run's start, until the planner saves.
        EXPECT_TRUE(SaveParametersAtRunStart(run));
        EXPECT_EQ(ReadFile(folder.Path("Param.txt")), written);
        ASSERT_TRUE(WriteParameterFile(run));
        EXPECT_EQ(ReadFile(folder.Path("Param.txt")), FormatParameterFile(read));
        runHost.historyLines.clear();
        EXPECT_TRUE(SaveParametersAtRunStart(run));
        EXPECT_TRUE(runHost.historyLines.empty());
    }
}

TEST_F(ParameterFileTest, MissingParamTxtFailsAndChangesNothing) {
    ctx.params.StepSize = 7.0;
    ctx.params.Model = 'P';
    EXPECT_FALSE(ReadParameterFile(ctx));
    EXPECT_FALSE(LoadParameters(ctx));
    EXPECT_EQ(ctx.params.StepSize, 7.0);
    EXPECT_EQ(ctx.params.ModeNames[1], "");
}

TEST_F(ParameterFileTest, FileNameCaseDoesNotMatter) {
    folder.Write("PARAM.TXT", "Model[1]\tC\r\n");
    ASSERT_TRUE(ReadParameterFile(ctx));
    EXPECT_EQ(ctx.params.Model, 'C');
    // Writing replaces that file instead of adding a second one.
    ctx.params.Model = 'F';
    ASSERT_TRUE(WriteParameterFile(ctx));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.Folder())) names.push_back(e.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "PARAM.TXT");
    EXPECT_EQ(ReadFile(folder.Path("PARAM.TXT")).substr(0, 11), "Model[1]\tF\r");
}

// A private parameter file stays private: the save keeps the permissions,
// owner, group and extended attributes of the file it replaces.
TEST_F(ParameterFileTest, TheSaveKeepsWhatThePlannersFileHad) {
    const std::string path = folder.Write("Param.txt", "Model[1]\tC\r\n");
    ::chmod(path.c_str(), 0600);
    const bool owned = ::chown(path.c_str(), 1234, 1234) == 0;
    const bool noted = ::setxattr(path.c_str(), "user.note", "mine", 4, 0) == 0;
    ASSERT_TRUE(ReadParameterFile(ctx));
    ctx.params.Model = 'F';
    ASSERT_TRUE(WriteParameterFile(ctx));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(ReadFile(path).substr(0, 11), "Model[1]\tF\r");
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (owned) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 1234u);
    }
    if (noted) {
        char value[8] = {};
        EXPECT_EQ(::getxattr(path.c_str(), "user.note", value, sizeof value), 4);
    }
    EXPECT_EQ(fixture::FileNames(folder.Folder()), std::vector<std::string>{"Param.txt"});
}

TEST_F(ParameterFileTest, LoadFailsWhenAnIntersectionTableIsMissing) {
    folder.CopySampleFiles({"Param.txt", "HCM9-14.txt", "HCM9-13.txt", "HCM9-7.txt", "HCM10-4.txt"});
    EXPECT_TRUE(LoadParameters(ctx));
    std::filesystem::remove(folder.Path("HCM10-4.txt"));
    EXPECT_FALSE(LoadParameters(ctx));
    EXPECT_EQ(ctx.params.HighwayName, "Town.dta");  // every key was read
}

TEST_F(ParameterFileTest, FailedWriteReportsAndLeavesTheOldFileIntact) {
    const std::string old = "Model[1]\tE\r\nHighwayName[1]\tOld.dta\r\n";
    folder.Write("Param.txt", old);
    SetParameterDefaults(ctx.params);

    // The work file cannot be created: a folder stands in its place.
    std::filesystem::create_directory(folder.Path(".Param.txt.part"));
    EXPECT_FALSE(WriteParameterFile(ctx));
    EXPECT_EQ(ReadFile(folder.Path("Param.txt")), old);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path(".Param.txt.part")));
    std::filesystem::remove(folder.Path(".Param.txt.part"));

    // A project folder that does not exist.
    ctx.run.ProjectFolder = folder.Folder() + "missing/";
    EXPECT_FALSE(WriteParameterFile(ctx));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("missing")));

    // A good write replaces the old file whole and leaves no work file.
    ctx.run.ProjectFolder = folder.Folder();
    ASSERT_TRUE(WriteParameterFile(ctx));
    EXPECT_EQ(ReadFile(folder.Path("Param.txt")), FormatParameterFile(ctx.params));
    EXPECT_FALSE(std::filesystem::exists(folder.Path(".Param.txt.part")));
}

// A save the system refuses names "Param.txt", the file the planner knows, with
// the system's reason, never the work file it writes first; the old file is
// kept. A full disk needs root to mount one, a read-only folder needs a user
// that permissions bind: each case runs where it can.
TEST_F(ParameterFileTest, ARefusedSaveNamesParamTxt) {
    const std::string old = "Model[1]\tE\r\nHighwayName[1]\tOld.dta\r\n";
    struct Case {
        const char* what;
        bool fullDisk;
        const char* reason;
    } cases[] = {{"a full disk", true, "No space left on device"}, {"a read-only folder", false, "Permission denied"}};
    int ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        const std::string project = scratch.SubFolder("project");
        std::optional<fixture::SmallDisk> disk;
        if (c.fullDisk) {
            disk.emplace(project, 8);
            if (!disk->Mounted()) continue;
        } else if (::geteuid() == 0) {
            continue;
        }
        ++ran;
        fixture::WriteFile(project + "Param.txt", old);
        if (!c.fullDisk) std::filesystem::permissions(project, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        ctx.run.ProjectFolder = project;
        SetParameterDefaults(ctx.params);
        std::string why;
        EXPECT_FALSE(WriteParameterFile(ctx, &why));
        EXPECT_EQ(why, project + "Param.txt: not written: " + c.reason);
        std::filesystem::permissions(project, std::filesystem::perms::owner_all);
        EXPECT_EQ(ReadFile(project + "Param.txt"), old);
        EXPECT_EQ(fixture::FileNames(project), std::vector<std::string>{"Param.txt"});
    }
    if (ran == 0) GTEST_SKIP() << "neither a tmpfs can be mounted (root) nor a folder made read-only (not root)";
}

// The file system's attribute `flag` of `path` set or cleared; false where it
// cannot be (a file system without it, a user who may not).
bool SetAttributeFlag(const std::string& path, int flag, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | flag : flags & ~flag;
    set = set && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return set;
}

// A "Param.txt" the planner protected, by its mode or by the immutable or
// append-only attribute, is left as written by the run's start save, which lets
// the run go on and says in the History what protects the file and what to do;
// the window's save is refused naming the same. Either way the file keeps its
// bytes and no work file is left beside it.
TEST_F(ParameterFileTest, AProtectedParamTxtIsLeftAsWrittenWhateverProtectsIt) {
    const std::string planners = "Model[1]\tE\r\nMaxThreads[1]\t2\r\n";  // lines a save would rewrite
    const struct Row {
        const char* what;
        int flag;        // the attribute set; 0: the mode 0444
        const char* cause;
    } rows[] = {
        {"the mode 0444", 0, " is protected from writing (mode 0444)"},
        {"the immutable attribute", FS_IMMUTABLE_FL, " is marked immutable: clear it (chattr -i) to let it be saved"},
        {"the append-only attribute", FS_APPEND_FL, " is marked append-only: clear it (chattr -a) to let it be saved"},
    };
    std::vector<std::string> skipped;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScratchFolder scratch;
        const std::string path = scratch.Write("Param.txt", planners);
        RecordingHost runHost;
        Context run(runHost);
        run.run.ProjectFolder = scratch.Folder();
        ASSERT_TRUE(ReadParameterFile(run));
        if (r.flag == 0 ? ::chmod(path.c_str(), 0444) != 0 : !SetAttributeFlag(path, r.flag, true)) {
            skipped.push_back(r.what);
            continue;
        }

        std::string why;
        const bool goesOn = SaveParametersAtRunStart(run, &why);
        std::string windowWhy;
        const bool windowSaved = WriteParameterFile(run, &windowWhy);
        const std::string text = ReadFile(path);
        const std::vector<std::string> names = fixture::FileNames(scratch.Folder());
        if (r.flag != 0) SetAttributeFlag(path, r.flag, false);  // the scratch folder can go

        EXPECT_TRUE(goesOn) << why;
        EXPECT_EQ(runHost.historyLines,
                  std::vector<std::string>{"Param.txt left as written, not saved: " + path + r.cause + "."});
        EXPECT_FALSE(windowSaved);
        EXPECT_EQ(windowWhy, path + r.cause);
        EXPECT_EQ(text, planners);
        EXPECT_EQ(names, std::vector<std::string>{"Param.txt"});
    }
    for (const std::string& row : skipped) std::cout << "[  SKIPPED ROW ] " << row << ": cannot be set here\n";
}

}  // namespace
}  // namespace kez
