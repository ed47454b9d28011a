// The deterministic queue model of a time-interval run: queues per link direction,
// movement and report interval, the queue delays the next pass adds to link times
// and left-turn penalties, and the labelled queue report.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kez {

struct Context;

// What the delay files say about the end of a link direction in one interval.
struct SignalRecord {
    int nodenumber = 0;   // 0: no record
    int controltype = 0;  // 1 signalized, 2 all-way stop
    std::array<double, 2> greentime{}, flowratio{}, satflowrate{}, x{};  // [Thru, Left]; all-way: x[Thru] service s
};

// The arrays of the model over the report intervals j = 0.. (interval Begin + j),
// directions 0 and 1 and links 0..LinkCount; signal records only where a file names them.
struct QueueModel {
    int begin = 0, end = 0, links = 0;
    double hours = 0;  // interval length H
    // [movement] of (j, direction, link).
    std::array<std::vector<double>, 2> demand, capacity, queue;
    std::vector<char> leftFlag;  // by link
    std::unordered_map<std::int64_t, SignalRecord> records;

    QueueModel(int begin, int end, int links, double hours);
    std::size_t At(int k, int direction, int link) const {
        return (static_cast<std::size_t>(k - begin) * 2 + static_cast<std::size_t>(direction)) *
                   (static_cast<std::size_t>(links) + 1) +
               static_cast<std::size_t>(link);
    }
    SignalRecord& Record(int k, int direction, int link) {
        return records[static_cast<std::int64_t>(At(k, direction, link))];
    }
    const SignalRecord* FindRecord(int k, int direction, int link) const {
        const auto it = records.find(static_cast<std::int64_t>(At(k, direction, link)));
        return it == records.end() ? nullptr : &it->second;
    }
};

// The signal and all-way files of the report intervals into the model (steps after
// the loaded volumes and added capacities), then the queues, "QueueLengths.txt" and
// the new QueueLengthList.
void ReadIntersectionRecords(Context& ctx, QueueModel& m);
void ComputeQueues(QueueModel& m);
void WriteQueues(Context& ctx, const QueueModel& m);
// Clock time at the end of the k-th report interval, hh:mm (hours not wrapped).
std::string IntervalClockLabel(const Context& ctx, int k);

}  // namespace kez
