// "Result.dta": the network copy with one origin's tree.
#include "paths/search/result_network.h"

#include <string_view>
#include <vector>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/step_guard.h"
#include "model/network/network_files.h"
#include "model/network/network_line_copy.h"
#include "model/network/network_text.h"
#include "model/text/text_format.h"
#include "paths/search/path_files.h"
#include "paths/search/path_search.h"

namespace kez {

namespace {

// Turns an int index into the size_t the vectors take.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Streams the network file through copy_ and sends each accepted line to out_ with CR LF,
// committing line by line. Nodes must run before Links, because Nodes marks the links that Links
// keeps.
class ResultCopy {
public:
    ResultCopy(Context& ctx, const PathSearch& search, int origin, double intrazonal)
        : ctx_(ctx),
          net_(ctx.model.network),
          search_(search),
          origin_(origin),
          intrazonal_(intrazonal),
          copy_(net_, [this](std::string_view line) {
              std::string& out = out_.Buffer();
              out.append(line);
              out += "\r\n";
              out_.Commit();
          }) {}

    void Write() {
        copy_.Open(ctx_.files);
        const std::string folder = ReportsFolder(ctx_);
        const std::string name =
            ctx_.run.DynamicRun ? "Result" + std::to_string(ctx_.run.CurrentInterval) + ".dta" : "Result.dta";
        out_.Open(ctx_.outputs, ctx_.files.Resolve(folder, name));
        // keep_ is indexed 1..LinksRead by link number, and 0 means the link is dropped.
        keep_.assign(At(net_.LinksRead + 1), 0);
        Header();
        Nodes();
        Links();
        copy_.CopyRest();
        out_.Close();
    }

private:
    // The header and the application section, whole lines; the zone attribute of
    // the intrazonal trips shows the travel time from the seed.
    void Header() {
        // Both strings are 30 characters (20 + 10 and 25 + 5), so the label is swapped in place
        // and the rest of the line keeps its columns.
        static const std::string kTrips = "INTRAZONAL TRIPS ==>" + std::string(10, ' ');
        static const std::string kSeed = "TRAVEL TIME FROM SEED ==>" + std::string(5, ' ');
        copy_.CopyHeader([](std::string& line) {
            if (line.compare(0, 30, kTrips) == 0) line = kSeed + line.substr(30);
        });
    }

    double ZoneValue(int node) const {
        // The origin's own centroid shows the intrazonal time. Other zone nodes show the tree's
        // time to their zone, and anything else shows kInfiniteImpedance.
        if (At(origin_ - 1) < net_.ZoneNodeIndex.size() && net_.ZoneNodeIndex[At(origin_ - 1)] == node) return intrazonal_;
        const int zone = At(node) < net_.NetworkNodes.size() ? net_.NetworkNodes[At(node)].CentroidNumber : 0;
        return zone >= 1 && zone <= net_.CentroidCount ? search_.ZoneTime(zone) : kInfiniteImpedance;
    }

    void Nodes() {
        const int fields = copy_.NodeFields();
        std::vector<int> v;
        while (copy_.NextRecord(fields, v)) {
            copy_.PutRecord(v);
            // Fields 3 to 5 of a node record are its number, type and the count of lines that
            // follow it.
            const int number = v[3];
            const int type = v[4];
            const int count = v[5];
            if (number >= 1 && number <= net_.NodesRead) {
                const int arrival = search_.NodeArrivalLink(number);
                // Each reached node marks the link it was reached by, so Links keeps exactly the
                // tree's arrival links.
                if (arrival >= 1 && arrival <= net_.LinksRead) keep_[At(arrival)] = 1;
            }
            const bool zone = number >= 1 && (type == 2 || type == 5 || type == 6);
            const bool extended = type == 5 ? net_.ExternalClassExtended : net_.ZoneClassExtended;
            const int n = extended ? 8 : 6;
            // For a zone record with count 10 and 6 attributes, this copies 7 lines, replaces 1
            // with the zone value, then copies 3. That is 11 lines, the same count + 1 as the
            // plain branch.
            if (zone && count > n) {
                copy_.CopyLines(n + 1);
                copy_.SkipLines(1);
                copy_.Put(FormatDefaultReal(ZoneValue(number)));
                copy_.CopyLines(count - n - 1);
            } else {
                copy_.CopyLines(count + 1);
            }
        }
    }

    void Links() {
        const int fields = copy_.LinkFields();
        std::vector<int> v;
        int link = 0;
        while (copy_.NextRecord(fields, v)) {
            const int a = v[5];
            const int count = v[7];
            const int shapes = net_.NetworkAtLeast106 ? v[8] : 0;
            // A record without an A node takes no link number and is kept.
            bool kept = true;
            // Link numbers count from 1 over records with an A node, in file order.
            if (a >= 1) {
                ++link;
                kept = link <= net_.LinksRead && keep_[At(link)] != 0;
            }
            if (kept) {
                copy_.PutRecord(v);
                // Each record is followed by its count lines, its shape lines and one more.
                copy_.CopyLines(count + shapes + 1);
            } else {
                copy_.SkipLines(count + shapes + 1);
            }
        }
    }

    Context& ctx_;
    const NetworkState& net_;
    const PathSearch& search_;
    const int origin_;
    const double intrazonal_;
    PathOutput out_;
    NetworkLineCopy copy_;
    std::vector<std::uint8_t> keep_;
};

}  // namespace

void WriteResultNetwork(Context& ctx, const PathSearch& search, int origin, double intrazonalTime) {
    // The temporary ResultCopy closes its output at the end of Write.
    ShowStatus(ctx, 249);  // "Creating RESULT.DTA."
    ResultCopy(ctx, search, origin, intrazonalTime).Write();
}

}  // namespace kez
