#include "model/network/intersection_add.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_detail.h"
#include "model/project_paths.h"
#include "model/tables/add_files_text.h"
#include "model/tables/labelled_table.h"
#include "model/tables/table_rows.h"
#include "model/text/number_reader.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

// The messages of one intersection file, in the order of the base file's numbers.
struct IntersectionMessages {
    std::uint16_t noApproaches, cannotOpen, endAmongLabels, blankLine, endingLine, unknownLabel, tooFewLinks,
        inconsistent, endAmongNumbers, illegalValue, tooLarge, negative;
};

constexpr IntersectionMessages kBaseMessages{38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 49, 50};
constexpr IntersectionMessages kPenaltyMessages{649, 650, 651, 652, 653, 654, 655, 656, 651, 657, 658, 659};
constexpr std::uint16_t kLineInTable = 48;
constexpr std::size_t kErrorCut = 50;
constexpr double kLargestValue = 1000000.0;

// A link met in the turns file: the first node it was met at, the other node
// (0 while none) and its label, padded to 30 characters.
struct ApproachLink {
    bool present = false;
    int firstNode = 0;
    int otherNode = 0;
};

std::string PadLabel(std::string_view label) {
    std::string padded(LabelOf(label));
    padded.resize(kLabelLength, ' ');
    return padded;
}

class IntersectionFileReader {
public:
    IntersectionFileReader(Context& ctx, const IntersectionMessages& m) : ctx_(ctx), m_(m) {}

    // The approach table from "Turns.TMP"; false when it names no link.
    bool ReadTurns(const std::string& path) {
        TextReader in;
        if (!in.Open(path)) throw FileError(path, "Cannot find " + path);
        links_.assign(static_cast<std::size_t>(std::max(ctx_.model.network.LinkCount, 0)) + 1, ApproachLink{});
        bool any = false;
        for (;;) {
            std::int64_t node = 0, approach = 0, exit = 0;
            const TextReader::Status s = in.ReadInteger(node);
            if (s == TextReader::Status::End) break;
            if (s != TextReader::Status::Ok || in.ReadInteger(approach) != TextReader::Status::Ok ||
                in.ReadInteger(exit) != TextReader::Status::Ok) {
                throw FileError(path, "Problem reading " + path);
            }
            for (const std::int64_t link : {approach, exit}) {
                if (link < 1 || link > INT32_MAX) continue;
                any = true;
                if (static_cast<std::size_t>(link) >= links_.size()) links_.resize(static_cast<std::size_t>(link) + 1);
                ApproachLink& a = links_[static_cast<std::size_t>(link)];
                if (!a.present) {
                    a = ApproachLink{true, static_cast<int>(node), 0};
                } else if (node != a.firstNode) {
                    a.otherNode = static_cast<int>(node);
                }
            }
            in.ReadLn();
        }
        return any;
    }

    // The labels of the links met, from "LinkLabl.TXT" of the reports folder.
    void ReadLabels(const std::string& path) {
        ReadNumberedLabels(ctx_.files, path, [this](std::string_view label, std::int64_t link) {
            if (link < 1 || static_cast<std::size_t>(link) >= links_.size()) return;
            if (!links_[static_cast<std::size_t>(link)].present) return;
            // The lowest link with a label answers to it.
            byLabel_.emplace(PadLabel(label), static_cast<int>(link));
        });
    }

    // Records until the end of the input or "END OF INTERSECTIONS"; false after an error.
    bool ConvertRecords(TextReader& in, TextOutput& out) {
        in_ = &in;
        for (;;) {
            std::vector<int> record;
            std::string firstLabel;
            for (;;) {
                std::string line;
                line_ = in.LineNumber();
                if (!in.ReadLine(line)) {
                    if (record.empty()) return true;  // the plain end after a complete record
                    return Fail(m_.endAmongLabels);
                }
                if (line.empty()) return Fail(m_.blankLine);
                if (line.starts_with("END OF INTERSECTIONS")) {
                    if (record.empty()) return true;
                    return Fail(m_.endingLine);
                }
                if (line.starts_with("END OF LINKS")) break;
                const std::string label = PadLabel(line);
                const auto it = byLabel_.find(label);
                if (it == byLabel_.end()) return Fail(m_.unknownLabel, TrimLabel(label));
                // An intersection holds at most twelve approaches.
                if (static_cast<int>(record.size()) == kMostIntersectionLinks) return Fail(m_.inconsistent, TrimLabel(label));
                if (record.empty()) firstLabel = TrimLabel(label);
                record.push_back(it->second);
            }
            if (record.size() < 2) return Fail(m_.tooFewLinks);
            const int node = IntersectionNode(record);
            if (node == 0) return Fail(m_.inconsistent, firstLabel);

            out.Line(std::to_string(node)).Line(std::to_string(record.size()));
            for (const int link : record) out.Line(std::to_string(link));
            const int n = static_cast<int>(record.size());
            // One line of numbers for each link, in order: a line that holds no
            // value is a row of empty cells. The next record's first label, or the
            // line that ends the file's records, follows them; a line of numbers
            // alone there, after a row of empty cells, is named with that row.
            TableRows rows(in, findings_, true);
            rows.Count(n, [](std::string_view text) { return text.starts_with("END OF") || !HoldsNumbersAlone(text, true); });
            for (int i = 1; i <= n; ++i) {
                std::string row;
                std::vector<double> values;
                std::string why;
                // The detail names the field and why ("field 2: "1e999" is out of range").
                if (!ReadTableRow(rows, findings_, n, values, line_, why)) {
                    return why.empty() ? Fail(m_.endAmongNumbers) : Fail(m_.illegalValue, why, 0, true);
                }
                for (const double value : values) {
                    if (value >= kLargestValue) return Fail(m_.tooLarge, LoadMessage(ctx_, kLineInTable), i);
                    if (value < 0) return Fail(m_.negative, LoadMessage(ctx_, kLineInTable), i);
                    row += ' ';
                    row += FormatFixed(value, 8, 1);
                }
                out.Line(row);
            }
        }
    }

private:
    // The node all links of the record meet at: for base position i, the nodes of
    // link i that are nodes of every later link too. Exactly one such node names
    // the intersection; none at any position, or two (links joining the same two
    // nodes), leaves the record without a node (0).
    int IntersectionNode(const std::vector<int>& record) const {
        const int n = static_cast<int>(record.size());
        for (int i = 0; i < n - 1; ++i) {
            const ApproachLink& base = links_[static_cast<std::size_t>(record[i])];
            int candidates[2] = {base.firstNode, base.otherNode};
            for (int j = i + 1; j < n; ++j) {
                const ApproachLink& later = links_[static_cast<std::size_t>(record[j])];
                for (int& c : candidates) {
                    if (c != later.firstNode && c != later.otherNode) c = 0;
                }
            }
            if (candidates[0] != 0 && candidates[1] != 0) return 0;
            if (candidates[0] != 0 || candidates[1] != 0) return candidates[0] + candidates[1];
        }
        return 0;
    }

    // The detail names the file and the line read last ("AddPenalty.txt line 7: zzz"),
    // then the message's own detail, cut to 50 characters; a detail that begins
    // with the place of a field ("field 2: ...") follows the line without a colon.
    bool Fail(std::uint16_t message, std::string_view detail = {}, int number = 0, bool field = false) {
        const std::string text = LoadMessage(ctx_, message);
        std::string located(detail.substr(0, std::min(detail.size(), kErrorCut)));
        if (in_ != nullptr) {
            located = ShortFileName(*in_) + " line " + std::to_string(line_) +
                      (located.empty() ? "" : field ? " " : ": ") + located;
        }
        ShowFatalError(ctx_, std::string_view(text).substr(0, std::min(text.size(), kErrorCut)), located, number);
        return false;
    }

public:
    // The History lines of fields read without a number or with characters passed over.
    void NoteFieldFindings(const TextReader& in) const { findings_.Report(ctx_, in); }

private:
    Context& ctx_;
    FieldFindings findings_;
    const IntersectionMessages& m_;
    const TextReader* in_ = nullptr;  // the file being converted, for the detail of a failure
    std::int64_t line_ = 0;           // the line read last
    std::vector<ApproachLink> links_;            // by link number
    std::unordered_map<std::string, int> byLabel_;  // padded label -> lowest link met with it
};

}  // namespace

void ProcessIntersectionAddFile(Context& ctx, int interval, bool isBase) {
    if (ctx.Stopped()) return;
    const IntersectionMessages& m = isBase ? kBaseMessages : kPenaltyMessages;
    const std::string stem = isBase ? "AddBase" : "AddPenalty";
    const std::string temp = TempFolder(ctx);
    ShowStatus(ctx, 31);

    IntersectionFileReader reader(ctx, m);
    const std::string turns = ctx.files.Resolve(temp, "Turns.TMP");
    if (!reader.ReadTurns(turns)) {
        // "No approaches to match with ...": the network has no intersection approach
        // (the run's list of them is empty), and the switch asks for the file.
        ShowFatalError(ctx, LoadMessage(ctx, m.noApproaches).substr(0, kErrorCut),
                       NetworkDetail(ctx, "no intersection approach (the run's list " + turns + " is empty); " + stem +
                                              " = Y asks for " + stem + ".txt"),
                       0);
        return;
    }
    reader.ReadLabels(ctx.files.Resolve(ReportsFolder(ctx), "LinkLabl.TXT"));

    const bool dynamic = ctx.run.DynamicRun;
    const std::string suffix = dynamic ? std::to_string(interval) : std::string();
    const std::string input = ctx.files.Resolve(NormaliseFolder(ctx.run.ProjectFolder), stem + suffix + ".txt");
    // With time intervals an interval without its file is skipped.
    if (dynamic && !ctx.files.Exists(input)) return;
    TextReader in;
    if (!in.Open(input)) {
        ShowFatalError(ctx, LoadMessage(ctx, m.cannotOpen).substr(0, kErrorCut), FileDetail(input, 0, ctx.files.Exists(input) ? "cannot be read" : "not found"), 0);
        return;
    }
    TextOutput out;
    reader.ConvertRecords(in, out);
    reader.NoteFieldFindings(in);
    // The records converted before an error stay in the work file, as each was written.
    out.WriteTo(ctx.outputs, temp + stem + suffix + ".tmp");
}

}  // namespace kez
