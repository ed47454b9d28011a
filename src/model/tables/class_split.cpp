/*
 * Moves part of one lettered class's user vehicle trips to another class, zone pair by zone pair,
 * and writes them as tables. It also removes the per-interval files at a run's end.
 * WriteClassSplitTrips works only when GetVehicleTrips is 'Y'. It first checks splits 1..10 and
 * notes the ones whose letters name no class. For each active split it reads the giving class's
 * trip tables and both classes' time tables, computes the moved trips with MovedTrips, and adds
 * two tables: one adding them to the receiving class and one taking them from the giving class.
 * All tables go into one file written at the end.
 */
#include "model/tables/class_split.h"

#include <cmath>
#include <string>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/parameter_checks.h"
#include "model/project_paths.h"
#include "model/tables/add_files_text.h"
#include "model/tables/labelled_table.h"
#include "model/tables/user_tables.h"
#include "model/text/text_format.h"

namespace kez {

namespace {

// Only upper-case letters count, so a lower-case letter leaves the split inactive.
bool IsClassLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The first class 2..10 with this letter, 0 when none.
int ClassOfLetter(const Context& ctx, char letter) {
    // Class 1 is never searched, so no split can give or take class 1 trips.
    for (int c = 2; c <= 10; ++c) {
        if (ctx.params.ClassList[c] == letter) return c;
    }
    return 0;
}

// Both letters are letters: the split is meant to run.
bool SplitRequested(const Context& ctx, int k) {
    return IsClassLetter(ctx.params.FromClassList[k]) && IsClassLetter(ctx.params.ToClassList[k]);
}

// Writes the labels of the used zones as rows, then the same labels as columns, then one line per
// used origin holding a value per used destination. `letter` closes the row list and names the
// class the table belongs to; `sign` chooses between adding and taking away.
void WriteSplitTable(TextOutput& out, const UserTableZones& zones, const ODTableArray& moved, char letter, float sign) {
    const int n = zones.Zones();
    for (int z = 1; z <= n; ++z) {
        if (zones.used[static_cast<std::size_t>(z)]) out.Line(zones.labels[static_cast<std::size_t>(z)]);
    }
    out.Line(std::string("END OF ROWS ") + letter);
    for (int z = 1; z <= n; ++z) {
        if (zones.used[static_cast<std::size_t>(z)]) out.Line(zones.labels[static_cast<std::size_t>(z)]);
    }
    out.Line("END OF COLUMNS");
    std::string row;
    for (int o = 1; o <= n; ++o) {
        if (!zones.used[static_cast<std::size_t>(o)]) continue;
        row.clear();
        for (int d = 1; d <= n; ++d) {
            if (!zones.used[static_cast<std::size_t>(d)]) continue;
            row += ' ';
            // 0 - x keeps a moved 0 from turning into "-0.00".
            row += FormatFixed(sign > 0 ? moved(o, d) : 0.0f - moved(o, d), 10, 2);
        }
        out.Line(row);
    }
}

}  // namespace

std::optional<ClassSplitClasses> ActiveClassSplit(const Context& ctx, int k) {
    if (!SplitRequested(ctx, k)) return std::nullopt;
    const int g = ClassOfLetter(ctx, ctx.params.FromClassList[k]);
    const int r = ClassOfLetter(ctx, ctx.params.ToClassList[k]);
    if (g == 0 || r == 0) return std::nullopt;
    return ClassSplitClasses{g, r};
}

// With multiplier ≤ 0 only the fixed share giving × toFraction moves. Otherwise a logit blends it
// toward (1 − fromFraction) × giving. For example, 100 trips, toFraction 0.1, fromFraction 0.2,
// multiplier 1, bias 0 and equal times give j = 0, so the result is 10 + (80 − 10) / 2 = 45.
double MovedTrips(double givingTrips, double givingTime, double receivingTime, double toFraction,
                  double fromFraction, double multiplier, double bias) {
    double moved = givingTrips * toFraction;
    if (multiplier > 0) {
        const double j = -multiplier * (givingTime - bias - receivingTime);
        // Past ±80 the result is taken at its limit: the fixed share for a large j, and the whole
        // (1 − fromFraction) share, here 80, for a very negative j.
        if (j > 80) return moved;
        if (j < -80) return (1 - fromFraction) * givingTrips;
        moved = moved + ((1 - fromFraction) * givingTrips - moved) * 1 / (std::exp(j) + 1);
    }
    return moved;
}

namespace {

// Both sides of split k hold something other than a blank or '-': the planner
// asked for the split.
bool SplitGiven(const Context& ctx, int k) {
    // A blank, a control character or '-' on either side means no split was asked for. A
    // lower-case letter does count as asked, and so it leads to the note of a skipped split.
    const auto given = [](char c) { return static_cast<unsigned char>(c) > ' ' && c != '-'; };
    return given(ctx.params.FromClassList[k]) && given(ctx.params.ToClassList[k]);
}

// A split asked for whose letter names no class in use (a letter no class has, a
// lower-case one) is skipped: the History and the error output name the letters
// with their lines of "Param.txt", once a run.
void NoteSplitOfNoClass(Context& ctx, int k) {
    const ParameterStore& p = ctx.params;
    std::string named;
    int count = 0;
    // Each side whose letter has no class is named. When both fail they are joined by "and", and
    // the verb becomes "name".
    const std::pair<const char*, char> sides[] = {{"FromClassList", p.FromClassList[k]}, {"ToClassList", p.ToClassList[k]}};
    for (const auto& [key, letter] : sides) {
        if (ClassOfLetter(ctx, letter) != 0) continue;
        const std::string element = std::string(key) + "[" + std::to_string(k) + "]";
        named += (named.empty() ? "" : " and ") + element + " = " + letter + GivenLetterLine(ctx, element, letter);
        ++count;
    }
    AddReadOtherwiseFinding(ctx, named + (count == 1 ? " names" : " name") + " no class in use (" +
                                     ClassLettersInUse(p.ClassList) + "); class split " + std::to_string(k) +
                                     " from " + p.FromClassList[k] + " to " + p.ToClassList[k] + " was skipped");
}

}  // namespace

void WriteClassSplitTrips(Context& ctx) {
    const ParameterStore& p = ctx.params;
    if (p.GetVehicleTrips != 'Y') return;
    bool any = false;
    // This first pass only finds out whether any split is active and notes the skipped ones. With
    // none active, no table is read and no AddSTrips file is written.
    for (int k = 1; k <= 10; ++k) {
        if (!SplitGiven(ctx, k)) continue;
        if (ActiveClassSplit(ctx, k)) {
            any = true;
        } else {
            NoteSplitOfNoClass(ctx, k);
        }
    }
    if (!any) return;

    ctx.run.ClassSplitsWritten = true;
    const int n = ctx.model.network.NetworkZoneCount;
    ODTableArray giving;
    ODTableArray moved;
    TimeTableArray givingTimes;
    TimeTableArray receivingTimes;
    givingTimes.Resize(n, 0);
    receivingTimes.Resize(n, 0);
    UserTableZones zones;
    // One zones object serves every split, and its used flags decide the rows and columns of each
    // written table.
    zones.Load(ctx, n);

    TextOutput out;
    for (int k = 1; k <= 10; ++k) {
        const auto split = ActiveClassSplit(ctx, k);
        if (!split) continue;
        const int g = split->giving;
        const int r = split->receiving;
        giving.Resize(n, 0);
        moved.Resize(n, 0);
        // The tables of class g in "AddVTrips.txt" and in every lettered "AddVTrips" file.
        ReadUserTripTable(ctx, 1, g, "", giving, zones);
        // Each class 2..10 with an upper-case letter adds its lettered file; the giving class's
        // own letter is among them.
        for (int c = 2; c <= 10; ++c) {
            if (IsClassLetter(p.ClassList[c])) ReadUserTripTable(ctx, 1, g, std::string(1, p.ClassList[c]), giving, zones);
        }
        ReadHighwayTimeTables(ctx, g, givingTimes);
        ReadHighwayTimeTables(ctx, r, receivingTimes);
        for (int o = 1; o <= n; ++o) {
            for (int d = 1; d <= n; ++d) {
                // Computed in double and stored as float.
                moved(o, d) = static_cast<float>(MovedTrips(giving(o, d), givingTimes(o, d), receivingTimes(o, d),
                                                            p.ClassSplitToFraction[k], p.ClassSplitFromFraction[k],
                                                            p.ClassSplitMultiplier[k], p.ClassSplitBias[k]));
            }
        }
        // A split that knows no zone yet writes no table: a table needs rows and columns.
        bool anyZone = false;
        for (int z = 1; z <= n && !anyZone; ++z) anyZone = zones.used[static_cast<std::size_t>(z)];
        if (!anyZone) continue;
        // The receiving class gets the moved trips as they are and the giving class gets them
        // negated, so the two tables sum to zero for each zone pair.
        WriteSplitTable(out, zones, moved, p.ClassList[r], 1.0f);
        WriteSplitTable(out, zones, moved, p.ClassList[g], -1.0f);
    }
    out.Line("END OF TABLES");
    std::string name = "AddSTrips";
    // With IntervalAddVTrips 'M' each interval gets its own file, for example AddSTrips3.txt in
    // interval 3; otherwise one AddSTrips.txt is replaced at each call.
    if (p.IntervalAddVTrips == 'M') name += std::to_string(ctx.run.CurrentInterval);
    out.WriteTo(ctx.outputs, NormaliseFolder(ctx.run.ProjectFolder) + name + ".txt");
}

// For each interval 1..IntervalCount, removes the four work files of the temporary folder and the
// two tables of the project folder. A file that stays throws FileError and ends the clean-up
// there.
void DeleteClassTempFiles(Context& ctx) {
    const std::string temp = TempFolder(ctx);
    const std::string project = NormaliseFolder(ctx.run.ProjectFolder);
    for (int i = 1; i <= ctx.run.IntervalCount; ++i) {
        const std::string n = std::to_string(i);
        for (const char* stem : {"TimeChange", "CapChange", "GrdCount", "LeftPenalty"}) {
            RemoveIfExists(ctx.outputs, temp + stem + n + ".tmp");
        }
    }
    for (int i = 1; i <= ctx.run.IntervalCount; ++i) {
        const std::string n = std::to_string(i);
        RemoveIfExists(ctx.outputs, project + "AddATrips" + n + ".txt");
        RemoveIfExists(ctx.outputs, project + "AddWTrips" + n + ".txt");
    }
}

}  // namespace kez
