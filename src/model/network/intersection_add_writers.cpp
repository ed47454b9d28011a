// The cascade base-volume writers: an "AddBase.txt" for the next project of a
// cascade, from the labelled turning-movement reports or from the movement work
// files of class 1. Every record written is one the intersection reader takes.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/network/intersection_add.h"
#include "model/project_paths.h"
#include "model/tables/add_files_text.h"
#include "model/tables/labelled_table.h"
#include "model/text/text_format.h"
#include "model/work_file_names.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

// A label cut of its trailing blanks and control characters.
std::string CutLabel(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return std::string(text.substr(0, end));
}

[[noreturn]] void BadLine(const std::string& path) { throw FileError(path, "Problem reading " + path); }

// One "AddBase" file of the cascade folder per interval, each converted by
// `convert` from the interval's file `stem` + suffix + `extension` of `folder`.
using RecordConverter = std::function<void(TextReader& in, const std::string& path, TextOutput& out)>;
void WriteAddBasePerInterval(Context& ctx, const std::string& folder, const std::string& stem,
                             const std::string& extension, const RecordConverter& convert) {
    const std::string cascade = ProjectFolderPath(ctx, ctx.params.CascadeDirectory);
    for (int i = 1; i <= ctx.run.IntervalCount; ++i) {
        const std::string suffix = IntervalSuffix(ctx, i);
        const std::string path = ctx.files.Resolve(folder, stem + suffix + extension);
        TextReader in;
        if (!in.Open(path)) throw FileError(path, "Cannot find " + path);
        TextOutput out;
        convert(in, path, out);
        out.Line("END OF INTERSECTIONS");
        out.WriteTo(ctx.outputs, cascade + "AddBase" + suffix + ".txt");
    }
}

constexpr std::size_t kTurnMoveHeaderLines = 4;
constexpr std::size_t kSecondLabelStart = kLabelLength + 3;
constexpr std::size_t kVolumeStart = kSecondLabelStart + kLabelLength;

}  // namespace

void WriteAddBaseFromTurnMove(Context& ctx) {
    WriteAddBasePerInterval(ctx, ReportsFolder(ctx), "TurnMove", ".txt",
                            [](TextReader& in, const std::string& path, TextOutput& out) {
        std::string line;
        for (std::size_t h = 0; h < kTurnMoveHeaderLines && in.ReadLine(line); ++h) {
        }
        while (in.ReadLine(line)) {
            const std::string_view text(line);
            const std::string from = CutLabel(LabelOf(text));
            const std::string to =
                text.size() > kSecondLabelStart ? CutLabel(LabelOf(text.substr(kSecondLabelStart))) : std::string();
            // A movement without both labels cannot be named in the next project,
            // nor can a U-turn: one link named twice does not tell at which end it turns.
            if (from.empty() || to.empty() || from == to) continue;
            std::string volumeText(text.size() > kVolumeStart ? text.substr(kVolumeStart) : std::string_view());
            TextReader field = TextReader::FromString(volumeText);
            double volume = 0;
            if (field.ReadReal(volume) != TextReader::Status::Ok) BadLine(path);
            // The volume moves from the first link to the second.
            out.Line(from).Line(to).Line("END OF LINKS").Line("0.0 " + FormatFixed(volume, 10, 1)).Line("0.0 0.0");
        }
    });
}

namespace {

// One approach of a node in the movement file: the approach link, the exit links
// of fields 4, 5, 6 (field 4 replaced by field 6 when it is 0) and the left,
// right-turn and through volumes of fields 7, 8, 9.
struct MovementEntry {
    int approach = 0;
    std::array<int, 3> exits{};
    std::array<double, 3> volumes{};
};

class MovementRecordWriter {
public:
    MovementRecordWriter(const std::vector<std::string>& labels, TextOutput& out) : labels_(labels), out_(out) {}

    void Add(const MovementEntry& e) { group_.push_back(e); }

    // Write the node's record: the labelled entries, when there are at least two
    // (the reader needs two links) and at most twelve, and they carry volume.
    void Flush() {
        if (group_.empty()) return;
        const std::size_t lines = group_.size();
        for (std::size_t g = 0; g < lines; ++g) {
            const std::array<int, 3> exits = group_[g].exits;  // copied: the group grows below
            for (const int exit : exits) {
                if (exit != 0 && !HasApproach(exit)) group_.push_back(MovementEntry{exit, {}, {}});
            }
        }
        std::vector<const MovementEntry*> used;
        double total = 0;
        for (const MovementEntry& e : group_) {
            if (Label(e.approach).empty()) continue;
            used.push_back(&e);
            total += e.volumes[0] + e.volumes[1] + e.volumes[2];
        }
        if (used.size() >= 2 && used.size() <= static_cast<std::size_t>(kMostIntersectionLinks) && total > 0) {
            for (const MovementEntry* e : used) out_.Line(Label(e->approach));
            out_.Line("END OF LINKS");
            for (const MovementEntry* from : used) {
                std::string row;
                for (const MovementEntry* to : used) {
                    double value = 0;
                    if (from->exits[2] == to->approach) value = from->volumes[0];
                    if (from->exits[1] == to->approach) value = from->volumes[1];
                    if (from->exits[0] == to->approach) value = from->volumes[2];
                    row += ' ';
                    row += FormatDefaultReal(value, 16);
                }
                out_.Line(row);
            }
        }
        group_.clear();
    }

private:
    bool HasApproach(int link) const {
        for (const MovementEntry& e : group_) {
            if (e.approach == link) return true;
        }
        return false;
    }
    const std::string& Label(int link) const {
        static const std::string kNone;
        if (link < 1 || static_cast<std::size_t>(link) >= labels_.size()) return kNone;
        return labels_[static_cast<std::size_t>(link)];
    }

    const std::vector<std::string>& labels_;
    TextOutput& out_;
    std::vector<MovementEntry> group_;
};

std::vector<std::string> ReadLinkLabelsCut(Context& ctx) {
    std::vector<std::string> labels(static_cast<std::size_t>(std::max(ctx.model.network.LinkCount, 0)) + 1);
    ReadNumberedLabels(ctx.files, ctx.files.Resolve(ReportsFolder(ctx), "LinkLabl.txt"),
                       [&labels](std::string_view label, std::int64_t link) {
                           std::string cut = CutLabel(label);
                           if (link < 1 || link > INT32_MAX || cut.empty()) return;
                           if (static_cast<std::size_t>(link) >= labels.size()) {
                               labels.resize(static_cast<std::size_t>(link) + 1);
                           }
                           labels[static_cast<std::size_t>(link)] = std::move(cut);
                       });
    return labels;
}

}  // namespace

void WriteAddBaseFromMovements(Context& ctx) {
    const std::vector<std::string> labels = ReadLinkLabelsCut(ctx);
    WriteAddBasePerInterval(ctx, TempFolder(ctx), "Move1", ".tmp",
                            [&labels](TextReader& in, const std::string& path, TextOutput& out) {
        MovementRecordWriter writer(labels, out);
        std::int64_t groupNode = 0;
        bool first = true;
        for (;;) {
            // Fields 1..9 are used; the rest of the line is passed over.
            std::array<double, 9> f{};
            const TextReader::Status s = in.ReadReal(f[0]);
            if (s == TextReader::Status::End) break;
            if (s != TextReader::Status::Ok) BadLine(path);
            for (std::size_t k = 1; k < f.size(); ++k) {
                if (in.ReadReal(f[k]) != TextReader::Status::Ok) BadLine(path);
            }
            in.ReadLn();
            const auto node = TruncateToInteger(f[0]);
            if (!first && node != groupNode) writer.Flush();
            first = false;
            groupNode = node;
            MovementEntry e;
            e.approach = TruncateToInt(f[1]);
            e.exits = {TruncateToInt(f[3]), TruncateToInt(f[4]), TruncateToInt(f[5])};
            if (e.exits[0] == 0) e.exits[0] = e.exits[2];
            e.volumes = {f[6], f[7], f[8]};
            writer.Add(e);
        }
        writer.Flush();
    });
}

}  // namespace kez
