// The path worker: claims origin zones one at a time, builds their trees (one
// from the centroid, or one from each loading node of the zone) and writes the
// worker's files: origins, tree records, slices, smears, zone-to-zone times,
// clock times, distances, disutilities and node-spread times.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/tables/skim_tables.h"
#include "paths/search/path_files.h"
#include "paths/search/path_network.h"
#include "paths/search/path_search.h"

namespace kez {

struct Context;
class DistanceTableRows;

// What a worker slot keeps from one class's trees to the next, over the path
// buildings of a pass (one an interval): the search's arrays and the files'
// buffers keep their storage, so that a class starts without allocating and
// touching them afresh. Between uses its files are closed; the slots go when the
// pass's last path building ends.
struct PathWorkerKept {
    std::optional<PathSearch> search;
    std::array<PathOutput, 11> files;
};

// What the workers of one class share. Each worker writes only its own entries.
struct PathClassJob {
    PathClassJob(Context& c, const PathNetwork& n) : ctx(c), network(n) {}

    Context& ctx;
    const PathNetwork& network;
    int vehicleClass = 1;
    bool centroidMode = true;
    // The node at the other end of the seed node's first link: the centroid of the
    // origin whose tree "Result.dta" shows (0: none).
    int seedNeighbour = 0;
    // [origin]: the path error of the origin's last reliability tree.
    std::vector<double> originErrors;
    // [worker]: SpreadOut, SpreadIn, UnreachableOut, UnreachableIn counts by node.
    std::vector<std::array<std::vector<int>, 4>> spreadCounts;
    // [worker]: labels settled and links relaxed.
    std::vector<std::int64_t> settled, relaxations;

    // What the workers keep of their lines besides writing them, each worker only
    // the rows of its own origins: the text of every origin's "Distance" row
    // ([origin]; empty when not kept), and, when not null, the "HTimes" minutes
    // and the values of the "Distance" fields by origin (timesFit and
    // distancesParsed turn false when a value does not fit the table or a field
    // does not read back as a number).
    std::vector<std::string> distanceRows;
    // When not null, every origin's "Distance" line also goes to its place in the class's table.
    DistanceTableRows* distanceTable = nullptr;
    ZoneTable<std::int16_t>* times = nullptr;
    ZoneTable<float>* distances = nullptr;
    std::atomic<bool> timesFit{true};
    std::atomic<bool> distancesParsed{true};

    // [worker]: the kept slots (empty: the worker makes its own).
    std::vector<std::unique_ptr<PathWorkerKept>>* kept = nullptr;

    // The first failure of any worker (a file that could not be written).
    std::mutex failureLock;
    bool failed = false;
    std::string failureText;
    std::string failureFile;
};

// Worker k (0 = the calling thread) of the class: its files, its origins.
// Never throws: a failure is kept in the job and stops the run.
void PathWorker(PathClassJob& job, int worker);

}  // namespace kez
