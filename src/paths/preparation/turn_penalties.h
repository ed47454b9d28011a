// Turn penalties by in-link: the intersection records of "AddPenalty.tmp" and the
// "LeftPenalty" files (temporary folder) loaded into ModelState::LinkPenalties, one
// small array per link that a turn arrives on, so that a tree expanding a link
// scans only that link's turns.
//
// The entries of a link are kept sorted by OutLink and then PInterval; a turn (and,
// with time intervals, its interval) has one entry, carrying the sum of its
// penalties over the files. LinkPenaltyCounts (NetworkPrepState) holds the number
// of entries, which is also the size of the link's array.
#pragma once

#include <algorithm>
#include <cstddef>

#include "model/context.h"
#include "paths/preparation/network_prep_state.h"
#include "platform/text_reader.h"

namespace kez {

// Most links of one penalty record.
inline constexpr int kMostPenaltyRecordLinks = 250;

// Fills LinkPenalties and LinkPenaltyCounts from the penalty files: with AddPenalty
// 'Y' "AddPenalty.tmp" (time intervals: "AddPenalty<n>.tmp" of every interval that
// has one), and with LeftTurnPenalties 'Y' after the first pass "LeftPenalty1.tmp"
// (time intervals: "LeftPenalty<n>.tmp"). LinkPenalties is sized to LinkCount + 1
// here. A missing "AddPenalty.tmp" of a single-period run, or a malformed record,
// is a fatal error naming the file.
void LoadTurnPenalties(Context& ctx);
// Counting pass over one file: each positive value adds 1 to LinkPenaltyCounts of
// its in-link (an upper bound of the entries).
void CountTurnPenaltyFile(Context& ctx, TextReader& file);
// Filling pass over one file of interval `interval`: a new turn gets an entry, a
// turn already held (same out-link and interval) gets the value added.
void StoreTurnPenaltyFile(Context& ctx, TextReader& file, int interval);

// What a turn costs: Penalty (minutes, weighted by the tree's class) and
// TrueLeftPenalty (minutes added unweighted to the clock time).
struct TurnPenaltyValue {
    double Penalty = 0;
    double TrueLeftPenalty = 0;
};

// Position (from 0) in LinkPenalties[inLink] of the entry for the turn onto outLink
// and, when byInterval, of interval `interval`; -1 when there is none.
inline int FindTurnPenaltyIn(const LinkPenaltyArray& entries, int count, int outLink, int interval, bool byInterval) {
    const auto* first = entries.data();
    const auto* last = first + count;
    const auto* e = std::lower_bound(first, last, outLink, [&](const LinkPenaltyRecord& r, int out) {
        return r.OutLink < out;
    });
    if (byInterval) {
        e = std::lower_bound(e, last, interval, [&](const LinkPenaltyRecord& r, int i) {
            return r.OutLink == outLink && r.PInterval < i;
        });
        if (e == last || e->OutLink != outLink || e->PInterval != interval) return -1;
    } else if (e == last || e->OutLink != outLink) {
        return -1;
    }
    return static_cast<int>(e - first);
}

// The same for the loaded penalties of the context; the interval counts only in a
// time-interval run.
inline int FindTurnPenalty(const Context& ctx, int inLink, int outLink, int interval) {
    const auto& counts = ctx.prep->LinkPenaltyCounts;
    const auto& arrays = ctx.model.LinkPenalties;
    const auto in = static_cast<std::size_t>(inLink);
    if (inLink < 0 || in >= counts.size() || in >= arrays.size() || counts[in] <= 0) return -1;
    return FindTurnPenaltyIn(arrays[in], counts[in], outLink, interval, ctx.run.DynamicRun);
}

// The penalty of the turn from inLink onto outLink, with time intervals that of
// interval CurrentInterval + intervalOffset; (0, 0) when none is loaded.
inline TurnPenaltyValue LookUpTurnPenalty(const Context& ctx, int inLink, int outLink, int intervalOffset) {
    const int e = FindTurnPenalty(ctx, inLink, outLink, ctx.run.CurrentInterval + intervalOffset);
    if (e < 0) return {};
    const LinkPenaltyRecord& r = ctx.model.LinkPenalties[static_cast<std::size_t>(inLink)][static_cast<std::size_t>(e)];
    return {r.Penalty, r.TrueLeftPenalty};
}

}  // namespace kez
