/*
 * Records a stop asked from outside the run and ties it to the History and the first-fatal record.
 * StopRunFor keeps only the first reason, raises the stop, then puts that reason into an open
 * first-fatal record that holds nothing yet. BeginHistoryUnlessStopped notes whether the stop came
 * before the History, and EndHistoryForOutsideStop names the reason and writes "Terminated" unless
 * Outside.Ended is already set.
 */
#include "model/messages/outside_stop.h"

#include <mutex>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/run_end_lines.h"

namespace kez {

void StopRunFor(Context& ctx, const std::string& line) {
    OutsideStop& outside = ctx.run.Outside;
    {
        const std::lock_guard<std::mutex> guard(outside.Lock);
        if (!outside.Asked.load()) {
            outside.Reason = line;
            // The release store pairs with the acquire load in OutsideStopAsked, so a thread that
            // sees Asked also sees Reason.
            outside.Asked.store(true, std::memory_order_release);
        }
    }
    ctx.StopRun();
    FatalRecord& record = ctx.run.FirstFatal;
    // The outside lock was released first, so the two locks are never held together.
    const std::lock_guard<std::mutex> guard(record.Lock);
    if (!record.Open || record.Kept) return;
    record.Kept = true;
    record.Line = line;
}

bool OutsideStopAsked(const Context& ctx) { return ctx.run.Outside.Asked.load(std::memory_order_acquire); }

std::string OutsideStopReason(Context& ctx) {
    OutsideStop& outside = ctx.run.Outside;
    const std::lock_guard<std::mutex> guard(outside.Lock);
    return outside.Reason;
}

bool BeginHistoryUnlessStopped(Context& ctx) {
    OutsideStop& outside = ctx.run.Outside;
    const std::lock_guard<std::mutex> guard(outside.Lock);
    outside.BeforeHistory = outside.Asked.load();
    return !outside.BeforeHistory;
}

void EndHistoryForOutsideStop(Context& ctx) {
    if (!OutsideStopAsked(ctx) || ctx.run.Outside.Ended) return;
    AddHistoryLine(ctx, OutsideStopReason(ctx), HistoryLineKind::EndReason);
    WriteTerminatedLine(ctx);
}

}  // namespace kez
