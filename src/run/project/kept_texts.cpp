/*
 * Finds the texts that earlier runs kept beside output links, and reports them. KeptTextsFound
 * walks each distinct folder the run writes in and matches names of the form "." + NAME + ".kept",
 * where NAME is one of the run's outputs there. For each match it builds a line saying where the
 * link at NAME leads now. NameKeptTexts adds each line to the History and keeps it in the run
 * state.
 */
#include "run/project/kept_texts.h"

#include <sys/stat.h>

#include <set>
#include <string_view>

#include "model/context.h"
#include "model/messages/history.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "run/project/output_name_checks.h"
#include "run/project/run_file_names.h"

namespace kez {
namespace {

constexpr std::string_view kKeptStart = ".";
constexpr std::string_view kKeptEnd = ".kept";

// The name a kept text stands beside ("MOE.txt" of ".MOE.txt.kept"); "" for any
// other name.
std::string_view KeptBeside(std::string_view name) {
    // The inner name must be non-empty: ".kept" and "..kept" are too short and give "".
    if (name.size() <= kKeptStart.size() + kKeptEnd.size() || !name.starts_with(kKeptStart) || !name.ends_with(kKeptEnd)) {
        return {};
    }
    // For ".MOE.txt.kept" (13 chars) this takes 13 - 1 - 5 = 7 chars from position 1: "MOE.txt".
    return name.substr(kKeptStart.size(), name.size() - kKeptStart.size() - kKeptEnd.size());
}

}  // namespace

std::vector<std::string> KeptTextsFound(Context& ctx) {
    std::vector<std::string> lines;
    std::set<std::string> folders;
    for (const RunFolder folder : kRunFolders) {
        if (!RunWritesIn(ctx, folder)) continue;
        const std::string at = RunFolderPath(ctx, folder);
        if (!folders.insert(at).second) continue;  // folders that coincide are looked at once
        for (const std::string& name : NamesListedIn(at)) {
            const std::string_view beside = KeptBeside(name);
            if (beside.empty() || !IsRunOutput(ctx, folder, beside)) continue;
            struct stat st {};
            // lstat does not follow links, so a link or non-file at the kept name is passed over.
            if (::lstat((at + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            // Where the link at the name leads now, as the door sees it.
            const OutputName link = ctx.outputs.Look(at + std::string(beside), false, true);
            // When no link stands at the name any more, the line speaks of the link in the past.
            const std::string leads = link.link ? "leads to (" + link.file + ")" : std::string("led to");
            lines.push_back(at + name + " holds the text a run wrote at " + at + std::string(beside) +
                            " and could not give to the file its link " + leads +
                            "; no run deletes it: take what you need of it, then delete it");
        }
    }
    return lines;
}

void NameKeptTexts(Context& ctx) {
    for (std::string& line : KeptTextsFound(ctx)) {
        AddHistoryLine(ctx, line + ".");
        ctx.run.KeptTexts.push_back(std::move(line));
    }
}

}  // namespace kez
