// The user's tables of values by zone label ("AddParam.txt", "AddPsAs.txt"):
// labelled tables of the project folder whose row labels are the zone labels of
// "NodeLabl.txt" and whose column labels are names of the reader's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/tables/labelled_table.h"
#include "model/tables/user_tables.h"
#include "platform/text_reader.h"

namespace kez {

// A sink whose rows are zones 1..ZoneCount.
class ZoneRowSink : public LabelledTableSink {
public:
    ZoneRowSink(Context& ctx, const UserTableZones& zones) : ctx_(ctx), zones_(zones) {}
    std::optional<int> MatchRow(std::string_view label) override {
        return MatchZoneLabel(zones_, label, ctx_.model.network.ZoneCount);
    }

protected:
    // The index 1..N of the name the label gives (trailing blanks removed,
    // without regard to case) among names[1..N].
    template <class Names>
    static std::optional<int> MatchName(std::string_view label, const Names& names) {
        const std::string name = TrimLabel(label);
        for (std::size_t k = 1; k < std::size(names); ++k) {
            if (EqualsNoCase(name, names[k])) return static_cast<int>(k);
        }
        return std::nullopt;
    }

    Context& ctx_;
    const UserTableZones& zones_;
};

// Read the project folder's file `name` with a Sink(ctx, zones); `cannotFind` is
// the message when it cannot be opened. False after a fatal error.
template <class Sink>
bool ReadZoneTableFile(Context& ctx, const char* name, std::uint16_t cannotFind, const LabelledTableMessages& messages) {
    TextReader in;
    const std::string path = ctx.files.Resolve(NormaliseFolder(ctx.run.ProjectFolder), name);
    if (!in.Open(path)) {
        // The message names the file as the program always has; the detail names it as looked for.
        ShowFatalError(ctx, LoadMessage(ctx, cannotFind), FileDetail(path, 0, ctx.files.Exists(path) ? "cannot be read" : "not found"), 0);
        return false;
    }
    UserTableZones zones;
    zones.Load(ctx, ctx.model.network.ZoneCount);
    LabelledTableGrammar grammar;
    grammar.messages = messages;
    Sink sink(ctx, zones);
    return ReadLabelledTables(ctx, in, grammar, sink);
}

}  // namespace kez
