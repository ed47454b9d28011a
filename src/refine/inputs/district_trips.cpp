// District trips ("AddDTrips.txt") spread over the zones of each district pair.
#include <algorithm>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "platform/text_reader.h"
#include "refine/inputs/district_readers.h"
#include "refine/inputs/number_scanner.h"
#include "refine/inputs/refine_files.h"
#include "refine/refine_services.h"

namespace kez {
namespace {

bool ReadWork(Context& ctx, const std::string& path, std::string& text) {
    // A file that cannot be read is reported the same way as a missing one: a CannotFind message
    // naming the path, and false.
    if (!ctx.files.Exists(path) || !ReadWholeFile(ctx.files, path, text)) {
        CannotFind(ctx, path);
        return false;
    }
    return true;
}

bool Short(Context& ctx, const std::string& path) {
    ShowFatalError(ctx, "Unexpected end of " + path, FileDetail(path, 0, "a value missing or not a number"), 0);
    return false;
}

}  // namespace

// Origin and destination weights of every zone ("Zonal.tmp" for the internal
// zones, "External.tmp" for the rest); all-zero weights become 1.
bool ReadZoneTripEndWeights(Context& ctx, int zones) {
    // Expects ZoneOriginWeights and ZoneDestinationWeights sized for zones 0..zones.
    ModelState& m = ctx.model;
    // The internal count is clamped to 0..zones, so a count beyond the network reads only
    // Zonal.tmp and a negative one reads only External.tmp.
    const int internal = std::clamp(ctx.model.InternalZoneCount, 0, zones);
    const std::string temp = TempFolder(ctx);
    std::string text;
    const std::string zonal = ctx.files.Resolve(temp, "Zonal.tmp");
    if (internal > 0) {
        if (!ReadWork(ctx, zonal, text)) return false;
        NumberScanner s(text);
        // One line per internal zone, in zone order. Extra lines are ignored, and too few lines
        // are fatal.
        for (int z = 1; z <= internal; ++z) {
            if (s.Exhausted()) return Short(ctx, zonal);
            std::string_view line = s.Line();
            NumberScanner fields(line);
            double x = 0;
            for (int k = 0; k < 9; ++k) {
                if (!fields.Real(x)) return Short(ctx, zonal);
            }
            // A field of nine characters (a blank and an 8-character code) follows.
            const std::size_t used = fields.Offset();
            if (line.size() < used + 9) return Short(ctx, zonal);
            // Example: if the nine numbers end at offset 40, the two weights are read from offset
            // 49 on.
            NumberScanner weights(line.substr(used + 9));
            if (!weights.Real(m.ZoneOriginWeights[static_cast<std::size_t>(z)]) ||
                !weights.Real(m.ZoneDestinationWeights[static_cast<std::size_t>(z)])) {
                return Short(ctx, zonal);
            }
        }
    }
    if (zones > internal) {
        const std::string external = ctx.files.Resolve(temp, "External.tmp");
        if (!ReadWork(ctx, external, text)) return false;
        NumberScanner s(text);
        // External zones read one line each from External.tmp: sixteen numbers are skipped, then
        // come the origin and destination weights.
        for (int z = internal + 1; z <= zones; ++z) {
            if (s.Exhausted()) return Short(ctx, external);
            NumberScanner fields(s.Line());
            double x = 0;
            for (int k = 0; k < 16; ++k) {
                if (!fields.Real(x)) return Short(ctx, external);
            }
            if (!fields.Real(m.ZoneOriginWeights[static_cast<std::size_t>(z)]) ||
                !fields.Real(m.ZoneDestinationWeights[static_cast<std::size_t>(z)])) {
                return Short(ctx, external);
            }
        }
    }
    // Each array is checked on its own: all-zero origin weights become 1 while nonzero destination
    // weights stay as read.
    for (std::vector<double>* w : {&m.ZoneOriginWeights, &m.ZoneDestinationWeights}) {
        double sum = 0;
        for (int z = 1; z <= zones; ++z) sum += (*w)[static_cast<std::size_t>(z)];
        if (sum == 0) std::fill(w->begin() + 1, w->end(), 1.0);
    }
    return true;
}

// "DistList.tmp": D, then per district its zone count and zones, one a line.
bool ReadDistrictList(Context& ctx, int zones, int& districts) {
    ModelState& m = ctx.model;
    const std::string path = ctx.files.Resolve(TempFolder(ctx), "DistList.tmp");
    std::string text;
    if (!ReadWork(ctx, path, text)) return false;
    NumberScanner s(text);
    std::int64_t D = 0;
    // D must lie in 0..6000, the same limit as the district table's rows and columns.
    if (!s.Integer(D) || D < 0 || D > 6000) return Short(ctx, path);
    for (int j = 1; j <= D; ++j) {
        std::int64_t n = 0;
        if (!s.Integer(n) || n < 0) return Short(ctx, path);
        for (std::int64_t k = 0; k < n; ++k) {
            std::int64_t zone = 0;
            if (!s.Integer(zone)) return Short(ctx, path);
            if (zone < 1 || zone > zones) {
                ShowFatalError(ctx, "Problem reading " + path, "Zone " + std::to_string(zone), 0);
                return false;
            }
            // A zone listed twice ends with the later district. Zones never listed keep whatever
            // the caller stored.
            m.ZoneDistrict[static_cast<std::size_t>(zone)] = j;
        }
    }
    // districts is set only after the whole list has been read.
    districts = static_cast<int>(D);
    return true;
}

namespace {

// Matches row and column labels to district numbers by the first equal trimmed label, and stores
// values only for tables of the requested class.
class DistrictSink : public LabelledTableSink {
public:
    DistrictSink(const std::vector<std::string>& labels, int tableClass, std::vector<std::vector<double>>& trips)
        : labels_(labels), class_(tableClass), trips_(trips) {}
    std::optional<int> MatchRow(std::string_view label) override {
        const std::string key = TrimLabel(label);
        // Index 0 is a placeholder, so the match is the district number itself.
        for (std::size_t j = 1; j < labels_.size(); ++j) {
            if (labels_[j] == key) return static_cast<int>(j);
        }
        return std::nullopt;
    }
    std::optional<int> MatchColumn(std::string_view label) override { return MatchRow(label); }
    // Tables of other classes are still matched, but their values are dropped.
    void BeginTable(int tableClass) override { store_ = tableClass == class_; }
    std::string Refusal(double value) const override { return AmountRefusal(value); }
    void Value(int row, int column, double value) override {
        if (!store_) return;
        double& cell = trips_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        // Values of a cell accumulate over repeated entries and are floored at 0 after each: 5
        // then -8 gives 0, and a further 3 gives 3.
        cell = std::max(0.0, cell + value);
    }

private:
    const std::vector<std::string>& labels_;
    int class_;
    std::vector<std::vector<double>>& trips_;
    bool store_ = false;
};

}  // namespace

bool ReadDistrictTrips(Context& ctx, int tableClass, int districts) {
    ModelState& m = ctx.model;
    // Sized (districts + 1) squared so that rows and columns are indexed by district number.
    m.DistrictTrips.assign(static_cast<std::size_t>(districts) + 1,
                           std::vector<double>(static_cast<std::size_t>(districts) + 1, 0.0));
    const std::string source = ProjectFilePath(ctx, "AddDTrips.txt");
    // AddDTrips.txt must exist before the labels are read.
    if (!ctx.files.Exists(source)) {
        CannotFind(ctx, source);
        return false;
    }
    const std::string labelPath = ctx.files.Resolve(ReportsFolder(ctx), "DistLabl.txt");
    std::string text;
    if (!ReadWork(ctx, labelPath, text)) return false;
    // One label per line of DistLabl.txt, in district order; fewer lines than districts are fatal.
    std::vector<std::string> labels(1);
    NumberScanner s(text);
    for (int j = 1; j <= districts; ++j) {
        if (s.Exhausted()) return Short(ctx, labelPath);
        labels.push_back(TrimLabel(LabelOf(s.Line())));
    }
    TextReader in;
    if (!in.Open(ctx.files.Resolve(source))) {
        CannotFind(ctx, source);
        return false;
    }
    LabelledTableGrammar grammar;
    grammar.messages = {81, 82, 83, 84, 87, 88, 89};
    // These limits match ReadDistrictList's upper bound of 6000 districts.
    grammar.maxRows = grammar.maxColumns = 6000;
    grammar.classList = &ctx.params.ClassList;
    const std::uint16_t unknown = grammar.messages.unknownName;
    // Only a message equal to the leading text of the unknown-name message is reshaped; every
    // other error is shown as its message and detail.
    grammar.report = [unknown](Context& c, std::string_view message, std::string_view detail, int number) {
        // Every error of the district table carries its own text; an unknown label is named.
        if (message == LoadMessage(c, unknown).substr(0, message.size())) {
            // The table's detail is "<file> line <n>: <label>"; the label's part keeps its 36 characters.
            const std::size_t colon = detail.find(": ");
            const std::string_view where = colon == std::string_view::npos ? std::string_view() : detail.substr(0, colon + 2);
            const std::string name = "Name: " + std::string(colon == std::string_view::npos ? detail : detail.substr(colon + 2));
            ShowFatalError(c, "Error in district OD table", std::string(where) + name.substr(0, 36), number);
        } else {
            ShowFatalError(c, "Error in district OD table", std::string(message) + " " + std::string(detail), number);
        }
    };
    DistrictSink sink(labels, tableClass, m.DistrictTrips);
    ctx.model.TableColumnsRead = true;
    const bool ok = ReadLabelledTables(ctx, in, grammar, sink);
    in.Close();
    return ok;
}

void DisaggregateDistrictTrips(Context& ctx, int TableClass, int Interval, TripTableArray& Table) {
    ModelState& m = ctx.model;
    const ParameterStore& p = ctx.params;
    const int N = m.network.NetworkZoneCount;
    const std::size_t n = static_cast<std::size_t>(std::max(N, 0)) + 1;
    m.ZoneOriginWeights.assign(n, 0.0);
    m.ZoneDestinationWeights.assign(n, 0.0);
    m.ZoneDistrict.assign(n, 0);
    // Interval factors apply only in a dynamic run with Interval above 0: 'N' uses 1, 'T' uses the
    // pass's factor for the current interval and class (indices clamped to 0..255 and 0..10), and
    // any other value keeps AddFTripsFactor.
    double f = p.AddFTripsFactor;
    if (ctx.run.DynamicRun && Interval > 0) {
        if (p.IntervalAddFTrips == 'N') {
            f = 1;
        } else if (p.IntervalAddFTrips == 'T') {
            f = ctx.run.pass.IntervalClassFactors[static_cast<std::size_t>(std::clamp(ctx.run.CurrentInterval, 0, 255))]
                                                 [static_cast<std::size_t>(std::clamp(TableClass, 0, 10))];
        }
    }
    // release frees the four model arrays on every exit, whether the reads succeed or fail.
    const auto release = [&] {
        std::vector<std::vector<double>>().swap(m.DistrictTrips);
        std::vector<double>().swap(m.ZoneOriginWeights);
        std::vector<double>().swap(m.ZoneDestinationWeights);
        std::vector<int>().swap(m.ZoneDistrict);
    };
    int D = 0;
    // A failed weight or list read leaves Table untouched, and a list of zero districts leaves it
    // as it is.
    if (!ReadZoneTripEndWeights(ctx, N) || !ReadDistrictList(ctx, N, D)) return release();
    if (D > 0) {
        if (!ReadDistrictTrips(ctx, TableClass, D)) return release();
        const int internal = ctx.model.InternalZoneCount;
        // Rows and columns are limited to both N and the table's own size, so a smaller table is
        // filled only as far as it reaches.
        const int rows = std::min<int>(N, static_cast<int>(Table.size()) - 1);
        for (int i = 1; i <= rows; ++i) {
            auto& row = Table[static_cast<std::size_t>(i)];
            const int a = m.ZoneDistrict[static_cast<std::size_t>(i)];
            const int cols = std::min<int>(N, static_cast<int>(row.size()) - 1);
            for (int j = 1; j <= cols; ++j) {
                const int b = m.ZoneDistrict[static_cast<std::size_t>(j)];
                // Example: origin weight 0.2, destination weight 0.5, district trips 100 and
                // factor 1.5 give 15 trips.
                double v = m.ZoneOriginWeights[static_cast<std::size_t>(i)] *
                           m.ZoneDestinationWeights[static_cast<std::size_t>(j)] *
                           m.DistrictTrips[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] * f;
                // Cells of zones in no district, and intrazonal cells of external zones, get 0.
                if (a == 0 || b == 0) v = 0;
                if (i == j && i > internal) v = 0;
                row[static_cast<std::size_t>(j)] = static_cast<float>(v);
            }
        }
    }
    release();
}

}  // namespace kez
