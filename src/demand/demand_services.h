// The steps of the travel demand models that the run drivers call: trip
// generation, distribution and mode split, the land-use model, the added trip
// tables and the user's time tables, and the district trip table.
#pragma once

#include <array>
#include <vector>

#include "model/context.h"
#include "platform/text_reader.h"

namespace kez {

// Grows the seed table "AddFTrips.txt" by the zone factors and adds the result
// times its factor to Table for the class and interval.
void AddFratarTrips(Context& ctx, int TableClass, int Interval, TripTableArray& Table);
// What one reading of a labelled user trip table does with its values.
struct UserTripTableOptions {
    double factor = 1;  // each value times this is added to the cell
    int tableClass = 1;  // only the tables marked for this class are applied
    int purpose = 0;     // the trip purpose the values are counted for (1..8; 0 counts as 1)
    // The purpose is marked as having added trips and the values are counted in
    // its trip-length table.
    bool mark = false;
    // A cell that the addition takes to 0 or below keeps 0.00001 (else 0).
    bool keepPositive = false;
    // The values are factors (at most MaxKFactor; 0 or less leaves the cell) that
    // multiply the cells instead of trips added to them.
    bool kFactor = false;
    // The table is only read (and the purpose marked): the cells stay.
    bool scanOnly = false;
};
// Reads the labelled user trip table that the caller has opened as UserTableFile
// into TripTable as `options` says; format errors are fatal errors that set RunStopped.
void AddUserTripTable(Context& ctx, TextReader& UserTableFile, const UserTripTableOptions& options);
// The additions to the class-1 vehicle trip table after the mode split: added
// vehicle trips, K factors, growth-factor and refined or district tables.
void AddClassOneTables(Context& ctx);
// The user's time table of `kind` (0 highway, 1 transit, 2..7 modes 3..8)
// applied to the loaded times; format errors are fatal errors. For a mode whose
// class times this run has written (RunState::ClassModeTimesWritten), the
// class's times in their work file of the temporary folder.
void ReadUserTimeTable(Context& ctx, int kind);
// Before the first pass builds its paths, once the network read has written
// the zones' files: an Occupancy of a purpose the run models (DoPurpose 'Y')
// that is not above 0 in a set some zone takes, where the purpose's auto trips
// are divided by that occupancy alone (TripType other than V; in a period run,
// without hour adjustments or occupancy expressions), is refused as
// CheckRunParameters refuses a value, naming the zones that take the set
// ("Occupancy[1,1] = 0 on Param.txt line 45: zones 1-28 take set 1, ..."). The
// zones' sets are those trip generation will settle (their codes,
// "AddParam.txt", the default set 1); nothing is read while every set's
// occupancy of the modelled purposes is above 0. False after the fatal error.
bool CheckZoneOccupancySets(Context& ctx);

// Distribution, mode split and the vehicle trip table of the pass (class 1 left in TripTable).
void DistributeTrips(Context& ctx);
// Productions and attractions of every zone and purpose (the demand state holds
// what it settles for the later demand steps); sets ZoneCount, loads the skim
// tables and opens the OD files of the pass (the mode tables stay open for the
// mode split). Every failure is a fatal error with RunStopped raised.
void GenerateTrips(Context& ctx);
// The land-use (activity allocation) step of one interval: employment and
// population allocated to the districts and added to "Zonal.tmp", and the
// land-use reports. Every failure is a fatal error with RunStopped raised.
void RunLandUseModel(Context& ctx);
// TripTable aggregated in place to the districts of "DistList.tmp" and written
// as "District.txt" (kind 0, the vehicle table; the interval's "District" file
// in a time-interval run) or "DistTran.txt" (kind 1, the transit table); no
// file without districts.
void WriteDistrictTrips(Context& ctx, int Kind);

// The hour rates of the auto period that the demand step of the pass read and
// settled: the hour rate table of the study area's class (rows 0..23 direct,
// 24..47 reverse; columns purposes 1..8) and every hour 0..23 of each of the
// auto mode's ranges, in order.
struct AutoPeriodRates {
    std::array<std::array<double, 9>, 48> rates{};
    std::vector<int> hours;
};
AutoPeriodRates AutoPeriodHourRates(const Context& ctx);

}  // namespace kez
