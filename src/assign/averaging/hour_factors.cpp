// Hour-averaging factors: single hour, from "VolHour.txt", or from the trips.
#include "assign/averaging/hour_factors.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <vector>

#include "assign/network/loaded_network_state.h"
#include "demand/demand_services.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/network/network_copy.h"
#include "model/network/network_detail.h"
#include "model/parameter_checks.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "model/tables/field_findings.h"
#include "model/tables/table_rows.h"
#include "model/text/text_format.h"
#include "params/parameter_questions.h"

namespace kez {

namespace {

HourFactors CurrentFactors(const Context& ctx) {
    HourFactors f;
    f.classFactors = ctx.run.pass.VolHourClassFactors;
    f.hourFractions = ctx.model.HourFractions;
    return f;
}

void SetFactors(Context& ctx, const HourFactors& f) {
    ctx.run.pass.VolHourClassFactors = f.classFactors;
    ctx.model.HourFractions = f.hourFractions;
}

// Where the factors the run writes into "VolHour.txt" came from, where not
// from that file.
enum class FactorsFrom {
    SingleHour,  // factors 1: a time-interval run, or a period of one hour
    Trips,       // computed from the trips and their hour rates
    UserFile,    // "VolHourU.txt", for the metered ramps or the turning movements
    Defaults,    // GivenVolHour, no "VolHour.txt" there
};

// The line that names the file standing at "VolHour.txt" (`path`) which the
// run replaces with `text` and did not read, for the History and the error
// output; empty where none stands, or where it holds `text` already (the
// run's own of an earlier run, which loses nothing). The run's first write of
// the factors only: later ones replace its own.
std::string UnreadHourFactorsLine(Context& ctx, const std::string& path, const std::string& text, FactorsFrom from,
                                  bool movementData) {
    if (from == FactorsFrom::Defaults || !ctx.files.Exists(path)) return {};
    TextReader file;
    if (file.Open(path) && file.Data() == text) return {};
    const ParameterStore& p = ctx.params;
    std::string what, how;
    switch (from) {
        case FactorsFrom::SingleHour:
            if (ctx.run.DynamicRun) {
                what = "DoDynamics = Y";
                how = "a time-interval run's hour factors are 1";
            } else {
                what = "A period of one hour";
                how = "its hour factors are 1; " + NetworkPeriodText(ctx);
            }
            break;
        case FactorsFrom::Trips:
            what = p.GetVehicleTrips != 'Y' ? "GetVehicleTrips = N"
                   : p.AssumeVolHour == 'Y' ? "AssumeVolHour = Y"
                                             : "No vehicle trip table added";
            how = "the hour factors computed from the trips and their hour rates; with Full24 = N a run reads it "
                  "where it adds a vehicle trip table of GetVehicleTrips = Y and AssumeVolHour = N";
            break;
        case FactorsFrom::UserFile: {
            const bool ramps = ctx.model.network.MeteredRampsPresent;
            what = "\"VolHourU.txt\" read";
            how = std::string("the hour factors of \"VolHourU.txt\", for the ") +
                  (movementData ? "intersections' turning movements" : "") + (movementData && ramps ? " and the " : "") +
                  (ramps ? "network's metered ramps" : "");
            break;
        }
        case FactorsFrom::Defaults: break;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    return what + ": the run's \"VolHour.txt\" replaces \"" + name +
           "\" of the project folder, which this run does not read (" + how + ")";
}

// Keeps the factors in use for the later passes (HeldHourFactors) and writes them
// into the project's "VolHour.txt", unless the run read the planner's own file
// there: that stays as written. A file there that the run did not read is
// named as the run first replaces it (UnreadHourFactorsLine).
bool KeepFactors(Context& ctx, FactorsFrom from, bool movementData = false) {
    HeldHourFactors& held = ctx.run.handOvers.hourFactors;
    const bool firstWrite = held.text.empty();
    held.text = VolHourText(CurrentFactors(ctx));
    held.turn = ctx.run.LibraryHookTurns;
    if (held.projectFileRead) return true;
    const std::string path = ctx.files.Resolve(ProjectFilePath(ctx, "VolHour.txt"));
    if (firstWrite) {
        if (const std::string line = UnreadHourFactorsLine(ctx, path, held.text, from, movementData); !line.empty()) {
            AddReadingWarning(ctx, line);
        }
    }
    BufferedOutput out;
    const bool ok = out.Create(ctx.outputs, path) && (out.Write(held.text), out.Close());
    const int error = errno;
    if (!ok) ShowFatalError(ctx, "Cannot write file!", NotWritten(path, error), 0);
    return ok;
}

// The History of the planner's "VolHour.txt" read: the positive given factors used
// in place of its own, of the classes the loaded networks time links by, and that
// the file was left as written. The numbers as a planner writes them ("2", "1.25").
// A network without a "Functional Class" attribute times every link as "Other".
void FileReadLines(Context& ctx, const HourFactors& file, const HourFactors& used) {
    const NetworkState& net = ctx.model.network;
    std::array<bool, kFunctionalClassCount> linked{};
    if (net.FunctionalClassPresent) {
        linked = net.LinkClassesRead;
    } else {
        linked[static_cast<std::size_t>(FunctionalClasses::Other)] = true;
    }
    for (std::size_t c = 0; c < used.classFactors.size(); ++c) {
        if (!linked[c] || used.classFactors[c] == file.classFactors[c]) continue;
        AddHistoryLine(ctx, "Hour factor of class " + std::to_string(c + 1) + ": GivenVolHour[" +
                                std::to_string(c + 1) + "] " + ShortestText(used.classFactors[c]) +
                                " used in place of VolHour.txt's " + ShortestText(file.classFactors[c]));
    }
    AddHistoryLine(ctx, "VolHour.txt read and left as written");
}

// The hours of the period, rounded start to rounded end, past midnight when the end comes first.
int PeriodHourCount(const Context& ctx) {
    const int start = HourOfDay(ctx.model.network.HighwayStartHour);
    const int end = HourOfDay(ctx.model.network.HighwayEndHour);
    return (end - start + 24) % 24 + 1;
}

}  // namespace

const std::string* KeptHourFactors(Context& ctx) {
    HeldHourFactors& held = ctx.run.handOvers.hourFactors;
    if (held.text.empty()) return nullptr;
    if (held.turn == ctx.run.LibraryHookTurns) return &held.text;
    if (!held.projectFileRead) return nullptr;
    // A hook library had its turn: the planner's file unchanged still gives the
    // factors kept; another text there is read.
    TextReader file;
    if (!file.Open(ctx.files.Resolve(ProjectFilePath(ctx, "VolHour.txt"))) || file.Data() != held.fileRead) {
        return nullptr;
    }
    held.turn = ctx.run.LibraryHookTurns;
    return &held.text;
}

int HourOfDay(double hour) {
    const std::int64_t h = RoundHalfEven(hour) % 24;
    return static_cast<int>(h < 0 ? h + 24 : h);
}

namespace {

// The class line: one factor for all 14 classes, or the 14 factors in order.
template <class CellNumber>
bool ClassFactors(std::string_view line, HourFactors& factors, FieldFindings& findings, const CellNumber& cellNumber) {
    LineCells classCells(line);
    if (!cellNumber(classCells, factors.classFactors[0])) return false;
    // One factor alone (blanks, TABs and empty cells after it at most) stands for all 14.
    LineCells rest = classCells;
    std::string_view cell;
    bool alone = true;
    while (alone && rest.Next(cell)) alone = cell.empty();
    if (alone) {
        factors.classFactors.fill(factors.classFactors[0]);
        return true;
    }
    for (std::size_t c = 1; c < factors.classFactors.size(); ++c) {
        if (!cellNumber(classCells, factors.classFactors[c])) return false;
    }
    findings.RowEnd(classCells, static_cast<int>(factors.classFactors.size()));
    return true;
}

}  // namespace

bool ParseVolHour(std::string_view text, HourFactors& factors, int& badLine, std::string& why,
                  FieldFindings& findings) {
    TextReader in = TextReader::FromString(std::string(text));
    // The class line and the 24 hour lines: a table of 25 counted rows.
    TableRows rows(in, findings);
    rows.Count(1 + static_cast<int>(factors.hourFractions.size()));
    std::string line;
    std::int64_t number = 0;
    const auto next = [&] {
        const bool read = rows.Next(line, number);
        badLine = static_cast<int>(number);
        if (!read) why = "missing";
        return read;
    };
    // The next cell of the line as a number; a cell left out is none either.
    const auto cellNumber = [&](LineCells& cells, double& value) {
        std::string_view cell;
        if (cells.Next(cell)) return findings.Number(cells, cell, value, why);
        why = "field " + std::to_string(cells.Field() + 1) + ": missing";
        return false;
    };
    if (!next()) return false;
    if (rows.EmptyRow()) {
        // A row of empty cells reads 0 for every class, as each empty cell does.
        factors.classFactors.fill(0);
    } else if (!ClassFactors(line, factors, findings, cellNumber)) {
        return false;
    }
    // An hour line holds its fraction first; the rest of the line is not read.
    // A row of empty cells is an hour of 0.
    for (double& fraction : factors.hourFractions) {
        if (!next()) return false;
        fraction = 0;
        if (rows.EmptyRow()) continue;
        LineCells cells(line);
        if (!cellNumber(cells, fraction)) return false;
    }
    return true;
}

bool ParseVolHour(std::string_view text, HourFactors& factors, int& badLine) {
    std::string why;
    FieldFindings findings;
    return ParseVolHour(text, factors, badLine, why, findings);
}

std::string VolHourText(const HourFactors& factors) {
    std::string text;
    for (std::size_t c = 0; c < factors.classFactors.size(); ++c) {
        AppendLongReal(text, factors.classFactors[c]);
        if (c + 1 < factors.classFactors.size()) text += ' ';
    }
    text += "\r\n";
    for (const double fraction : factors.hourFractions) {
        AppendLongReal(text, fraction);
        text += "\r\n";
    }
    return text;
}

void SetHourAveragingFactors(Context& ctx, bool movementData) {
    const NetworkState& net = ctx.model.network;
    if (net.HighwayStartHour == net.HighwayEndHour || ctx.run.DynamicRun) {
        SetSingleHourFactors(ctx);
    } else if (ctx.params.Full24 == 'N') {
        if (ctx.model.loadedDemand.UserTripTableRead && ctx.params.AssumeVolHour == 'N') {
            ReadHourAveragingFactors(ctx, movementData);
        } else {
            ComputeHourAveragingFactors(ctx);
        }
    } else {
        ReadHourAveragingFactors(ctx, movementData);
    }
}

void SetSingleHourFactors(Context& ctx) {
    ctx.run.pass.VolHourClassFactors.fill(1.0);
    if (!FirstPass(ctx)) return;
    auto& fractions = ctx.model.HourFractions;
    fractions.fill(0.0);
    fractions[static_cast<std::size_t>(HourOfDay(ctx.model.network.HighwayStartHour))] = 1.0;
    KeepFactors(ctx, FactorsFrom::SingleHour);
}

void ReadHourAveragingFactors(Context& ctx, bool movementData) {
    const NetworkState& net = ctx.model.network;
    const ParameterStore& p = ctx.params;
    HourFactors f;
    if (RoundHalfEven(net.HighwayStartHour) == RoundHalfEven(net.HighwayEndHour) && p.Full24 == 'N') {
        f.classFactors.fill(1.0);
        f.hourFractions[static_cast<std::size_t>(HourOfDay(net.HighwayStartHour))] = 1.0;
        SetFactors(ctx, f);
        KeepFactors(ctx, FactorsFrom::SingleHour);
        return;
    }
    const bool userFile = movementData || net.MeteredRampsPresent;
    const std::string path = ctx.files.Resolve(ProjectFilePath(ctx, userFile ? "VolHourU.txt" : "VolHour.txt"));
    HeldHourFactors& held = ctx.run.handOvers.hourFactors;
    // Once the run has set factors, "VolHour.txt" is taken as the run made it: the
    // factors it kept (the planner's file read at the first of them stays as written).
    const std::string* keptText = userFile ? nullptr : KeptHourFactors(ctx);
    const bool kept = keptText != nullptr;
    const bool firstSet = held.text.empty();
    TextReader file;
    if (!kept && !file.Open(path)) {
        if (userFile) {
            // "Cannot find VOLHOURU.TXT!": the file, what of the network needs it, and
            // the period of more than one hour that asks for it, with its header lines.
            ShowFatalError(ctx, LoadMessage(ctx, 501),
                           FileDetail(path, 0,
                                      std::string("not found; the hours of the period weigh the ") +
                                          (movementData ? "intersections' turning movements" : "metered ramps") +
                                          " by it; " +
                                          (p.Full24 == 'Y' ? std::string("Full24 = Y weighs all 24 hours")
                                                           : "the period is " + NetworkPeriodText(ctx))),
                           0);
            return;
        }
        ShowStatus(ctx, 204);  // "VOLHOUR.TXT not found."
        for (std::size_t c = 0; c < f.classFactors.size(); ++c) {
            f.classFactors[c] = p.GivenVolHour[c + 1];
            if (f.classFactors[c] <= 0) {
                // "Default HAF not positive!": the key, and the file that would have given the factor.
                ShowFatalError(ctx, LoadMessage(ctx, 205),
                               KeyValueText("GivenVolHour[" + std::to_string(c + 1) + "]", f.classFactors[c]) + " and " +
                                   FileDetail(path, 0, "not found"),
                               0);
                return;
            }
        }
        if (p.Full24 == 'Y') {
            f.hourFractions.fill(1.0 / 24);
        } else {
            const int start = HourOfDay(net.HighwayStartHour);
            const int hours = PeriodHourCount(ctx);
            for (int k = 0; k < hours; ++k) f.hourFractions[static_cast<std::size_t>((start + k) % 24)] = 1.0 / hours;
        }
    } else {
        ShowStatus(ctx, 203);  // "VOLHOUR.TXT found."
        int badLine = 0;
        std::string why;
        FieldFindings findings;
        // The kept text is the run's own, in the long form: nothing in it to name.
        const bool parsed = ParseVolHour(kept ? std::string_view(*keptText) : file.Data(), f, badLine, why, findings);
        if (!kept) findings.Report(ctx, file);
        if (!parsed) {
            // The file, the line, and the field and why it holds no number.
            ShowFatalError(ctx, "Problem reading hour factor file.", FileDetail(path, badLine) + " " + why, 0);
            return;
        }
        const HourFactors read = f;
        for (std::size_t c = 0; c < f.classFactors.size(); ++c) {
            if (p.GivenVolHour[c + 1] > 0) f.classFactors[c] = p.GivenVolHour[c + 1];
        }
        if (!userFile && firstSet) {
            held.projectFileRead = true;
            FileReadLines(ctx, read, f);
        }
        if (!userFile && held.projectFileRead) held.fileRead = std::string(file.Data());
    }
    SetFactors(ctx, f);
    // Where the run read the planner's "VolHour.txt" the file stays; the kept
    // factors are the run's own.
    KeepFactors(ctx, userFile ? FactorsFrom::UserFile : FactorsFrom::Defaults, movementData);
}

void ComputeHourAveragingFactors(Context& ctx) {
    const LoadedNetworkDemand& demand = ctx.model.loadedDemand;
    // The hour rates and the auto period are those the demand step of the pass read
    // and settled: the rate table of the study area's class (rows 0..23 direct, 24..47
    // reverse, purposes 1..8) and every hour of each of the auto mode's ranges.
    const AutoPeriodRates period = AutoPeriodHourRates(ctx);
    const auto& rates = period.rates;
    const std::vector<int>& hours = period.hours;
    auto directRate = [&](int h, std::size_t q) { return rates[static_cast<std::size_t>(h)][q + 1]; };
    auto reverseRate = [&](int h, std::size_t q) { return rates[static_cast<std::size_t>(24 + h)][q + 1]; };
    std::array<double, 8> direct{}, reverse{};
    for (const int h : hours) {
        for (std::size_t q = 0; q < 8; ++q) {
            direct[q] += directRate(h, q);
            reverse[q] += reverseRate(h, q);
        }
    }
    double total = 0;
    for (std::size_t q = 0; q < 8; ++q) total += demand.VehicleTripsDirect[q] + demand.VehicleTripsReverse[q];
    if (total == 0) {
        // "No vehicle trips in the system!": the hours to weigh, and what weighs them.
        const NetworkState& net = ctx.model.network;
        std::string what = "hours " + std::to_string(HourOfDay(net.HighwayStartHour)) + " to " +
                           std::to_string(HourOfDay(net.HighwayEndHour)) +
                           " are weighed by the vehicle trips of the trip purposes (DoPurpose), and they made none";
        if (ctx.params.AssumeVolHour == 'Y') what += "; AssumeVolHour = Y";
        ShowFatalError(ctx, LoadMessage(ctx, 201), NetworkDetail(ctx, what), 0);
        return;
    }
    HourFactors f;
    for (const int h : hours) {
        const auto hour = static_cast<std::size_t>(h);
        for (std::size_t q = 0; q < 8; ++q) {
            if (direct[q] > 0) {
                f.hourFractions[hour] += directRate(h, q) * demand.VehicleTripsDirect[q] / total / direct[q];
            }
            if (reverse[q] > 0) {
                f.hourFractions[hour] += reverseRate(h, q) * demand.VehicleTripsReverse[q] / total / reverse[q];
            }
        }
    }
    for (std::size_t c = 0; c < f.classFactors.size(); ++c) {
        const double b = ctx.params.VCExponent[c + 1];
        for (const double fraction : f.hourFractions) {
            if (fraction <= 0) continue;
            const double x = (b + 1) * std::log(fraction);
            if (x > 80) {
                // "Unable to compute hour averaging factor!": an hour's share to the power of the exponent + 1.
                ShowFatalError(ctx, LoadMessage(ctx, 202), KeyValueText("VCExponent[" + std::to_string(c + 1) + "]", b), 0);
                return;
            }
            if (x >= -80) f.classFactors[c] += std::exp(x);
        }
    }
    SetFactors(ctx, f);
    if (FirstPass(ctx)) KeepFactors(ctx, FactorsFrom::Trips);
}

}  // namespace kez
