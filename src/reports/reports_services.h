// The steps of the reports and time-interval results that the run drivers call:
// queue lengths, labelled reports, emission factors, merged interval outputs and
// the end-of-run splits. The merge of the distance files is path building's.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "model/context.h"

namespace kez {

// Adds the emissions of one link direction (length, minutes, volume) of a vehicle class to the totals.
void AddLinkEmissions(Context& ctx, double length, double minutes, double volume, int functionalClass,
                      int vehicleClass);
// Clears the emission totals before a loaded network is written.
void ClearEmissions(Context& ctx);
// Adds the queue delay (x 60) of the left-turn queue items to the left-turn penalties.
void AddQueuePenalties(Context& ctx);
// Deterministic queues per link direction, movement and report interval; writes
// "QueueLengths.txt" and rebuilds QueueLengthList.
void ComputeQueueLengths(Context& ctx);
// Rewrite the delay reports of the interval (0 in a single-period run) with labels.
void LabelDelayReports(Context& ctx, int interval);
// The labelled district interchange reports (highway and transit).
void LabelDistrictReports(Context& ctx);
// Rewrites the OD-factor report of the interval with zone labels.
void LabelODFactors(Context& ctx, int interval);
// The labelled trips-by-zone reports of the interval (and, at the last interval,
// the production and attraction reports).
void LabelTripEndReports(Context& ctx, int Interval);
// Rewrites the interval's volume, select and turning-movement files with link labels.
void LabelVolumeReports(Context& ctx, int interval);
// Reads the optional emission-factor tables of the project folder; false when an
// existing file cannot be opened or one of its lines cannot be read. A value that
// is not a number takes the one before it and is named in TableFileFindings.
bool LoadEmissionFactors(Context& ctx);
// A class's distance table written as its rows come: every row has the table's
// width, so each goes to its place in the file as soon as its origin's trees
// are done, from the path worker that built them, and the join at the end of
// the class has only to cut the file to its length.
class DistanceTableRows {
public:
    // The table of the class ('-' names class 1) of `zones` rows. The earlier
    // table stays whole until the first row comes, and is then emptied: rows of
    // two runs never share the file. When it cannot be opened nothing is written
    // here, and the join writes the table (and says why it cannot).
    DistanceTableRows(Context& ctx, char classLetter, int zones);
    ~DistanceTableRows();
    DistanceTableRows(const DistanceTableRows&) = delete;
    DistanceTableRows& operator=(const DistanceTableRows&) = delete;

    // The row of `origin` (1..zones) with its line end, as the worker's file has
    // it; a row longer than the table's width is cut to it, as the join cuts it.
    // Any thread, each origin once.
    void Put(int origin, std::string_view line);
    // Every row put in full: the table lacks only its cut.
    bool Complete() const;
    // Cuts the table to its rows and closes it; false (errno kept) when that fails.
    bool Finish();
    // Closes the table, for the join to write it over or for a stopped run: one
    // that rows went into is cut to nothing, one without any is left as it was,
    // and one that the opening created is removed (a stopped run leaves none).
    void Abandon();
    const std::string& Path() const { return path_; }
    int Zones() const { return zones_; }

private:
    Context& ctx_;
    std::string path_;
    std::once_flag opened_;
    int fd_ = -1;
    bool cut_ = false;
    bool existed_ = false;  // before the opening
    int zones_ = 0;
    std::size_t width_ = 0;  // of a row without its end
    std::atomic<int> put_{0};
    std::atomic<bool> failed_{false};
};

// Joins the per-worker distance files of one class ('-' names class 1) into one
// table. With `rows` ([origin]: the workers' rows as their files hold them, one
// for every zone), the rows are taken from there instead of reading the files
// back; the table is the same. With `written` as well, the rows the workers put
// there are the table when every one of them is in; it is then only cut.
void MergeDistanceFiles(Context& ctx, char ClassLetter, const std::vector<std::string>* rows = nullptr,
                        DistanceTableRows* written = nullptr);
// Writes the labelled table "AddDistance.txt" (class letter '-') or "AddDistance" +
// letter + ".txt" from the class's distance table; false when that table does not exist.
bool WriteAddDistance(Context& ctx, char ClassLetter);
// The table of WriteAddDistance from an existing distance table; a file that
// cannot be read or written escapes as FileError (the file tools report it).
void WriteAddDistanceTable(Context& ctx, char ClassLetter);
// Adds the per-interval output files into period totals.
void MergeIntervalOutputs(Context& ctx);
// Splits the ground-count (false) or select-link (true) path records by interval.
void SplitRecordsByInterval(Context& ctx, bool Select);
// The count-range error statistics of the loaded network of the interval.
void WriteLinkRMSE(Context& ctx, int interval);
// Vehicle distance and vehicle-minutes by functional class, and of the connectors.
void WriteMOEReport(Context& ctx, const ClassTotals& distance, const ClassTotals& minutes, double connectorDistance,
                    double connectorMinutes, int interval);
// Vehicle-minutes by functional class and ratio of loaded to free-flow time.
void WriteTimeRatioReport(Context& ctx, const TimeRatioTable& table, int interval);
// Writes "AddSplits.txt": the A-to-B share of every labelled link and report interval.
void WriteAddSplits(Context& ctx);
// The labelled cycle-length report of the interval (0 in a single-period run).
void WriteCycleLengthReport(Context& ctx, int interval);
// The tab-separated delay tables of all report intervals.
void WriteDelayTables(Context& ctx);
// The labelled turning-movement report of the interval ("Movement" + interval + ".txt").
void WriteMovementReport(Context& ctx, int Interval);
// Rewrites "QueueLengths.txt" as the labelled report of link queue lengths.
void WriteQueueLengthReport(Context& ctx);

}  // namespace kez
