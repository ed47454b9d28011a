// The main sequence of one pass: hooks, added tables, generation and
// distribution, the class loop and its loading, the loaded networks and
// link-volume files, the cascade tables and the History lines of the pass.
#include "run/passes/main_sequence.h"
#include "model/messages/file_detail.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "assign/loading/loading_state.h"
#include "assign/network/link_volume_line.h"
#include "demand/demand_services.h"
#include "demand/distribution/auto_trip_files.h"
#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/history_time_lines.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/parameter_checks.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "model/run_end_files.h"
#include "model/tables/table_conversion.h"
#include "model/text/text_format.h"
#include "model/work_file_names.h"
#include "params/parameter_questions.h"
#include "run/passes/pass_steps.h"
#include "run/project/run_start.h"

namespace kez {

namespace {

// TripTimeLine cuts its History line to this many characters.
constexpr std::size_t kHistoryLineMax = 255;
// With MatchTimes 'Y', class 1 writes this many perturbed loaded networks per interval, numbered 1
// to 81, after its plain network.
constexpr int kPerturbedNetworks = 81;

// Table names by mode 2..7 (the third to the eighth mode).
constexpr const char* kModeTripTables[] = {"", "", "TrdMdTrp", "FourthMdTrp", "FifthMdTrp",
                                           "SixthMdTrp", "SeventhMdTrp", "EighthMdTrp"};
// Messages of the functional-class names, in the order of FunctionalClasses.
constexpr std::uint16_t kFunctionalClassNames[kFunctionalClassCount] = {509, 582, 510, 511, 512, 513, 514,
                                                                        626, 627, 628, 637, 638, 639, 640};

// The sequence of one call, with what it shares between its steps.
class PassSequence {
public:
    // Takes the pass facts once, at construction. lastInterval_ holds when CurrentInterval equals
    // IntervalCount, so a single-period run, with both 1, is always at its last interval. noPass_
    // marks a run without passes (EquilibriumIter 0). The reference members alias ctx, which must
    // outlive the sequence.
    PassSequence(Context& ctx, const PassSteps& steps)
        : ctx_(ctx),
          s_(steps),
          p_(ctx.params),
          run_(ctx.run),
          pass_(ctx.run.pass),
          intervals_(ctx.run.DynamicRun),
          ci_(ctx.run.CurrentInterval),
          firstPass_(FirstPass(ctx)),
          lastInterval_(ctx.run.CurrentInterval == ctx.run.IntervalCount),
          noPass_(ctx.params.EquilibriumIter == 0) {}

    void Run();

private:
    // Nearly every step checks this before doing work, so once a step stops the run the remaining
    // steps do nothing.
    bool Clear() const { return !ctx_.Stopped(); }
    bool Hook(const PassSteps::Hook& hook, std::uint16_t message);
    void SizeTables();
    void ClassTimeTables();
    void GenerationAndDistribution();
    void AllocateClassVolumes();
    void AddedVehicleFiles(int vehicleClass, const char* kind, double factor, bool kFactor);
    void AddModeTable(int vehicleClass);
    void AddRefinedTrips();
    bool ClassLoop();
    void CascadeTables();
    void SumClassVolumes();
    void LoadedNetworks();
    void LinkVolumeFiles();
    bool WriteVolumeFile(const std::string& name, const ClassVolumeBlocks& ab, const ClassVolumeBlocks& ba, int c);
    void LabelledReports();
    void TripTimeLine();
    void HourFactorLines();
    void DeletePendingAutoTrip();

    Context& ctx_;
    const PassSteps& s_;
    const ParameterStore& p_;
    RunState& run_;
    PassState& pass_;
    const bool intervals_;
    const int ci_;
    const bool firstPass_;
    const bool lastInterval_;
    const bool noPass_;
    bool autoTripPending_ = false;  // the vehicle trip table is deleted once its last reader is done
};

// The hook's answer overwrites RunStopped. A true answer therefore also clears an earlier stop,
// which is why callers test Clear() before calling. A false answer stops the run and writes the
// hook's termination message to History.
bool PassSequence::Hook(const PassSteps::Hook& hook, std::uint16_t message) {
    const bool answer = hook(ctx_);
    run_.RunStopped.store(!answer, std::memory_order_release);
    if (!answer) AddHistoryLine(ctx_, LoadMessage(ctx_, message));
    return answer;
}

void PassSequence::SizeTables() {
    ModelState& m = ctx_.model;
    const auto zones = static_cast<std::size_t>(std::max(m.network.NetworkZoneCount, 0) + 1);
    m.ZoneProductions.resize(zones);
    m.ZoneAttractions.resize(zones);
    m.ZoneSelected.resize(zones);
    m.TripTable.resize(zones);
    for (auto& row : m.TripTable) row.resize(zones, 0.0f);
    m.DelayDetailsWritten = false;
}

// The disutility table of a class that carries a mode becomes the mode's times
// for the mode split, from this pass on: a work file of the temporary folder,
// which the mode split reads in place of the planner's table of the mode's
// times ("Add3rdMd.txt" ...), so that the planner's table stays as it was.
void PassSequence::ClassTimeTables() {
    // Runs only with disutility tables ('Y'). A time-interval run converts only at TransitInterval
    // and passes that number to the conversion; a single-period run passes 0.
    if (!Clear() || p_.Disutilities != 'Y') return;
    if (intervals_ && ci_ != p_.TransitInterval) return;
    const int interval = intervals_ ? ci_ : 0;
    // Only classes 2..10 are scanned. A class is skipped when unused ('-') or when its mode is
    // outside 2..7.
    for (std::size_t c = 2; c <= 10; ++c) {
        const int mode = p_.ClassModes[c];
        if (p_.ClassList[c] == '-' || mode < 2 || mode > 7) continue;
        s_.ConvertBinaryTable(ctx_, ReportsPath(ctx_, "HighDis" + std::string(1, p_.ClassList[c]) + ".bin"),
                              ClassModeTimesName(mode), kTemporaryDestination, true, interval);
        // A failed conversion ends the step: the next one would clear its stop.
        if (!Clear()) return;
        // Marked by mode, not by class. Two classes with the same mode convert to the same work
        // file, and the later class's table is the one left.
        run_.ClassModeTimesWritten[static_cast<std::size_t>(mode)] = true;
        // Read by every mode split after it; kept after the run only with Intermediate 'Y'.
        if (p_.Intermediate == 'N') {
            DeleteAtRunEnd(ctx_, ctx_.files.Resolve(TemporaryPath(ctx_, ClassModeTimesName(mode))));
        }
    }
}

// Generation, the PostGeneration hook, class splits, distribution and the PostDistribution hook
// run in that order, each only while the run is clear. ClassSplitsWritten is reset first so that a
// value left from an earlier pass cannot make ClassLoop read AddSTrips. The split step is skipped
// on the first pass.
void PassSequence::GenerationAndDistribution() {
    if (!Clear()) return;
    ctx_.host.ProcessPendingMessages();
    s_.GenerateTrips(ctx_);
    if (Clear()) Hook(s_.PostGeneration, 329);  // "PostGeneration termination."
    run_.ClassSplitsWritten = false;
    if (Clear() && !firstPass_) s_.WriteClassSplitTrips(ctx_);
    if (Clear()) s_.DistributeTrips(ctx_);
    // Without spin-up weighting the factor is 1, so the hour factor below is plain 60 /
    // IntervalMinutes.
    if (p_.SpinUpWeight != 'Y') pass_.SpinUpFactor = 1;
    double& hourFactor = pass_.IntervalHourFactors[static_cast<std::size_t>(ci_)];
    // For example, 15-minute intervals with SpinUpFactor 1 give 60 / 15 = 4; with SmearVolumes
    // 'Y', interval 1 doubles this to 8. A single-period run, a zero spin-up factor or zero
    // minutes gives 1.
    if (intervals_ && pass_.SpinUpFactor > 0 && p_.IntervalMinutes > 0) {
        hourFactor = 60.0 / (p_.IntervalMinutes * pass_.SpinUpFactor);
        if (p_.SmearVolumes == 'Y' && ci_ == 1) hourFactor *= 2;
    } else {
        hourFactor = 1;
    }
    if (Clear()) Hook(s_.PostDistribution, 330);  // "PostDistribution termination."
    // Not guarded by Clear(): ready skim tables are freed even after a stop.
    if (ctx_.model.skims.SkimTablesReady) s_.FreeSkimTables(ctx_, ctx_.model.network.ZoneCount);
}

// Takes one block of LinkCount + 1 doubles per direction, per class in use and per interval of the
// run, so links index 1..LinkCount. Select-zone and select-link blocks are taken only when those
// are present. Run calls this at interval 1 only, so the blocks of every interval are taken at
// once and serve the later intervals of the pass.
void PassSequence::AllocateClassVolumes() {
    const auto size = static_cast<std::size_t>(std::max(ctx_.model.network.LinkCount, 0) + 1);
    // The volumes of the previous pass went back with ReleaseClassVolumes.
    for (int c = 1; c <= 10; ++c) {
        if (!ClassInUse(p_, c)) continue;
        for (int n = 1; n <= run_.IntervalCount; ++n) {
            const auto ic = static_cast<std::size_t>(c);
            const auto in = static_cast<std::size_t>(n);
            pass_.ClassVolumesAB.Take(ic, in, size);
            pass_.ClassVolumesBA.Take(ic, in, size);
            if (run_.SelectZonesPresent) {
                pass_.SelectZoneVolumesAB.Take(ic, in, size);
                pass_.SelectZoneVolumesBA.Take(ic, in, size);
            }
            if (ctx_.model.network.SelectLinksPresent) {
                pass_.SelectLinkVolumesAB.Take(ic, in, size);
                pass_.SelectLinkVolumesBA.Take(ic, in, size);
            }
        }
    }
}

// Every "AddVTrips" (or "AddKTrips") file of every class in use, read for class c:
// the reader takes only the tables marked for c, whichever file holds them.
void PassSequence::AddedVehicleFiles(int c, const char* kind, double factor, bool kFactor) {
    // With IntervalAddVTrips 'M' in a time-interval run, the file name carries the interval in
    // hand; otherwise it carries 0.
    const bool perInterval = intervals_ && p_.IntervalAddVTrips == 'M';
    for (int k = 1; k <= 10; ++k) {
        if (!ClassInUse(p_, k)) continue;
        const std::string path = ProjectFilePath(ctx_, UserTripFileName(p_, kind, k, perInterval ? ci_ : 0));
        // A missing file is skipped. A file that exists but will not open is fatal and ends the
        // scan of the remaining classes' files.
        if (!ctx_.files.Exists(path)) continue;
        TextReader file;
        if (!file.Open(ctx_.files.Resolve(path))) {
            ShowFatalError(ctx_, LoadMessage(ctx_, 3), path, 0);  // "Cannot find "
            return;
        }
        s_.AddUserTripTable(ctx_, file, {.factor = factor, .tableClass = c, .kFactor = kFactor});
        if (Clear()) file.Close();
    }
}

// The trip table of the class's mode, times the class's factor, added to TripTable.
void PassSequence::AddModeTable(int c) {
    const int m = p_.ClassModes[static_cast<std::size_t>(c)];
    // Nothing is added while OD files are open, when the class's mode is outside 2..7, or when
    // that mode's table was never allocated. Otherwise the mode's binary table, with the interval
    // suffix, must exist.
    if (pass_.ODFilesOpen || m < 2 || m > 7 || !ctx_.model.skims.ModeTableAllocated[static_cast<std::size_t>(m)]) {
        return;
    }
    const std::string path = ReportsPath(ctx_, kModeTripTables[m] + IntervalSuffix(intervals_, ci_) + ".bin");
    if (!ctx_.files.Exists(path)) {
        ShowFatalError(ctx_, LoadMessage(ctx_, 3), path, 0);  // "Cannot find "
        return;
    }
    // Each read cell is scaled by this factor before it is added. For example, factor 0.5 on a
    // cell of 10 adds 5 trips.
    const double factor = AddedTableFactor(ctx_, c);
    ODRowState& od = ctx_.model.odRows;
    ODRowFile& file = od.ModeODFiles[static_cast<std::size_t>(m)];
    // The row reads run inside GuardStep, and the file is closed afterwards whatever the reads
    // did.
    GuardStep(ctx_, [&] {
        file.OpenReadOnly(ctx_.files.Resolve(path));
        const int zones = ctx_.model.network.ZoneCount;
        TripTableArray& table = ctx_.model.TripTable;
        for (int r = 1; r <= zones; ++r) {
            ReadODRow(ctx_, od.ODRow, r, m);
            // A row beyond TripTable's size is still read but not added. Columns are likewise
            // limited to the row's size.
            if (static_cast<std::size_t>(r) >= table.size()) continue;
            auto& row = table[static_cast<std::size_t>(r)];
            for (int d = 1; d <= zones && static_cast<std::size_t>(d) < row.size(); ++d) {
                row[static_cast<std::size_t>(d)] += static_cast<float>(factor * od.ODRow[static_cast<std::size_t>(d)]);
            }
        }
    });
    file.Close();
}

// The refined trips of the refined class ("AddRTrips"), when the file exists.
void PassSequence::AddRefinedTrips() {
    // RefineClass outside 1..10 means there is no refined class. Factor 1 adds the file unscaled,
    // and keepPositive is passed for refined trips only. A missing file is skipped; one that will
    // not open is fatal.
    const int rc = p_.RefineClass;
    if (rc < 1 || rc > 10) return;
    const std::string path = ProjectFilePath(ctx_, "AddRTrips" + ClassLetterOf(p_, rc) + IntervalSuffix(intervals_, ci_) + ".txt");
    if (!ctx_.files.Exists(path)) return;
    TextReader file;
    if (!file.Open(ctx_.files.Resolve(path))) {
        ShowFatalError(ctx_, LoadMessage(ctx_, 3), path, 0);
        return;
    }
    s_.AddUserTripTable(ctx_, file, {.factor = 1, .tableClass = rc, .keepPositive = true});
    if (Clear()) file.Close();
}

// The classes 2..10 in use; false when the call ends here (no class-split table).
bool PassSequence::ClassLoop() {
    // When the run is already stopped, the loop is skipped but true is still returned. Run then
    // carries on to its later steps, each of which checks Clear().
    if (!Clear()) {
        // Stopped after class 1: the record files of the interval close now.
        GuardStep(ctx_, [this] {
            ctx_.loading->SelectFile.Close();
            ctx_.loading->GroundFile.Close();
        });
        return true;
    }
    ModelState& m = ctx_.model;
    // With TableRefine 'B', the refined class is disaggregated only when AddATrips is absent at
    // this interval, and it takes AddRTrips only when the file is present.
    const bool refined = run_.AddATripsExists[static_cast<std::size_t>(ci_)];
    for (int c = 2; c <= 10; ++c) {
        if (!ClassInUse(p_, c)) continue;
        // TripTable is cleared over zones 1..NetworkZoneCount, bounded by the table's size, so
        // each class builds its table from zero; index 0 is left alone.
        const int zones = std::min<int>(m.network.NetworkZoneCount, static_cast<int>(m.TripTable.size()) - 1);
        for (int r = 1; r <= zones; ++r) {
            auto& row = m.TripTable[static_cast<std::size_t>(r)];
            std::fill(row.begin() + 1, row.begin() + 1 + std::min<std::ptrdiff_t>(zones, std::ssize(row) - 1), 0.0f);
        }
        const double factor = AddedTableFactor(ctx_, c);
        // Vehicle trip files use the class's added-table factor, while K-factor files always use
        // factor 1.
        if (p_.GetVehicleTrips == 'Y') AddedVehicleFiles(c, "AddVTrips", factor, false);
        if (p_.AddODKFactors == 'Y') AddedVehicleFiles(c, "AddKTrips", 1, true);
        // AddSTrips is read only when class splits were written in this pass, and then its absence
        // is fatal: the OD files close and the call ends with false. Its suffix follows
        // IntervalAddVTrips 'M' alone, not whether the run has intervals.
        if (Clear() && run_.ClassSplitsWritten) {
            const std::string path = ProjectFilePath(
                ctx_, "AddSTrips" + IntervalSuffix(p_.IntervalAddVTrips == 'M', ci_) + ".txt");
            TextReader file;
            if (!ctx_.files.Exists(path) || !file.Open(ctx_.files.Resolve(path))) {
                // "Cannot find AddITrips.txt or AddRTrips.txt!"
                CloseODFilesWithFatalError(ctx_, LoadMessage(ctx_, 117),
                                           FileDetail(path, 0, "not found; the class splits of this run read it"), 0);
                return false;
            }
            s_.AddUserTripTable(ctx_, file, {.factor = factor, .tableClass = c});
            if (Clear()) file.Close();
        }
        if (p_.TableRefine == 'B') {
            if (!refined && p_.RefineClass == c) s_.DisaggregateDistrictTrips(ctx_, c, ci_, m.TripTable);
        } else if (p_.AddDTrips == 'Y') {
            s_.DisaggregateDistrictTrips(ctx_, c, ci_, m.TripTable);
        }
        if (p_.AddFTrips == 'Y') s_.AddFratarTrips(ctx_, c, ci_, m.TripTable);
        if (refined && p_.RefineClass == c) AddRefinedTrips();
        AddModeTable(c);
        // The class is assigned only when its additions left the run clear. Later classes still go
        // through the loop.
        if (Clear()) s_.AssignClass(ctx_, c);
    }
    return true;
}

// The tables a run without passes hands to the next project of a cascade.
void PassSequence::CascadeTables() {
    // Only a run without passes hands tables on. CascadeTable '4'..'8' picks indices 3..7 of
    // kModeTripTables; for example, '5' gives FifthMdTrp. 'T' picks the third mode's table, and
    // 'A' picks AutoTrip.tmp, numbered by interval only when averaged tables are kept. Any other
    // letter converts no trip table.
    if (!Clear() || !noPass_) return;
    const std::string target = CascadeTripTableName(p_);
    const char t = p_.CascadeTable;
    if (t >= '4' && t <= '8') {
        s_.ConvertBinaryTable(ctx_, ReportsPath(ctx_, std::string(kModeTripTables[t - '4' + 3]) + ".bin"), target, 1,
                              false, 0);
    } else if (t == 'T') {
        s_.ConvertBinaryTable(ctx_, ReportsPath(ctx_, "TrdMdTrp.bin"), target, 1, false, 0);
    } else if (t == 'A') {
        const int interval = intervals_ && p_.AverageTable == 'Y' ? ci_ : 0;
        s_.ConvertBinaryTable(ctx_, TemporaryPath(ctx_, "AutoTrip.tmp"), target, 1, false, interval);
    }
    // A failed conversion ends the step: the next one would clear its stop.
    if (!Clear()) return;

    // Next the disutilities of the class chosen for mode times are exported. A letter that no
    // class carries writes a finding instead, and only in a single-period run with disutilities.
    const CascadeModeTimes times = CascadeModeTimesOf(p_, false, intervals_);
    if (!times.name.empty()) {
        s_.ConvertBinaryTable(ctx_, ReportsPath(ctx_, "HighDis" + std::string(1, times.classLetter) + ".bin"),
                              times.name, 4, true, 0);
    } else if (times.letterOfNoClass && !times.keyName.empty() && p_.Disutilities == 'Y' && !intervals_) {
        // A letter no class has: no class's times are exported.
        AddReadOtherwiseFinding(ctx_, LetterOfNoClassWords(ctx_, "ThirdModeTimesClass", p_.ThirdModeTimesClass) +
                                          "; no times were exported to \"" + times.keyName + "\"");
    }
}

// Adds each class 2..10 in use into class 1's blocks at the interval in hand, link by link, so
// class 1 ends as the total over all classes. Blocks that were not taken (null) are skipped. For
// example, a link with 100 class-1 and 40 class-2 vehicles AB holds 140 afterwards.
void PassSequence::SumClassVolumes() {
    if (!Clear()) return;
    const int links = ctx_.model.network.LinkCount;
    const auto in = static_cast<std::size_t>(ci_);
    auto add = [&](ClassVolumeBlocks& table, int c) {
        double* total = table[1][in];
        const double* part = table[static_cast<std::size_t>(c)][in];
        if (total == nullptr || part == nullptr) return;
        for (int k = 1; k <= links; ++k) total[k] += part[k];
    };
    for (int c = 2; c <= 10; ++c) {
        if (!ClassInUse(p_, c)) continue;
        add(pass_.ClassVolumesAB, c);
        add(pass_.ClassVolumesBA, c);
        add(pass_.SelectZoneVolumesAB, c);
        add(pass_.SelectZoneVolumesBA, c);
        add(pass_.SelectLinkVolumesAB, c);
        add(pass_.SelectLinkVolumesBA, c);
    }
    // Class 1 now holds every class's vehicles: the end of the run tells a run that loaded none.
    for (const ClassVolumeBlocks* table : {&pass_.ClassVolumesAB, &pass_.ClassVolumesBA}) {
        const double* total = (*table)[1][in];
        // The scan stops at the first positive total in either direction. TripsLoaded is only set
        // here, never reset.
        for (int k = 1; total != nullptr && k <= links && !run_.TripsLoaded; ++k) run_.TripsLoaded = total[k] > 0;
    }
}

// Written only with Output 'Y'. In a time-interval run they are written only at the last interval,
// and then for every interval 1..IntervalCount at once. Classes run from 10 down to 1, so class 1,
// which holds the total after SumClassVolumes, is written last.
void PassSequence::LoadedNetworks() {
    if (!Clear() || p_.Output != 'Y') return;
    if (intervals_ && !lastInterval_) return;
    const int last = intervals_ ? run_.IntervalCount : 1;
    // Free-flow networks are also written for reliability impedance, matched times or a free-flow
    // path class.
    const bool freeFlow = p_.ReliabilityImpedance == 'Y' || p_.MatchTimes == 'Y' || run_.FreeFlowPathClass;
    const bool selectLinks = ctx_.model.network.SelectLinksPresent;
    for (int c = 10; c >= 1; --c) {
        if (!ClassInUse(p_, c)) continue;
        for (int n = 1; n <= last; ++n) {
            if (c == 1) {
                s_.CreateLoadedNetwork(ctx_, n, false, 0);
                // In a time-interval run, the value after the plain network is put back once the
                // free-flow and perturbed networks are written, so those networks leave
                // DelayDetailsWritten as the plain one set it.
                const bool delayDetails = ctx_.model.DelayDetailsWritten;
                if (freeFlow) s_.CreateLoadedNetwork(ctx_, n, true, 0);
                if (p_.MatchTimes == 'Y') {
                    for (int perturbation = 1; perturbation <= kPerturbedNetworks; ++perturbation) {
                        s_.CreateLoadedNetwork(ctx_, n, false, perturbation);
                    }
                }
                if (intervals_) ctx_.model.DelayDetailsWritten = delayDetails;
            } else {
                s_.WriteClassVolumeNetwork(ctx_, n, c, pass_.ClassVolumesAB, pass_.ClassVolumesBA, "ClassVols");
            }
            if (selectLinks) {
                s_.WriteClassVolumeNetwork(ctx_, n, c, pass_.SelectLinkVolumesAB, pass_.SelectLinkVolumesBA, "Select");
            }
            if (run_.SelectZonesPresent) {
                s_.WriteClassVolumeNetwork(ctx_, n, c, pass_.SelectZoneVolumesAB, pass_.SelectZoneVolumesBA,
                                           "SelZones");
            }
        }
    }
}

// One file of link volumes of class c at the interval in hand: the labelled links only.
bool PassSequence::WriteVolumeFile(const std::string& name, const ClassVolumeBlocks& ab, const ClassVolumeBlocks& ba,
                                   int c) {
    // Builds the whole text first: one CRLF line per link whose tag code is nonzero, with 0 for a
    // direction whose block was not taken. No lines are written when LinkTagCodes is null. The
    // text is then written with a single fwrite.
    const std::string path = ReportsPath(ctx_, name);
    const auto in = static_cast<std::size_t>(ci_);
    const double* volumesAB = ab[static_cast<std::size_t>(c)][in];
    const double* volumesBA = ba[static_cast<std::size_t>(c)][in];
    std::string text;
    for (int k = 1; k <= ctx_.model.network.LinkCount; ++k) {
        if (pass_.LinkTagCodes == nullptr || pass_.LinkTagCodes[k] == 0) continue;
        text += LinkVolumeLine(k, volumesAB != nullptr ? volumesAB[k] : 0.0, volumesBA != nullptr ? volumesBA[k] : 0.0);
        text += "\r\n";
    }
    const std::string real = ctx_.files.Resolve(path);
    std::FILE* out = ctx_.outputs.OpenStream(real, OutputFiles::Stream::Write);
    // errno is captured at the first failing step, whether open, write or close, so the reported
    // error belongs to that step. A close failure after a good write still fails the file.
    int error = out == nullptr ? errno : 0;
    bool written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out != nullptr && !written) error = errno;
    if (out != nullptr && ctx_.outputs.CloseStream(out) != 0) {
        if (written) error = errno;
        written = false;
    }
    if (!written) {
        ShowFatalError(ctx_, "Cannot write file!", NotWritten(path, error), 0);
        return false;
    }
    return true;
}

void PassSequence::LinkVolumeFiles() {
    // With LinkVols 'Y', LinkVols holds class 1, the sum of all classes, and ClassVols<letter>
    // holds each further class. Select-zone and select-link files follow for every class, class 1
    // included. The first file that fails ends the step.
    const std::string n = IntervalSuffix(intervals_, ci_);
    if (Clear() && p_.LinkVols == 'Y') {
        if (!WriteVolumeFile("LinkVols" + n + ".txt", pass_.ClassVolumesAB, pass_.ClassVolumesBA, 1)) return;
        for (int c = 2; c <= 10; ++c) {
            if (!ClassInUse(p_, c)) continue;
            if (!WriteVolumeFile("ClassVols" + ClassLetterOf(p_, c) + n + ".txt", pass_.ClassVolumesAB,
                                 pass_.ClassVolumesBA, c)) {
                return;
            }
        }
    }
    if (!Clear()) return;
    const bool zones = run_.SelectZonesPresent;
    const bool links = ctx_.model.network.SelectLinksPresent;
    for (int c = 1; c <= 10; ++c) {
        if (!ClassInUse(p_, c)) continue;
        const std::string L = ClassLetterOf(p_, c);
        if (zones && !WriteVolumeFile("SelZones" + L + n + ".txt", pass_.SelectZoneVolumesAB,
                                      pass_.SelectZoneVolumesBA, c)) {
            return;
        }
        if (links && !WriteVolumeFile("SelVols" + L + n + ".txt", pass_.SelectLinkVolumesAB,
                                      pass_.SelectLinkVolumesBA, c)) {
            return;
        }
    }
}

void PassSequence::LabelledReports() {
    if (!Clear() || p_.LabelFiles != 'Y') return;
    ctx_.host.ProcessPendingMessages();
    // Turn-movement AddBase for the next project of a cascade is written only by a run without
    // passes.
    if (noPass_ && p_.CascadeAddBase == 'T' && p_.TurnMove == 'Y' && !p_.CascadeDirectory.empty()) {
        s_.WriteAddBaseFromTurnMove(ctx_);
    }
    ctx_.host.ProcessPendingMessages();
    ctx_.host.ProcessPendingMessages();
    // Trip-end reports for every interval are written together at the last interval; in a
    // single-period run that is the only interval.
    if (lastInterval_) {
        for (int n = 1; n <= run_.IntervalCount; ++n) s_.LabelTripEndReports(ctx_, n);
    }
    if ((p_.District == 'Y' || (p_.TranDist == 'Y' && run_.TransitModelled)) &&
        ctx_.model.network.NetworkDistrictCount > 0) {
        s_.LabelDistrictReports(ctx_);
    }
    if (lastInterval_ && run_.MovementsWritten) {
        // A single-period run reads "move1.tmp" and writes "Movement.txt" (number 0).
        for (int n = 1; n <= run_.IntervalCount; ++n) s_.WriteMovementReport(ctx_, run_.DynamicRun ? n : 0);
    }
}

// Builds one History line of average trip times for purposes 1..8. Each value is cut to six
// characters, or marked undone when it is zero or less. Entries are joined by two spaces and the
// line is cut to kHistoryLineMax. Names 5..8 are taken from DefaultPurposeNames as they stand.
void PassSequence::TripTimeLine() {
    std::string line;
    for (std::size_t purpose = 1; purpose <= 8; ++purpose) {
        const double time = pass_.AverageTripLength[purpose];
        const std::string value = time > 0 ? FormatReal(time).substr(0, 6) : LoadMessage(ctx_, 333);  // "Undone"
        line += pass_.DefaultPurposeNames[purpose] + LoadMessage(ctx_, 334) + value;  // ": "
        if (purpose < 8) line += "  ";
    }
    if (line.size() > kHistoryLineMax) line.resize(kHistoryLineMax);
    AddHistoryLine(ctx_, line);
}

void PassSequence::HourFactorLines() {
    // Writes one History line per functional class: its name message, message 335 and its
    // VolHourClassFactors value. Run writes these lines only on the first pass of a single-period
    // run.
    for (int f = 0; f < kFunctionalClassCount; ++f) {
        AddHistoryLine(ctx_, LoadMessage(ctx_, kFunctionalClassNames[f]) + " " + LoadMessage(ctx_, 335) +
                                 FormatReal(pass_.VolHourClassFactors[static_cast<std::size_t>(f)]));
    }
}

void PassSequence::DeletePendingAutoTrip() {
    if (!autoTripPending_) return;
    // The flag is cleared first, so a second call does nothing. The OD file is closed before the
    // vehicle trip table at AutoTripPath is removed.
    autoTripPending_ = false;
    ctx_.model.odRows.ODFile.Close();
    ctx_.outputs.Remove(AutoTripPath(ctx_));
}

// Runs a fixed order of steps: preparation, the paths hook, table sizing, first-pass additions,
// class times, generation and distribution, class volumes, class 1 with its added tables, the
// further classes, cascade tables, volume sums, loaded networks and files, reports and History.
// From class 1 on, a stop only empties later steps. The vehicle trip table deletion, the release
// of LinkTagCodes and the zone arrays, and the History lines still run, unless ClassLoop returns
// false.
void PassSequence::Run() {
    ModelState& m = ctx_.model;
    // LinkTagCodes takes 2 * LinkCount + 2 zeroed bytes from the run's destroy list and goes back
    // once the link-volume files are written.
    TDestroyList& blocks = run_.RunDestroyList;

    // 1. Preparation.
    pass_.LinkTagCodes =
        blocks.AllocZeroed<std::uint8_t>(static_cast<std::size_t>(2 * std::max(m.network.LinkCount, 0) + 2));
    // Purposes 1..4 take messages 321..324, cut to four characters. Entries 5..8 keep whatever
    // DefaultPurposeNames already held.
    for (std::size_t purpose = 1; purpose <= 4; ++purpose) {
        pass_.DefaultPurposeNames[purpose] =
            LoadMessage(ctx_, static_cast<std::uint16_t>(320 + purpose)).substr(0, 4);  // 321 "HBW" .. 324 "NHB"
    }
    pass_.ModeWords = {LoadMessage(ctx_, 325), LoadMessage(ctx_, 326)};  // "automobile", "transit"
    ShowStatus(ctx_, 327);  // "Reading trip generation data."
    // Reset so that the skim tables are freed after distribution only when this pass readies them.
    m.skims.SkimTablesReady = false;

    // 2. The paths of the pass are built.
    if (!Hook(s_.PostPaths, 328)) return;  // "PostPaths termination."

    SizeTables();
    if (Clear()) {
        s_.SetModeUseFlags(ctx_);
        ctx_.host.ProcessPendingMessages();
    }
    // Intersection, capacity and timing additions are read on the first pass only. Capacity and
    // timing are read only at interval 1 of a time-interval run; the intersection file is read for
    // every interval at once.
    if (firstPass_) {
        if (Clear() && p_.AddBase == 'Y') {
            for (int n = 1; n <= run_.IntervalCount && Clear(); ++n) s_.ProcessIntersectionAddFile(ctx_, n, true);
        }
        if (Clear() && p_.AddCapacity == 'Y' && intervals_ && ci_ == 1) s_.ReadAddCapacity(ctx_);
        if (Clear() && p_.AddTiming == 'Y' && intervals_ && ci_ == 1) s_.ReadAddTiming(ctx_);
    }
    // Every class 2..10 with a mode up to 7 overwrites its mode's flag, so the highest such class
    // decides it. The flag is true only when that class is in use and its mode is 2 or more.
    for (std::size_t c = 2; c <= 10; ++c) {
        const int mode = p_.ClassModes[c];
        if (mode > 7) continue;
        pass_.ModeClassAssigned[static_cast<std::size_t>(mode)] = p_.ClassList[c] != '-' && mode >= 2;
    }
    ClassTimeTables();
    GenerationAndDistribution();

    // 9. The class volume tables of the pass.
    if (Clear()) {
        ShowStatus(ctx_, 331);  // "Loading trips to links."
        s_.ReadSelectZones(ctx_);
        if (ci_ == 1) AllocateClassVolumes();
    }
    if (!Clear()) return;

    // 11. Class 1.
    run_.ClassVolumesAllocated = true;
    // Micro trips are loaded before class 1 and freed after the further classes. ZoneSpread
    // chooses the spread or plain variant in both places.
    if (p_.AddMTrips == 'Y') {
        if (p_.ZoneSpread == 'Y') {
            s_.LoadMicroTripsSpread(ctx_);
        } else {
            s_.LoadMicroTrips(ctx_);
        }
    }
    s_.AssignClass(ctx_, 1);
    ctx_.host.ProcessPendingMessages();
    ctx_.host.ProcessPendingMessages();
    // Without intermediate files, the vehicle trip table is no longer needed when averaged tables
    // are off, or in a run without passes and without refinement. It is deleted at once unless
    // CascadeTable 'A' applies, in which case the pending flag keeps it until after CascadeTables.
    if (p_.Intermediate == 'N' && (p_.AverageTable == 'N' || (noPass_ && p_.TableRefine == 'N'))) {
        // The cascade conversion of a run without passes still reads the table.
        autoTripPending_ = true;
        if (!(noPass_ && p_.CascadeTable == 'A')) DeletePendingAutoTrip();
    }

    // 12. Added tables on the vehicle trip table of class 1.
    if (Clear() && p_.AddToTable == 'Y') {
        for (int c = 2; c <= 10; ++c) {
            if (!ClassInUse(p_, c)) continue;
            if (p_.GetVehicleTrips == 'Y') AddedVehicleFiles(c, "AddVTrips", AddedTableFactor(ctx_, c), false);
            AddModeTable(c);
            if (p_.AddODKFactors == 'Y') AddedVehicleFiles(c, "AddKTrips", 1, true);
        }
    }
    // Refined trips go onto class 1's table only when the refined class is 2 or more.
    const bool refined = run_.AddATripsExists[static_cast<std::size_t>(ci_)] && p_.RefineClass > 1;
    if (Clear() && refined) AddRefinedTrips();
    // Mode tables alone do not trigger the write. Only vehicle files under AddToTable, refined
    // trips or K-factors do.
    if (Clear() && ((p_.AddToTable == 'Y' && p_.GetVehicleTrips == 'Y') || refined || p_.AddODKFactors == 'Y')) {
        autoTripPending_ = false;  // the table with its additions stays for the steps after the pass
        WriteAutoTrip(ctx_);
    }
    if (p_.District == 'Y' && Clear()) s_.WriteDistrictTrips(ctx_, 0);

    // 16. The further classes.
    if (!ClassLoop()) {
        // A false return means AddSTrips could not be read; the pending table is still deleted
        // before leaving.
        DeletePendingAutoTrip();
        return;
    }
    if (p_.AddMTrips == 'Y') {
        if (p_.ZoneSpread == 'Y') {
            s_.FreeMicroTripsSpread(ctx_);
        } else {
            s_.FreeMicroTrips(ctx_);
        }
    }
    CascadeTables();
    DeletePendingAutoTrip();
    SumClassVolumes();
    ctx_.host.ProcessPendingMessages();
    pass_.ClockTimeDifferences.fill(0.0);
    LoadedNetworks();
    LinkVolumeFiles();
    // LinkTagCodes takes DeAlloc's result once the volume files, its last reader here, are
    // written.
    pass_.LinkTagCodes = blocks.DeAlloc(pass_.LinkTagCodes);
    // The select-link matrix is written on the first pass only.
    if (Clear() && p_.Select == 'Y' && firstPass_) s_.WriteSelectLinkMatrix(ctx_);
    if (Clear()) Hook(s_.PostAssignment, 332);  // "PostAssignment termination."
    if (Clear() && noPass_ && p_.CascadeAddBase == 'M' && !p_.CascadeDirectory.empty()) {
        s_.WriteAddBaseFromMovements(ctx_);
    }
    // Queue lengths are computed only at the last interval of a time-interval run without passes,
    // with Output 'Y'.
    if (Clear() && p_.Output == 'Y' && intervals_ && lastInterval_ && noPass_) s_.ComputeQueueLengths(ctx_);
    LabelledReports();

    // 30. The zone arrays go back; TripTable keeps the last class's table.
    PsBigRecord().swap(m.ZoneProductions);
    // Swapping with empty containers releases their storage, which clear() alone would keep.
    AsBigRecord().swap(m.ZoneAttractions);
    std::vector<bool>().swap(m.ZoneSelected);
    TripTimeLine();
    if (!intervals_ && firstPass_) HourFactorLines();
}

}  // namespace

// Pairs with AllocateClassVolumes, which assumes the previous pass's blocks have already gone
// back.
void ReleaseClassVolumes(Context& ctx) { ctx.run.pass.ReleaseClassVolumes(); }

void RunModelPassWith(Context& ctx, const PassSteps& steps) {
    const char kind = ctx.params.IntervalAddVTrips;
    // An IntervalAddVTrips other than 'S', 'M' or 'T' is noted in History once, at the first
    // interval of the first pass. The sequence itself only tests for 'M', so any other letter
    // takes the non-'M' branch.
    const bool firstCall = FirstPass(ctx) && ctx.run.CurrentInterval <= 1;
    if (firstCall && kind != 'S' && kind != 'M' && kind != 'T') {
        AddHistoryLine(ctx, std::string("IntervalAddVTrips '") + kind + "' taken as 'S'.");
    }
    PassSequence(ctx, steps).Run();
}

// Runs a pass with a default PassSteps.
void RunModelPass(Context& ctx) { RunModelPassWith(ctx, PassSteps{}); }

}  // namespace kez
