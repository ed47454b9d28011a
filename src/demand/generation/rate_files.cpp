// Reading and checking the rate files of a parameter set.
#include "demand/generation/rate_files.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "demand/generation/parameter_set_files.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/parameter_checks.h"
#include "model/tables/field_findings.h"
#include "model/tables/table_rows.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"

namespace kez {
namespace {

constexpr std::size_t kRateMessageCut = 50;
constexpr std::uint16_t kUnableToRead = 119;       // "Unable to read file: "
constexpr std::uint16_t kIncomeInconsistent = 120;
constexpr std::uint16_t kLineIs = 121;
constexpr std::uint16_t kAutosInconsistent = 122;
constexpr std::uint16_t kPercentagesInconsistent = 123;
constexpr std::uint16_t kTripsNotPositive = 124;
constexpr std::uint16_t kHourRatesEnd = 125;       // "Unexpected end of hour rates file!"
constexpr std::uint16_t kHourAdjustEnd = 126;      // "Unexpected end of hour adjustment file!"
constexpr std::uint16_t kIntervalRatesEnd = 648;   // "Unexpected end of interval rates file!"
constexpr int kHours = 24;

// Message 119 naming the file (as the program names it, whatever its case on
// disk), cut to 50 characters.
bool UnableToRead(Context& ctx, const std::string& name, std::string_view detail = {}, int number = 0) {
    std::string text = LoadMessage(ctx, kUnableToRead) + name + "!";
    if (text.size() > kRateMessageCut) text.resize(kRateMessageCut);
    ShowFatalError(ctx, text, detail, number);
    return false;
}

// A rate file, read whole, and its rows.
class RateFile {
public:
    bool Open(Context& ctx, const std::string& name) {
        name_ = name;
        return reader_.Open(ctx.files.Resolve(NormaliseFolder(ctx.run.ProjectFolder), name));
    }
    const std::string& Name() const { return name_; }
    // The file as opened, for the detail of a message.
    const std::string& Path() const { return reader_.FileName(); }
    // What the file's cells held besides numbers, and the place and cause of a
    // cell that holds none.
    FieldFindings findings;
    std::string why;
    // The lines of the file's rows.
    TableRows rows{reader_, findings};
    // The History line of the file's first empty cell, once the file is read.
    bool Reported(Context& ctx, bool ok) const {
        if (reader_.IsOpen()) findings.Report(ctx, ShortFileName(Path()));
        return ok;
    }
    // The number of the line of the row taken last, or of the line a row is missing at.
    std::int64_t Line() const { return lastLine_; }
    // The next row's line; false at the end of the file.
    bool Next(std::string& text) { return rows.Next(text, lastLine_); }

private:
    TextReader reader_;
    std::string name_;
    std::int64_t lastLine_ = 0;
};

// Message 119 for a line of an opened file: the detail names the file, the line,
// and the field and why it holds no number.
bool UnreadableLine(Context& ctx, const RateFile& file) {
    return UnableToRead(ctx, file.Name(), FileDetail(file.Path(), file.Line()) + " " + file.why);
}

// The detail of a file that could not be opened.
std::string OpenFailure(Context& ctx, const RateFile& file) {
    return FileDetail(file.Path(), 0, ctx.files.Exists(file.Path()) ? "cannot be read" : "not found");
}

// An "Unexpected end of ... file!" message: the detail names the file and the
// line that is missing or lacks its line end.
bool EndedEarly(Context& ctx, const RateFile& file, std::uint16_t message, std::int64_t line) {
    ShowFatalError(ctx, LoadMessage(ctx, message), FileDetail(file.Path(), line, "missing or without its line end"), 0);
    return false;
}

// The numbers of the line of `file` read last, as far as `most`; an empty cell
// reads 0. False when a cell that is read holds no number.
bool LineNumbers(RateFile& file, std::string_view text, std::size_t most, std::vector<double>& numbers) {
    numbers.clear();
    LineCells cells(text);
    std::string_view cell;
    while (numbers.size() < most && cells.Next(cell)) {
        double value = 0;
        if (!file.findings.Number(cells, cell, value, file.why)) return false;
        numbers.push_back(value);
    }
    file.findings.RowEnd(cells, static_cast<int>(most));
    return true;
}

// The 24 lines of an hour file; `take` gets the hour and the line's numbers (at
// most `most`). A file that ends before hour 23's line is closed by its line end
// gives `endMessage`.
template <class Take>
bool ReadHourLines(Context& ctx, RateFile& file, std::size_t most, std::uint16_t endMessage, Take take) {
    std::vector<double> numbers;
    std::string text;
    file.rows.Count(kHours);
    for (int hour = 0; hour < kHours; ++hour) {
        if (!file.Next(text) || !file.rows.Ended()) return EndedEarly(ctx, file, endMessage, file.Line());
        if (!LineNumbers(file, text, most, numbers)) return UnreadableLine(ctx, file);
        take(hour, numbers);
    }
    return true;
}

}  // namespace

bool ReadProductionRates(Context& ctx, int set) {
    DemandState& d = *ctx.demand;
    std::vector<ProductionRateRow>& rows = d.ProductionRates[static_cast<std::size_t>(set)];
    rows.clear();
    RateFile file;
    if (!file.Open(ctx, ParameterSetFileName("PRATES", set))) return UnableToRead(ctx, file.Name(), OpenFailure(ctx, file));
    return file.Reported(ctx, [&] {
        std::string text;
        std::vector<double> numbers;
        std::vector<std::int64_t> lines;  // the file's line of each row, for the detail of a check
        // A production rate file has always passed over its empty lines without a word.
        file.rows.PassOverEmptyLines();
        while (file.Next(text)) {
            if (rows.size() == kMaxProductionRateRows) {
                // The table holds 100 rows: the file names the row it cannot hold.
                return UnableToRead(ctx, file.Name(), FileDetail(file.Path(), 0, LoadMessage(ctx, kLineIs)),
                                    kMaxProductionRateRows + 1);
            }
            // Income, autos per household, trips per household, 8 percentages.
            if (!LineNumbers(file, text, 11, numbers)) return UnreadableLine(ctx, file);
            if (numbers.size() < 3) {
                return UnableToRead(ctx, file.Name(), FileDetail(file.Path(), file.Line(), "fewer than 3 numbers"));
            }
            ProductionRateRow row;
            row.Key = d.RatesByIncome ? numbers[0] : numbers[1];
            row.TripsPerHousehold = numbers[2];
            for (std::size_t p = 1; p <= 8 && p + 2 < numbers.size(); ++p) row.Percentages[p] = numbers[p + 2];
            rows.push_back(row);
            lines.push_back(file.Line());
        }
        // A table without rows would give every zone of the set no trips at all.
        if (rows.empty()) return UnableToRead(ctx, file.Name(), FileDetail(file.Path(), 0, "no rates"));
        return CheckProductionRates(ctx, set, RateRowPlaces{file.Path(), lines});
    }());
}

bool CheckProductionRates(Context& ctx, int set, const RateRowPlaces& places) {
    const DemandState& d = *ctx.demand;
    double previousKey = 0;
    int number = 0;
    for (const ProductionRateRow& row : d.ProductionRates[static_cast<std::size_t>(set)]) {
        ++number;
        // The detail names the file and the row's line, where the rows came from a file.
        std::string where;
        if (!places.file.empty() && static_cast<std::size_t>(number) <= places.lines.size()) {
            where = FileDetail(places.file, places.lines[static_cast<std::size_t>(number - 1)]);
        }
        if (row.Key < previousKey) {
            // "... inconsistent!", "Line is" and the row's number among the rates.
            const std::string lineIs = LoadMessage(ctx, kLineIs);
            ShowFatalError(ctx, LoadMessage(ctx, d.RatesByIncome ? kIncomeInconsistent : kAutosInconsistent),
                           where.empty() ? lineIs
                                         : where + ": " + ShortestText(row.Key) + " is below the row before (" +
                                               ShortestText(previousKey) + "); " + lineIs,
                           number);
            return false;
        }
        previousKey = row.Key;
        double percent = 0;
        for (std::size_t p = 1; p <= 8; ++p) percent += row.Percentages[p];
        const bool percentagesFail = percent < 99 || percent > 101;
        const bool tripsFail = !(row.TripsPerHousehold > 0);
        if (percentagesFail) {
            ShowFatalError(ctx, LoadMessage(ctx, kPercentagesInconsistent),
                           where.empty() ? where : where + ": percentages add up to " + FormatReal(percent), 0);
        }
        if (tripsFail) {
            ShowFatalError(ctx, LoadMessage(ctx, kTripsNotPositive),
                           where.empty() ? where : where + ": trips per household " + FormatReal(row.TripsPerHousehold), 0);
        }
        if (percentagesFail || tripsFail) return false;
    }
    return true;
}

bool ReadHourRates(Context& ctx, int set) {
    HourRateTable& rates = ctx.demand->HourRates[static_cast<std::size_t>(set)];
    RateFile file;
    if (!file.Open(ctx, ParameterSetFileName("HRATES", set))) return UnableToRead(ctx, file.Name(), OpenFailure(ctx, file));
    const bool flipped = ctx.params.Flip != 'N';
    const auto take = [&](int hour, const std::vector<double>& numbers) {
        auto& ptoa = rates[static_cast<std::size_t>(hour)];
        auto& atop = rates[static_cast<std::size_t>(hour + kHours)];
        ptoa.fill(0);
        atop.fill(0);
        for (std::size_t p = 1; p <= 8 && 2 * p - 2 < numbers.size(); ++p) {
            const double first = numbers[2 * p - 2];
            const double second = 2 * p - 1 < numbers.size() ? numbers[2 * p - 1] : 0.0;
            ptoa[p] = flipped ? second : first;
            atop[p] = flipped ? first : second;
        }
    };
    return file.Reported(ctx, ReadHourLines(ctx, file, 16, kHourRatesEnd, take));
}

bool ReadHourAdjust(Context& ctx, int set) {
    HourAdjustmentTable& adjust = ctx.demand->HourAdjustments[static_cast<std::size_t>(set)];
    RateFile file;
    const std::string name = ParameterSetFileName("HADJUST", set);
    if (!file.Open(ctx, name) && (set != 1 || !file.Open(ctx, "HADJUST.TXT"))) {
        return UnableToRead(ctx, name, OpenFailure(ctx, file));
    }
    const auto take = [&](int hour, const std::vector<double>& numbers) {
        auto& row = adjust[static_cast<std::size_t>(hour)];
        row.fill(0);
        for (std::size_t p = 1; p <= numbers.size(); ++p) row[p] = numbers[p - 1];
    };
    return file.Reported(ctx, ReadHourLines(ctx, file, 8, kHourAdjustEnd, take));
}

bool ReadIntervalRates(Context& ctx, int set, IntervalRateTable& rates) {
    RateFile file;
    if (!file.Open(ctx, ParameterSetFileName("TRATES", set))) return UnableToRead(ctx, file.Name(), OpenFailure(ctx, file));
    return file.Reported(ctx, [&] {
        const bool flipped = ctx.params.Flip != 'N';
        const int intervals = std::clamp(ctx.run.IntervalCount, 0, kMaxIntervals);
        std::vector<double> numbers;
        std::string text;
        for (auto& row : rates) row.fill(0);
        file.rows.Count(intervals);
        for (int n = 1; n <= intervals; ++n) {
            // Every line, the last too, is closed by its line end, as in the hour files.
            if (!file.Next(text) || !file.rows.Ended()) return EndedEarly(ctx, file, kIntervalRatesEnd, file.Line());
            if (!LineNumbers(file, text, 16, numbers)) return UnreadableLine(ctx, file);
            auto& ptoa = rates[static_cast<std::size_t>(n - 1)];
            auto& atop = rates[static_cast<std::size_t>(n - 1 + kMaxIntervals)];
            for (std::size_t p = 1; p <= 8 && 2 * p - 2 < numbers.size(); ++p) {
                const double first = numbers[2 * p - 2];
                const double second = 2 * p - 1 < numbers.size() ? numbers[2 * p - 1] : 0.0;
                ptoa[p] = flipped ? second : first;
                atop[p] = flipped ? first : second;
            }
        }
        return true;
    }());
}

bool ReadClassFactors(Context& ctx) {
    auto& factors = ctx.run.pass.IntervalClassFactors;
    int classes = 1;
    for (int c = 2; c <= 10; ++c) {
        const char letter = ctx.params.ClassList[static_cast<std::size_t>(c)];
        if (letter >= 'A' && letter <= 'Z') classes = c;
    }
    for (auto& row : factors) std::fill(row.begin() + 1, row.begin() + 1 + classes, 1.0);
    RateFile file;
    if (!file.Open(ctx, "CRATES.TXT")) return true;
    std::string kept;  // the History line of the first cell without a factor
    const int intervals = std::clamp(ctx.run.IntervalCount, 0, kMaxIntervals);
    std::string text;
    file.rows.Count(intervals);
    file.rows.EmptyRowsReadAs("read as the factor 1 of every class");
    for (int n = 1; n <= intervals; ++n) {
        if (!file.Next(text)) {
            file.Reported(ctx, false);
            return UnableToRead(ctx, file.Name(), FileDetail(file.Path(), file.Line(), "missing"));
        }
        // A row of empty cells keeps every class's factor 1.
        if (file.rows.EmptyRow()) continue;
        LineCells cells(text);
        for (int c = 1; c <= classes; ++c) {
            std::string_view cell;
            const bool present = cells.Next(cell);
            double value = 0;
            if (present && !cell.empty() && ParseReal(cell, value)) {
                factors[static_cast<std::size_t>(n)][static_cast<std::size_t>(c)] = value;
            } else if (kept.empty()) {
                // A cell without a factor (empty, no number, or left out of the
                // line) keeps the class's factor 1; the first is named.
                kept = FileDetail(ShortFileName(file.Path()), file.Line()) + " field " + std::to_string(c) + ": " +
                       (!present ? std::string("missing") : cell.empty() ? std::string("empty") : NumberFieldCause(cell)) +
                       ", the class's factor 1 kept";
            }
        }
        file.findings.RowEnd(cells, classes);
    }
    if (!kept.empty()) AddReadOtherwiseFinding(ctx, kept);
    return file.Reported(ctx, true);
}

}  // namespace kez
