/*
 * Reads a link-labelled timing or capacity table from the project folder and spreads its values
 * over one work file per interval in the temporary folder. ReadAddTiming and ReadAddCapacity each
 * pick a kind, which fixes the input name, the work stem, the column grammar and the message
 * numbers. ReadLinkLabelledAddFile first removes the work files 1..255 of that stem, then reads
 * the tables through ReadLabelledTables into an AddFileSink. The sink matches row labels to links
 * through LinkLabels and column labels through the kind's parser, and buffers each value as a line
 * of its interval's output. The buffers are appended to the work files only after reading ends.
 */
#include "model/tables/add_files.h"

#include <array>
#include <map>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/tables/add_files_text.h"
#include "model/tables/labelled_table.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

// A column label must begin with `text`; `code` is the number the work-file lines carry for it.
struct ColumnCode {
    std::string_view text;  // compared untrimmed, case-sensitive, by its length
    int code;
};

// The interval text: at most 6 characters after the code, a whole integer with
// optional leading blanks and sign; anything else (a trailing blank too) is refused.
std::optional<int> ParseIntervalText(std::string_view text) {
    // Characters past the sixth are cut off, not refused. At most 6 characters means at most
    // "999999" or "-99999", so the value always fits an int.
    text = text.substr(0, std::min<std::size_t>(text.size(), 6));
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::int64_t value = 0;
    if (!ParseInteger(text.substr(i), value)) return std::nullopt;
    return static_cast<int>(value);
}

// N lets one parser serve the 4 timing codes and the 2 capacity codes.
template <std::size_t N>
std::optional<AddFileColumn> ParseColumn(std::string_view label, const std::array<ColumnCode, N>& codes) {
    label = LabelOf(label);
    for (const ColumnCode& c : codes) {
        // No code is a prefix of another, so at most one code can match a label.
        if (!label.starts_with(c.text)) continue;
        const auto interval = ParseIntervalText(label.substr(c.text.size()));
        // A label that starts with a code but has a bad interval is refused outright; no other
        // code is tried.
        if (!interval) return std::nullopt;
        return AddFileColumn{c.code, *interval};
    }
    return std::nullopt;
}

// For example, "gL B==>A 3" matches code 3, and its tail " 3" loses the blank and gives interval
// 3.
constexpr std::array<ColumnCode, 4> kTimingCodes = {
    {{"gTR A==>B", 0}, {"gTR B==>A", 1}, {"gL A==>B", 2}, {"gL B==>A", 3}}};
constexpr std::array<ColumnCode, 2> kCapacityCodes = {{{"A==>B", 0}, {"B==>A", 1}}};

// What makes one of the two readers.
struct AddFileKind {
    const char* input;       // file of the project folder
    const char* key;         // the switch that asks for it
    const char* workStem;    // work file stem of the temporary folder
    std::optional<AddFileColumn> (*parseColumn)(std::string_view);
    std::size_t maxColumns;  // codes x 255 intervals
    std::uint16_t firstMessage;  // unknown name; the others follow in the table's order
};

constexpr AddFileKind kTiming{"AddTiming.txt", "AddTiming", "TimeChange", &ParseTimingColumn, 4 * 255, 679};
constexpr AddFileKind kCapacity{"AddCapacity.txt", "AddCapacity", "CapChange", &ParseCapacityColumn, 2 * 255, 669};

// Work files are cleared for every interval up to 255, whatever the run's interval count, so no
// file of this stem is left over from an earlier read.
constexpr int kHighestWorkInterval = 255;

// Takes the table reader's callbacks: rows are links, columns are parsed labels kept in read
// order, and values become lines per interval.
class AddFileSink : public LabelledTableSink {
public:
    AddFileSink(const LinkLabels& links, const AddFileKind& kind, int intervals)
        : links_(links), kind_(kind), intervals_(intervals) {}

    std::optional<int> MatchRow(std::string_view label) override { return links_.MatchLinkLabel(label); }
    // Each accepted label gets a new index, even a repeated one, so the index is the label's place
    // among the accepted labels.
    std::optional<int> MatchColumn(std::string_view label) override {
        const auto column = kind_.parseColumn(label);
        if (!column) return std::nullopt;
        columns_.push_back(*column);
        return static_cast<int>(columns_.size() - 1);
    }
    // For example, link 12 under "A==>B3" adds the line "12 0 " plus the value in
    // FormatDefaultReal's form to interval 3's output.
    void Value(int link, int column, double value) override {
        const AddFileColumn& c = columns_[static_cast<std::size_t>(column)];
        // A value of an interval the run does not have is read and dropped.
        if (c.interval < 1 || c.interval > intervals_) return;
        // The map keeps the intervals ascending, which is the order in which the work files are
        // appended.
        out_[c.interval]
            .Text(std::to_string(link))
            .Text(" ")
            .Text(std::to_string(c.code))
            .Text(" ")
            .Line(FormatDefaultReal(value));
    }
    // The lines of each interval's work file, in file order.
    const std::map<int, TextOutput>& Output() const { return out_; }

private:
    const LinkLabels& links_;
    const AddFileKind& kind_;
    int intervals_;
    std::vector<AddFileColumn> columns_;  // every column label read so far, by key
    std::map<int, TextOutput> out_;
};

// The removals come first, so a missing input or a stopped run leaves no work file of this stem
// from before.
void ReadLinkLabelledAddFile(Context& ctx, const AddFileKind& kind) {
    const std::string temp = TempFolder(ctx);
    for (int k = 1; k <= kHighestWorkInterval; ++k) {
        RemoveIfExists(ctx.outputs, temp + kind.workStem + std::to_string(k) + ".tmp");
    }
    const std::uint16_t m = kind.firstMessage;
    TextReader in;
    const std::string input = ctx.files.Resolve(NormaliseFolder(ctx.run.ProjectFolder), kind.input);
    // An input that cannot be opened is a fatal error with message m + 1, cut to 70 characters. No
    // work file is written then.
    if (!in.Open(input)) {
        const std::string text = LoadMessage(ctx, static_cast<std::uint16_t>(m + 1));
        ShowFatalError(ctx, std::string_view(text).substr(0, std::min<std::size_t>(text.size(), 70)),
                       SwitchFileDetail(input, kind.key), 0);
        return;
    }
    // A run already stopped reads nothing more; its work files stay removed.
    if (ctx.Stopped()) return;
    LinkLabels links;
    links.Load(ctx);

    LabelledTableGrammar grammar;
    // The grammar gets m and then m + 2 .. m + 7, because m + 1 is the unopened-file message
    // above.
    grammar.messages = {m,
                        static_cast<std::uint16_t>(m + 2),
                        static_cast<std::uint16_t>(m + 3),
                        static_cast<std::uint16_t>(m + 4),
                        static_cast<std::uint16_t>(m + 5),
                        static_cast<std::uint16_t>(m + 6),
                        static_cast<std::uint16_t>(m + 7)};
    grammar.cut = 70;
    grammar.maxColumns = kind.maxColumns;
    // The sink keeps values of intervals 1..IntervalCount of the run.
    AddFileSink sink(links, kind, ctx.run.IntervalCount);
    ReadLabelledTables(ctx, in, grammar, sink);
    in.Close();
    // The values read before an error are written as well, as each was read.
    for (const auto& [interval, lines] : sink.Output()) {
        // Appending to a file removed above creates it anew with just this read's lines.
        lines.AppendTo(ctx.outputs, temp + kind.workStem + std::to_string(interval) + ".tmp");
    }
}

}  // namespace

std::optional<AddFileColumn> ParseTimingColumn(std::string_view label) { return ParseColumn(label, kTimingCodes); }

std::optional<AddFileColumn> ParseCapacityColumn(std::string_view label) {
    return ParseColumn(label, kCapacityCodes);
}

// Links below 1 are ignored, and the vector grows for any higher link. A label that trims to empty
// is stored but not indexed. For a repeated label the lowest link keeps it: Set(7, "X") and then
// Set(3, "X") leave "X" naming 3.
void LinkLabels::Set(int link, std::string_view label) {
    if (link < 1) return;
    if (static_cast<std::size_t>(link) >= labels_.size()) labels_.resize(static_cast<std::size_t>(link) + 1);
    std::string trimmed = TrimLabel(label);
    labels_[static_cast<std::size_t>(link)] = trimmed;
    if (trimmed.empty()) return;
    auto [it, inserted] = firstLink_.emplace(std::move(trimmed), link);
    if (!inserted && link < it->second) it->second = link;
}

void LinkLabels::Load(Context& ctx) {
    // Slot 0 stays unused so that link numbers index directly; a LinkCount below 0 gives one slot.
    labels_.assign(static_cast<std::size_t>(std::max(ctx.model.network.LinkCount, 0)) + 1, std::string());
    firstLink_.clear();
    const int linkCount = ctx.model.network.LinkCount;
    ReadNumberedLabels(ctx.files, ctx.files.Resolve(ReportsFolder(ctx), "LinkLabl.txt"),
                       [&](std::string_view label, std::int64_t link) {
                           // Numbers in the file outside 1..LinkCount are skipped.
                           if (link >= 1 && link <= linkCount) Set(static_cast<int>(link), label);
                       });
}

std::optional<int> LinkLabels::MatchLinkLabel(std::string_view label) const {
    // The label is trimmed the same way as a stored one. An empty trimmed label finds nothing,
    // since empty labels are never indexed.
    const auto it = firstLink_.find(TrimLabel(label));
    if (it == firstLink_.end()) return std::nullopt;
    return it->second;
}

void ReadAddTiming(Context& ctx) { ReadLinkLabelledAddFile(ctx, kTiming); }

void ReadAddCapacity(Context& ctx) { ReadLinkLabelledAddFile(ctx, kCapacity); }

}  // namespace kez
