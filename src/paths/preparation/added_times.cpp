/*
 * Reads the added link time tables and writes the up-node file. ParseTimeColumn turns a column
 * label into a class and direction. LinkTimeSink receives what ReadLabelledTables finds: it
 * matches row labels to links through LinkLabels, keeps one TimeColumn per accepted column label,
 * and adds each value into the slot's array for that class and direction. ReadLinkTimeTable
 * chooses the file, opens it and sets the grammar and sink. WriteUpNodes scans the nodes and
 * writes one line for each node of type 4 with exactly two non-connector links.
 */
#include "paths/preparation/added_times.h"

#include <optional>
#include <string>
#include <vector>

#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/network/network_files.h"
#include "model/tables/add_files.h"
#include "model/tables/add_files_text.h"
#include "model/tables/labelled_table.h"
#include "model/text/text_format.h"

namespace kez {

namespace {

// Most columns of one table: ten classes, two directions.
constexpr std::size_t kMostTimeColumns = 20;

// The class and direction of a column label: "A==>B" or "B==>A" in characters 1-5,
// the class letter anywhere in characters 6-9 (the lowest class in use of that
// letter; class 1 without one).
struct TimeColumn {
    // Stays 1 when no class letter of classes 2-10 is found in characters 6-9.
    int vehicleClass = 1;
    int direction = 0;
};

// Characters 6-9 of a column label, where its class letter stands.
std::string_view ClassMarksOfColumn(std::string_view label) { return label.substr(std::min<std::size_t>(label.size(), 5), 4); }

// Returns nothing unless the label starts with one of the two arrows. Classes are tried from 2 to
// 10, so the lowest matching class wins. For example, "B==>A  T" with ClassList[3] == 'T' gives
// direction 1, class 3. Entries of ClassList outside 'A'-'Z' never match.
std::optional<TimeColumn> ParseTimeColumn(std::string_view label, const std::array<char, 11>& classList) {
    TimeColumn column;
    if (label.starts_with("A==>B")) {
        column.direction = 0;
    } else if (label.starts_with("B==>A")) {
        column.direction = 1;
    } else {
        return std::nullopt;
    }
    const std::string_view marks = ClassMarksOfColumn(label);
    for (int c = 2; c <= 10; ++c) {
        const char letter = classList[static_cast<std::size_t>(c)];
        if (letter >= 'A' && letter <= 'Z' && marks.find(letter) != std::string_view::npos) {
            column.vehicleClass = c;
            break;
        }
    }
    return column;
}

class LinkTimeSink : public LabelledTableSink {
public:
    LinkTimeSink(Context& ctx, const TextReader& in, const LinkLabels& links, LinkTimeSlotTable& table, int slot)
        : ctx_(ctx), in_(in), links_(links), table_(table), slot_(slot) {}

    std::optional<int> MatchRow(std::string_view label) override { return links_.MatchLinkLabel(label); }
    // Each accepted label is appended to columns_, and its position there is the key that Value
    // later receives.
    std::optional<int> MatchColumn(std::string_view label) override {
        const auto column = ParseTimeColumn(label, ctx_.params.ClassList);
        if (!column) return std::nullopt;
        NoteUnknownClassMarks(label, column->vehicleClass);
        columns_.push_back(*column);
        return static_cast<int>(columns_.size() - 1);
    }
    // The slot's array grows to LinkCount + 1 entries, so a link number indexes it directly.
    // Values are added, not set, so repeated values for one link and column add up.
    void Value(int link, int key, double value) override {
        const TimeColumn& c = columns_[static_cast<std::size_t>(key)];
        std::vector<double>& times = table_[static_cast<std::size_t>(c.vehicleClass)][static_cast<std::size_t>(c.direction)]
                                           [static_cast<std::size_t>(slot_)];
        // The max with 0 keeps the size at least 1 if LinkCount is negative.
        const auto size = static_cast<std::size_t>(std::max(ctx_.model.network.LinkCount, 0)) + 1;
        if (times.size() < size) times.resize(size, 0.0);
        times[static_cast<std::size_t>(link)] += value;
        ctx_.run.ClassOwnTimes[static_cast<std::size_t>(c.vehicleClass)] = true;
    }

private:
    // Characters 6-9 that name no class in use mark nothing: the column's times go
    // to the class its other marks name, else to class 1. The History and the
    // error output name them once a run, with the class the times went to.
    void NoteUnknownClassMarks(std::string_view label, int vehicleClass) {
        const std::array<char, 11>& classes = ctx_.params.ClassList;
        const std::string unknown = UnknownClassCharacters(ClassMarksOfColumn(label), classes);
        if (unknown.empty()) return;
        // Trailing spaces are cut for display. For an all-space label, npos + 1 wraps to 0 and
        // nothing is shown.
        const std::string_view shown = label.substr(0, label.find_last_not_of(' ') + 1);
        AddReadOtherwiseFinding(ctx_, ShortFileName(in_) + " line " + std::to_string(labelLine) + ": " +
                                          NoClassInUseWords(unknown, " in the column label \"" + ShownText(shown) + "\"",
                                                            classes) +
                                          "; the column was read as class " + ClassTaken(vehicleClass, classes));
    }

    Context& ctx_;
    const TextReader& in_;
    const LinkLabels& links_;
    LinkTimeSlotTable& table_;
    int slot_;
    std::vector<TimeColumn> columns_;
};

}  // namespace

void ReadLinkTimeTable(Context& ctx, int slot, bool extra) {
    if (ctx.Stopped()) return;
    const RunState& run = ctx.run;
    const std::string stem = extra ? "AddETime" : "AddCTime";
    const std::string folder = NormaliseFolder(run.ProjectFolder);
    std::string path;
    // Only the per-interval file is checked for existence first. A missing file without an
    // interval number reaches Open and gives the fatal error.
    if (slot < 0) {
        path = ctx.files.Resolve(folder, stem + ".txt");
    } else {
        // For example, CurrentInterval 3 and slot 2 read "AddCTime5.txt". If IntervalCount is 4,
        // nothing is read.
        const int interval = run.CurrentInterval + slot;
        if (interval > run.IntervalCount) return;
        path = ctx.files.Resolve(folder, stem + std::to_string(interval) + ".txt");
        if (!ctx.files.Exists(path)) return;
    }
    TextReader in;
    if (!in.Open(path)) {
        // "Cannot find AddETime.txt!" (for either table): the file looked for, and its switch.
        const std::string text = LoadMessage(ctx, 630);
        // The message text is cut to its first 70 characters.
        ShowFatalError(ctx, std::string_view(text).substr(0, std::min<std::size_t>(text.size(), 70)),
                       SwitchFileDetail(path, extra ? "AddETimes" : "AddCTimes"), 0);
        return;
    }
    LinkLabels links;
    links.Load(ctx);

    LabelledTableGrammar grammar;
    grammar.messages = {629, 631, 632, 633, 634, 635, 636};
    grammar.cut = 70;
    grammar.maxColumns = kMostTimeColumns;
    // Slot -1 is written into slot 0.
    LinkTimeSink sink(ctx, in, links, extra ? ctx.model.LinkExtraTimes : ctx.model.LinkClockTimes, std::max(slot, 0));
    ReadLabelledTables(ctx, in, grammar, sink);
}

void WriteUpNodes(Context& ctx) {
    if (ctx.Stopped()) return;
    const NetworkState& net = ctx.model.network;
    const PassState& pass = ctx.run.pass;
    std::string out;
    for (int n = 1; n <= net.NodesRead; ++n) {
        const NodeRecord& node = net.NetworkNodes[static_cast<std::size_t>(n)];
        if (node.NodeType != 4) continue;
        std::vector<int> streets;  // adjacency positions of the non-connector links
        for (int q = node.Ll; q <= node.Ll + node.Nl; ++q) {
            if (net.NetworkLinks[static_cast<std::size_t>(pass.AdjacentLinks[q])].LinkType != 3) streets.push_back(q);
        }
        if (streets.size() != 2) continue;
        const LinkRecord& first = net.NetworkLinks[static_cast<std::size_t>(pass.AdjacentLinks[streets[0]])];
        const LinkRecord& second = net.NetworkLinks[static_cast<std::size_t>(pass.AdjacentLinks[streets[1]])];
        // 0 for a link of type 1 whose A node is this node, else 1.
        auto open = [&](const LinkRecord& l) { return l.LinkType == 1 && l.ANode == n ? 0 : 1; };
        // Each line holds the node, its two neighbours, the two lengths, the two open flags and
        // the two link numbers, in the order the links were found.
        AppendInt(out, n);
        for (const int q : streets) {
            out += ' ';
            AppendInt(out, pass.AdjacentNodes[q]);
        }
        for (const LinkRecord* l : {&first, &second}) {
            out += ' ';
            AppendReal(out, l->LLength);
        }
        for (const LinkRecord* l : {&first, &second}) {
            out += ' ';
            AppendInt(out, open(*l));
        }
        for (const int q : streets) {
            out += ' ';
            AppendInt(out, pass.AdjacentLinks[q]);
        }
        out += "\r\n";
    }
    // The file is written even when no node qualifies, so the steps that read it always find it.
    TextOutput().Text(out).WriteTo(ctx.outputs, TempFolder(ctx) + "UpNodes.tmp");
}

}  // namespace kez
