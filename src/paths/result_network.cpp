// "Result.dta": the network copy with one origin's tree.
#include "paths/result_network.h"

#include <string_view>
#include <vector>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/network/network_files.h"
#include "model/network/network_text.h"
#include "model/messages/step_guard.h"
#include "model/text/text_format.h"
#include "paths/path_files.h"
#include "paths/path_search.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Copies the network file line by line and rewrites three parts: the intrazonal label of the
// header, one attribute line of each zone node (the time from the origin), and the links section,
// which keeps only the links the tree reaches some node by. Header, Nodes and Links must run in
// this order, because they read the file in sequence and Nodes fills keep_, which Links reads.
class ResultCopy {
public:
    ResultCopy(Context& ctx, const PathSearch& search, int origin, double intrazonal)
        : ctx_(ctx), net_(ctx.model.network), search_(search), origin_(origin), intrazonal_(intrazonal) {}

    void Write() {
        source_ = ctx_.files.Resolve(net_.NetworkFileName);
        if (!in_.Open(source_)) throw FileError(source_, "Cannot find " + source_);
        const std::string folder = ReportsFolder(ctx_);
        // In a time-interval run each interval gets its own file, Result<CurrentInterval>.dta.
        const std::string name =
            ctx_.run.DynamicRun ? "Result" + std::to_string(ctx_.run.CurrentInterval) + ".dta" : "Result.dta";
        out_.Open(ctx_.files.Resolve(folder, name));
        ctx_.files.Invalidate(folder);
        // keep_ is indexed by link number 1..LinksRead; element 0 is unused.
        keep_.assign(At(net_.LinksRead + 1), 0);
        Header();
        Nodes();
        Links();
        std::string line;
        while (in_.ReadLine(line)) Put(line);
        out_.Close();
    }

private:
    // The throw leaves out_ to its destructor, which cuts the result file to what was already
    // written.
    [[noreturn]] void Malformed() { throw FileError(source_, "Problem reading " + source_); }

    void Put(std::string_view line) {
        std::string& out = out_.Buffer();
        out.append(line);
        // Every line gets a CRLF ending. Commit writes only once a full block is pending.
        out += "\r\n";
        out_.Commit();
    }
    std::string Line() {
        std::string line;
        // Running out of input inside a section counts as a malformed file, not a normal end.
        if (!in_.ReadLine(line)) Malformed();
        return line;
    }
    void CopyLines(int count) {
        for (int i = 0; i < count; ++i) Put(Line());
    }

    // The header and the application section, whole lines; the zone attribute of
    // the intrazonal trips shows the travel time from the seed.
    void Header() {
        // Both labels are 30 characters (20 + 10 and 25 + 5), so the value after column 30 keeps
        // its place when the label is swapped.
        static const std::string kTrips = "INTRAZONAL TRIPS ==>" + std::string(10, ' ');
        static const std::string kSeed = "TRAVEL TIME FROM SEED ==>" + std::string(5, ' ');
        for (;;) {
            std::string line = Line();
            if (line.compare(0, 30, kTrips) == 0) line = kSeed + line.substr(30);
            Put(line);
            // The header ends only at this exact line. A file without it runs into Malformed at
            // the end of input.
            if (line == "END OF APPLICATION") return;
        }
    }

    // A record line: its flag and integers. False for the end record; `skip` for
    // an old-format line whose flag is neither TRUE nor FALSE.
    bool Record(const std::string& line, int fields, std::vector<int>& values, std::string& flag, bool& skip) {
        const NetworkRecordLine kind = ReadNetworkRecordLine(line, net_.NetworkAtLeast106, fields, values, flag);
        if (kind == NetworkRecordLine::kMalformed) Malformed();
        skip = kind == NetworkRecordLine::kSkip;
        return kind != NetworkRecordLine::kEnd;
    }

    // The next record of a section into `values` (its line written back as
    // values), passing over old-format lines that are no record; false at the
    // record that ends the section, which is copied.
    bool NextRecord(int fields, std::vector<int>& values) {
        std::string flag;
        for (;;) {
            const std::string line = Line();
            bool skip = false;
            if (!Record(line, fields, values, flag, skip)) {
                Put(line);
                return false;
            }
            if (!skip) break;
            Put(line);
        }
        flag_ = flag;
        return true;
    }

    // The record is rewritten as the flag followed by its integers, each after one space, so the
    // source's column spacing is not kept.
    void PutRecord(const std::string& flag, const std::vector<int>& values) {
        std::string text = flag;
        for (const int v : values) {
            text += ' ';
            AppendDecimal(text, v);
        }
        Put(text);
    }

    double ZoneValue(int node) const {
        // The origin's own centroid node shows the intrazonal time passed in. Other centroid nodes
        // show the tree's time to their zone, and any other node shows kInfiniteImpedance.
        if (At(origin_ - 1) < net_.ZoneNodeIndex.size() && net_.ZoneNodeIndex[At(origin_ - 1)] == node) return intrazonal_;
        const int zone = At(node) < net_.NetworkNodes.size() ? net_.NetworkNodes[At(node)].CentroidNumber : 0;
        return zone >= 1 && zone <= net_.CentroidCount ? search_.ZoneTime(zone) : kInfiniteImpedance;
    }

    void Nodes() {
        const int fields = 6 + (net_.NetworkIs108 || net_.NetworkIs109 ? 2 : 0);
        std::vector<int> v;
        while (NextRecord(fields, v)) {
            PutRecord(flag_, v);
            // Node records hold the number at v[3], the type at v[4] and the count at v[5]; count
            // + 1 lines follow the record line.
            const int number = v[3];
            const int type = v[4];
            const int count = v[5];
            if (number >= 1 && number <= net_.NodesRead) {
                // The link by which the tree reaches this node is marked, so that Links keeps it.
                const int arrival = search_.NodeArrivalLink(number);
                if (arrival >= 1 && arrival <= net_.LinksRead) keep_[At(arrival)] = 1;
            }
            // Types 2, 5 and 6 are zone nodes. Type 5 uses the external class's layout; the others
            // use the zone class's.
            const bool zone = number >= 1 && (type == 2 || type == 5 || type == 6);
            const bool extended = type == 5 ? net_.ExternalClassExtended : net_.ZoneClassExtended;
            const int n = extended ? 8 : 6;
            // The line after the first n + 1 is replaced by the zone value. Example: an unextended
            // zone (n 6) with count 10 copies 7 lines, replaces the 8th and copies 2 more, 10
            // lines in all, where a non-zone node copies count + 1, 11; count > n ensures the
            // replaced line exists.
            if (zone && count > n) {
                CopyLines(n + 1);
                Line();
                Put(FormatDefaultReal(ZoneValue(number)));
                CopyLines(count - n - 1);
            } else {
                CopyLines(count + 1);
            }
        }
    }

    void Links() {
        const int fields = 8 + (net_.NetworkAtLeast106 ? 1 : 0);
        std::vector<int> v;
        int link = 0;
        while (NextRecord(fields, v)) {
            // Link records hold the A node at v[5], the count at v[7] and, from format 106 on, the
            // shape count at v[8]; count + shapes + 1 lines follow.
            const int a = v[5];
            const int count = v[7];
            const int shapes = net_.NetworkAtLeast106 ? v[8] : 0;
            // A record without an A node takes no link number and is kept.
            bool kept = true;
            if (a >= 1) {
                // Link numbers count only records with an A node, in file order.
                ++link;
                kept = link <= net_.LinksRead && keep_[At(link)] != 0;
            }
            if (kept) {
                PutRecord(flag_, v);
                CopyLines(count + shapes + 1);
            } else {
                // The lines of a dropped link are read and discarded so that the next record line
                // is reached.
                for (int i = 0; i < count + shapes + 1; ++i) Line();
            }
        }
    }

    Context& ctx_;
    const NetworkState& net_;
    const PathSearch& search_;
    const int origin_;
    const double intrazonal_;
    std::string source_;
    std::string flag_;  // of the record in hand
    TextReader in_;
    PathOutput out_;
    std::vector<std::uint8_t> keep_;
};

}  // namespace

void WriteResultNetwork(Context& ctx, const PathSearch& search, int origin, double intrazonalTime) {
    ShowStatus(ctx, 249);  // "Creating RESULT.DTA."
    ResultCopy(ctx, search, origin, intrazonalTime).Write();
}

}  // namespace kez
