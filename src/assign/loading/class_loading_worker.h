// What the driver, the readers and the workers of one class loading
// (AssignClass) share: the job of the call, each worker's files and results, and
// the fixed files that hold the trees. Internal to the class loading.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assign/loading/record_spill.h"
#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/tables/fixed_volume.h"

namespace kez::class_loading {

inline std::size_t At(int i) { return static_cast<std::size_t>(i); }

inline std::uint32_t Record3(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
}

inline bool IsTurnTag(int code) { return code == 1 || code == 3; }
inline bool IsSelectTag(int code) { return code == 2 || code == 3; }

// A table of fixed-point volumes [interval 1..IntervalCount][2 x link + direction],
// each interval's slab taken when first touched.
class SliceTable {
public:
    void Size(int intervals, int links) {
        width_ = At(2 * links + 2);
        slabs_.assign(At(intervals + 1), {});
    }
    FixedVolume& At2(int s, std::size_t index) {
        auto& slab = slabs_[At(s)];
        if (slab.empty()) slab.assign(width_, FixedVolume());
        return slab[index];
    }
    // Null for a slice never touched (or a table never sized: a worker that failed at once).
    FixedVolume* Slab(int s) { return At(s) < slabs_.size() && !slabs_[At(s)].empty() ? slabs_[At(s)].data() : nullptr; }

private:
    std::size_t width_ = 0;
    std::vector<std::vector<FixedVolume>> slabs_;
};

// A fixed file read at given places, by several workers at once; a short read
// throws FileError naming it.
class SharedBlockFile {
public:
    SharedBlockFile() = default;
    SharedBlockFile(SharedBlockFile&& other) noexcept : fd_(other.fd_), size_(other.size_), path_(std::move(other.path_)) {
        other.fd_ = -1;
    }
    SharedBlockFile& operator=(SharedBlockFile&&) = delete;
    ~SharedBlockFile();
    // A missing file throws FileError "Cannot find".
    void Open(FileSystem& files, const std::string& path);
    // n bytes from byte `at` into out, the first of a block of `extent` bytes (at
    // least n) there that the file must hold whole.
    void ReadAt(std::vector<unsigned char>& out, std::size_t n, std::uint64_t at, std::size_t extent) const;
    void ReadAt(std::vector<unsigned char>& out, std::size_t n, std::uint64_t at) const { ReadAt(out, n, at, n); }
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string path_;
};

// A path worker's trees, slices and smears (smears with smearing only).
struct PathWorkerTrees {
    SharedBlockFile trees, slices, smears;
};

// What the workers of one call read and share.
struct LoadJob {
    explicit LoadJob(Context& c) : ctx(c) {}
    Context& ctx;
    int vehicleClass = 1;
    int links = 0, nodes = 0, zones = 0, intervals = 1;
    int currentInterval = 1, laterPass = 0;
    bool smear = false, micro = false, select = false, selectLinks = false, selectZones = false, ground = false;
    bool spread = false;
    // Zone spreading: each zone's loading nodes and shares in "ZoneSplit.tmp" order,
    // and the position of each link in the record files' lists (0: not listed).
    std::vector<std::vector<std::pair<int, double>>> loadingNodes;  // [zone]
    std::vector<int> loadingOffset;  // [zone 1..zones + 1]: loading nodes of the zones before it
    std::vector<int> selectPosition, groundPosition;                // [link]
    double ignoreOD = 0;
    std::vector<int> endA, endB;          // [link]
    // The link's approach number at its A and at its B node (FindApproach; 0: none),
    // looked up once a call instead of at every path position.
    std::vector<int> approachAtA, approachAtB;  // [link]
    // CrossingVolume of the turn from approach a to approach b of a node, by the
    // node's first approach slot: [(slot + a - 1) x kCrossStride + b] (-1: none).
    static constexpr std::size_t kCrossStride = std::tuple_size_v<decltype(ApproachRecord::ApproachCross)>;
    std::vector<std::int8_t> crossingKinds;
    std::vector<int> zoneTreeNodes;       // [zone]
    // The bytes of a tree the workers read: its labels and the last links of the
    // nodes up to the last one whose last link is looked up (a zone's tree node or
    // a loading node); the nodes after it are never looked up.
    std::size_t treePrefix = 0;
    const std::uint8_t* tags = nullptr;   // [link]
    std::vector<std::uint8_t> counted;    // [(interval x (links + 1) + link) x 2 + direction]

    // The origins of the path workers' files in ascending order, each with its
    // file and the place of its first tree there. Loading worker k of n loads
    // entries k, k + n, k + 2n, ..., whichever path worker built their trees:
    // neighbouring origins cost about the same, so the workers' shares do too, and
    // which worker loads an origin depends on the worker count only.
    struct OriginTrees {
        int origin = 0, file = 0;
        std::uint64_t firstTree = 0;
    };
    std::vector<OriginTrees> origins;
    int loadingWorkers = 1;
    std::vector<PathWorkerTrees> treeFiles;  // [path worker]

    // The largest origin whose loading has begun in this call, on any worker (under
    // ThreadLock): worker 0's status text shows it.
    int largestOrigin = 0;

    // The failure kept is that of the smallest origin (0 for a failure before a
    // worker's first origin; INT_MAX: no failure), as on one worker: after a
    // failure the workers still load the origins before it, and only their records
    // are written.
    std::mutex failureLock;
    bool failed = false;
    std::string failureText, failureDetail;
    int failureNumber = 0;
    std::atomic<int> failureOrigin{INT_MAX};

    void Fail(const std::string& text, const std::string& detail, int number, int origin) {
        {
            std::lock_guard<std::mutex> lock(failureLock);
            if (!failed || origin < failureOrigin.load()) {
                failed = true;
                failureText = text;
                failureDetail = detail;
                failureNumber = number;
                failureOrigin.store(origin);
            }
        }
        ctx.StopRun();
    }
    // Whether origin o is left unloaded: the run was stopped, and not by the
    // failure of a later origin.
    bool Skips(int o) const {
        if (!ctx.Stopped()) return false;
        const int f = failureOrigin.load();
        return f == INT_MAX || o >= f;
    }
    bool Counted(int link, int s, int direction) const {
        return counted[(At(s) * At(links + 1) + At(link)) * 2 + At(direction)] != 0;
    }
};

// The names of worker k's files for the class.
struct WorkerFiles {
    std::string origins, trees, slices, smears;
};
WorkerFiles FilesOf(const Context& ctx, int k, int vehicleClass);

// A worker's results, summed by the driver.
struct WorkerResult {
    SliceTable volumes, selectZone, selectLink;
    std::vector<FixedVolume> approaches;  // [(slot x 3 + volume) x intervals + slice - 1]
    std::vector<std::unordered_map<std::uint64_t, FixedVolume>> turns;  // [slice]
    std::unique_ptr<RecordSpill> records;
    // Zone spreading: trips produced, attracted and kept inside at each loading node.
    std::vector<FixedVolume> produced, attracted, internal;  // [node]
    std::vector<std::uint8_t> used;                          // [node]
};

// A fixed file read in blocks; a short read throws FileError naming it.
class BlockFile {
public:
    ~BlockFile() {
        if (file_ != nullptr) std::fclose(file_);
    }
    void Open(FileSystem& files, const std::string& path) {
        path_ = path;
        file_ = std::fopen(files.Resolve(path).c_str(), "rb");
        if (file_ == nullptr) throw FileError(path, "Cannot find " + path);
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    }
    void Read(std::vector<unsigned char>& out, std::size_t n) {
        out.resize(n);
        if (n != 0 && std::fread(out.data(), 1, n, file_) != n) throw FileError(path_, "Problem reading " + path_);
    }
    const std::string& Path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

// A link volume (or a sum of them) out of the fixed-point range.
struct VolumeOverflow {
    int link;
};

// Loading worker k: its share of the job's origins (see LoadJob::origins), loaded into
// `result`. A failure is kept in the job (see LoadJob::Fail) and stops the run.
void RunWorker(LoadJob& job, WorkerResult& result, int k);

}  // namespace kez::class_loading
