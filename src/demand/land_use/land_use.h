// The land-use step: an activity-allocation model that spreads total employment
// and population over the districts from their basic employment, developable
// areas and the travel times between them, and adds the allocated activity to the
// zonal values that trip generation reads later in the same pass.
//
// The step's inputs are the work files of the network read ("Demogr.tmp",
// "DistSplt.tmp", "Constrt.tmp", "DistLabl.txt"), of the pass preparation
// ("DistList.tmp", "SpTagLst.tmp") and the highway skims of path building. A work
// file that is missing, short or names a district or zone outside the network's
// raises FileError naming it; content errors are the system's fatal messages.
// Every function below returns false (or leaves the run stopped) after a fatal error.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/text_reader.h"

namespace kez {

struct Context;
class FieldFindings;

// The last whole minute of the deterrence functions and the district times.
inline constexpr int kLandUseLastMinute = 7200;

// [k 1..3][minute 0..7200]: the deterrence of residential location (1, home to
// work), employee serving (2) and residence serving (3).
using DeterrenceTable = std::array<std::vector<double>, 4>;

// The working data of one land-use step, [district 1..N] or [zone 1..Z].
struct LandUseWork {
    int N = 0;  // districts
    int Z = 0;  // zones (centroids)
    bool TransitModelled = false;

    // District inputs: population to employment ratio, service developable area,
    // basic employment, net developable area, intradistrict time, persons per dwelling unit.
    std::vector<double> A, SA, B, NA, TI, PD;
    // [zone][1..6]: dwelling-unit, retail, nonretail, time, service share and CBD part, as fractions.
    std::vector<std::array<double, 7>> Splits;
    std::vector<int> ZoneDistrict;     // [zone]: 0 = none
    std::vector<double> TransitShare;  // [district], with transit only
    DeterrenceTable F;
    double TSA = 0;  // total service developable area

    // District parameters: area per service employee, service to employment, service
    // to population, the location factors, the limits, and the employment splits
    // (retail of basic, retail of service, service of service, service of basic).
    std::vector<double> SAE, SE, SP, LA, LB, PopLimit, ServLimit;
    std::vector<double> RB, RS, SS, SB;

    // State: total employment, population, residential and service attractiveness,
    // accumulated service demand.
    std::vector<double> E, P, RA, SV, SPot;
};

// ---- Inputs and district times ----

// Every array of `w` sized for its w.N districts and w.Z zones, and zeroed.
void SizeLandUseWork(LandUseWork& w);

// "Demogr.tmp": A, SA, B, NA, TI and PD of every district; totals of basic
// employment, service and net developable area that are not positive are refused.
bool ReadDistrictInputs(Context& ctx, LandUseWork& w);
// "DistSplt.tmp": the six shares of every linked zone, as fractions.
void ReadDistrictSplits(Context& ctx, LandUseWork& w);
// "DistList.tmp", the time-split check, the district tables of highway (and
// transit) times from the skims, and the transit shares.
bool BuildDistrictTimes(Context& ctx, LandUseWork& w);
// The deterrence functions from LBeta or "Deterr.txt" of the project folder, and TSA.
bool BuildDeterrence(Context& ctx, LandUseWork& w);
// Lines of three deterrence values, one minute a line from minute 0 on; the
// minutes after the last line get 0. A line of blanks and TABs alone between
// two minutes' lines is a minute of empty cells (0), after the last it is
// passed over. An empty cell between two TABs reads 0; both are noted in
// `findings`. False on a line that is
// not three numbers: `badLine` names it, `why` its field and why ("field 2:
// "x" is not a number", "field 3: missing").
bool ReadDeterrenceLines(TextReader& file, DeterrenceTable& F, FieldFindings& findings, std::int64_t& badLine,
                         std::string& why);
// The same without what it says of the fields.
bool ReadDeterrenceLines(TextReader& file, DeterrenceTable& F);
// How deterrence function k (1..3) is given, for the stops it leads to:
// "deterrence (Deterr.txt column 2)" with Deterrence 'Y', else
// "deterrence (LBeta[2] = 0.05)".
std::string DeterrenceSource(const Context& ctx, int k);
// A CompositeCoeff that composite district times would divide by is refused.
bool CheckCompositeCoefficients(Context& ctx, const LandUseWork& w);
// The time between districts i and j for purpose index q (1 residential location,
// 2 residence serving): the composite of highway and transit times when transit is
// modelled and Composite is 'Y', else the highway time.
int LandUseTime(const Context& ctx, const LandUseWork& w, int i, int j, int q);

// ---- Allocation ----

// "SpTagLst.tmp" and "Constrt.tmp": the parameters of every district.
void ReadDistrictParameters(Context& ctx, LandUseWork& w);
// The starting state: read back from the previous pass's reports (Capture), or
// from the district inputs.
bool StartAllocation(Context& ctx, LandUseWork& w);
// The iterations: equations, solution and the adjustments between them.
bool RunAllocation(Context& ctx, LandUseWork& w);
// One iteration's employment equations solved for E and P (n is the iteration number).
bool SolveEmployment(Context& ctx, LandUseWork& w, int n);

// ---- Outputs ----

// The allocated activity added to "Zonal.tmp" (through "Zonal1.tmp").
void RewriteZonalValues(Context& ctx, const LandUseWork& w);
// The reports that their keys ask for, each in the reports folder.
void WriteLandUseReports(Context& ctx, const LandUseWork& w);
// "HResult.dta": a copy of the network file read at the pass with the districts'
// allocated values in place of their inputs.
void WriteHResult(Context& ctx, const LandUseWork& w);

}  // namespace kez
