// Trip-end additions, checks, balancing, equalisation and "PsAndAs.txt".
#include "demand/generation/trip_ends.h"

#include <array>
#include <cerrno>
#include <optional>
#include <string_view>

#include "demand/demand_state.h"
#include "demand/distribution/zone_table_files.h"
#include "demand/generation/purpose_names.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/network/network_detail.h"
#include "model/network/network_files.h"
#include "model/text/text_format.h"

namespace kez {
namespace {

// Longer purpose messages are cut to this many characters.
constexpr std::size_t kTripEndMessageCut = 50;

// Column keys 1..16: purpose p's productions at 2p - 1, its attractions at 2p.
constexpr std::array<const char*, 17> kAddPsAsColumns = {
    "",                 "HBW Productions", "HBW Attractions", "HBNW Productions", "HBNW Attractions",
    "HB? Productions",  "HB? Attractions", "NHB Productions", "NHB Attractions",  "HB4 Productions",
    "HB4 Attractions",  "HB5 Productions", "HB5 Attractions", "HB6 Productions",  "HB6 Attractions",
    "HB7 Productions",  "HB7 Attractions"};

// Purposes 1..8 map to array slots 0..7. The function returns a reference, so callers can both
// read and update the stored value.
double& Production(Context& ctx, int zone, int purpose) {
    return ctx.model.ZoneProductions[static_cast<std::size_t>(zone)].Productions[static_cast<std::size_t>(purpose - 1)];
}
double& Attraction(Context& ctx, int zone, int purpose) {
    return ctx.model.ZoneAttractions[static_cast<std::size_t>(zone)].Attractions[static_cast<std::size_t>(purpose - 1)];
}

// BalanceTrips leaves fixed-trip zones and held-out modelled zones unscaled, and these zones are
// kept out of its totals.
bool HeldOut(const DemandState& d, int zone) {
    const std::uint8_t kind = d.ZoneKind[static_cast<std::size_t>(zone)];
    return kind == kFixedTripZone || kind == kHeldOutModelledZone;
}

// message + purpose name + ending, cut to 50 characters.
std::string PurposeText(const Context& ctx, std::uint16_t message, int purpose, std::string_view ending) {
    // The cut applies to the whole text, ending included, so a long purpose name can lose the
    // closing "!".
    std::string text = LoadMessage(ctx, message) + PurposeName(ctx, purpose) + std::string(ending);
    if (text.size() > kTripEndMessageCut) text.resize(kTripEndMessageCut);
    return text;
}

class AddPsAsSink : public ZoneRowSink {
public:
    using ZoneRowSink::ZoneRowSink;
    // A label becomes a key 1..16 by its position in kAddPsAsColumns.
    std::optional<int> MatchColumn(std::string_view label) override { return MatchName(label, kAddPsAsColumns); }
    std::string Refusal(double value) const override { return AmountRefusal(value); }
    void Value(int zone, int column, double value) override {
        // An odd key is a production and an even key an attraction of purpose (key + 1) / 2. Key 5
        // is purpose 3's productions, and key 6 is purpose 3's attractions.
        const int purpose = (column + 1) / 2;
        double& end = column % 2 == 1 ? Production(ctx_, zone, purpose) : Attraction(ctx_, zone, purpose);
        end += value;
        // Negative additions subtract, but the result is clamped at 0: a production of 10 plus -15
        // stays at 0.
        if (end < 0) end = 0;
    }
};

}  // namespace

bool ReadAddPsAs(Context& ctx) {
    // 547 "Cannot find ADDPSAS.TXT!" .. 554 "Unknown name in Add Ps As  file!".
    return ReadZoneTableFile<AddPsAsSink>(ctx, "AddPsAs.txt", 547, {554, 548, 549, 550, 551, 552, 553});
}

bool CheckZoneTrips(Context& ctx) {
    DemandState& d = *ctx.demand;
    // Sums are added with `+=` and not reset here, so they build on whatever GenerationTotals held
    // before. Productions sit at 0..7 and attractions at 8..15.
    auto& totals = d.GenerationTotals;
    for (int z = 1; z <= ctx.model.network.ZoneCount; ++z) {
        for (int p = 1; p <= 8; ++p) {
            const double production = Production(ctx, z, p);
            const double attraction = Attraction(ctx, z, p);
            // The first negative value stops the check, leaving the totals partly summed.
            if (production < 0 || attraction < 0) {
                // 127 "Negative production for ", 128 "Negative attraction for ", 129 "!".
                d.ErrorText = PurposeText(ctx, production < 0 ? 127 : 128, p, LoadMessage(ctx, 129));
                // "Zone is": the zone's values are those of the network file.
                ShowFatalError(ctx, d.ErrorText, NetworkDetail(ctx, LoadMessage(ctx, 92)), z);
                return false;
            }
            totals[static_cast<std::size_t>(p - 1)] += production;
            totals[static_cast<std::size_t>(p + 7)] += attraction;
        }
    }
    // The production and attraction totals are checked separately, so a purpose with both at 0
    // gets two status lines.
    for (int p = 1; p <= 8; ++p) {
        // 130 "Zero trip productions for ", 131 "Zero trip attractions for ".
        for (const auto& [total, message] : {std::pair{totals[static_cast<std::size_t>(p - 1)], std::uint16_t{130}},
                                             std::pair{totals[static_cast<std::size_t>(p + 7)], std::uint16_t{131}}}) {
            if (total != 0) continue;
            ShowStatusText(ctx, PurposeText(ctx, message, p, "."));
            // A zero total is not an error: the purpose is only dropped from distribution, and the
            // check still returns true.
            d.PurposeDistributed[static_cast<std::size_t>(p)] = false;
        }
    }
    return true;
}

bool BalanceTrips(Context& ctx) {
    DemandState& d = *ctx.demand;
    const int zones = ctx.model.network.ZoneCount;
    for (int p = 1; p <= 8; ++p) {
        const char code = ctx.params.BalanceCode[static_cast<std::size_t>(p)];
        // Purposes already dropped, and codes other than 'P' and 'A', are left as they are.
        if (!d.PurposeDistributed[static_cast<std::size_t>(p)] || (code != 'P' && code != 'A')) continue;
        const bool holdProductions = code == 'P';
        // The held-out zones keep their values: the side that is scaled loses them from both totals.
        double held = 0;
        for (int z = 1; z <= zones; ++z) {
            if (HeldOut(d, z)) held += holdProductions ? Attraction(ctx, z, p) : Production(ctx, z, p);
        }
        // Example with code 'P': productions total 1000, attractions total 800, held-out
        // attractions 100. This gives 900 and 700 and a factor of 900/700. The 700 scales to 900,
        // and together with the held 100 the attractions add up to 1000.
        const double productions = d.GenerationTotals[static_cast<std::size_t>(p - 1)] - held;
        const double attractions = d.GenerationTotals[static_cast<std::size_t>(p + 7)] - held;
        // Written as a negated test, so a NaN total also counts as a failure.
        if (!(productions > 0 && attractions > 0)) {
            // 132 "Cannot balance attractions for ", 133 "Cannot balance productions for ":
            // the key that asks for the balance, and the totals of the zones not held out.
            ShowFatalError(ctx, PurposeText(ctx, holdProductions ? 132 : 133, p, "!"),
                           "BalanceCode[" + std::to_string(p) + "] = " + std::string(1, code) + ": productions " +
                               FormatReal(productions) + ", attractions " + FormatReal(attractions) +
                               " (the zones not held out; both must be above 0)",
                           0);
            return false;
        }
        const double factor = holdProductions ? productions / attractions : attractions / productions;
        // Only internal zones 1..InternalZoneCount are scaled, while `held` was summed over every
        // zone.
        for (int z = 1; z <= ctx.model.InternalZoneCount; ++z) {
            if (HeldOut(d, z)) continue;
            (holdProductions ? Attraction(ctx, z, p) : Production(ctx, z, p)) *= factor;
        }
    }
    return true;
}

void EqualizeProductions(Context& ctx) {
    // Purposes 1..3 are never equalised, whatever EqualizeArray holds for them.
    for (int p = 4; p <= 8; ++p) {
        if (ctx.params.EqualizeArray[static_cast<std::size_t>(p)] != 'Y') continue;
        for (int z = 1; z <= ctx.model.network.ZoneCount; ++z) Production(ctx, z, p) = Attraction(ctx, z, p);
    }
}

std::string PsAndAsLine(const Context& ctx, int zone) {
    std::string line;
    const auto z = static_cast<std::size_t>(zone);
    // The loops run over the whole arrays, so the field count follows the arrays' size: 8
    // productions, then 8 attractions.
    for (const double v : ctx.model.ZoneProductions[z].Productions) line += FormatFixed(v, 10, 1);
    for (const double v : ctx.model.ZoneAttractions[z].Attractions) line += FormatFixed(v, 10, 1);
    return line;
}

bool WritePsAndAs(Context& ctx) {
    const std::string folder = ReportsFolder(ctx);
    const std::string path = ctx.files.Resolve(folder, "PsAndAs.txt");
    WorkFile file;
    // If Create fails, no lines are written and `ok` stays false.
    bool ok = file.Create(ctx.outputs, path);
    if (ok) {
        for (int z = 1; z <= ctx.model.network.ZoneCount; ++z) file.WriteLine(PsAndAsLine(ctx, z));
        ok = file.Close();
    }
    // errno is captured right after Create or Close, before the error message is built.
    const int error = errno;
    if (!ok) ShowFatalError(ctx, "Cannot write file!", NotWritten(path, error), 0);
    return ok;
}

}  // namespace kez
