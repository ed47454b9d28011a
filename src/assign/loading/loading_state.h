// What the class loading keeps between its calls: the turning-movement volumes of
// the pass by interval, the approach slots of the intersections, the links listed
// in the heads of the record files, and the record files of the interval in hand.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "assign/intersection_rows.h"
#include "model/model_state.h"
#include "model/tables/fixed_volume.h"

namespace kez {

class OutputFiles;

// A movement between two turning-movement links, for one class.
struct TurnKey {
    int FirstLink = 0;   // the link by which the movement enters the node
    int SecondLink = 0;  // the link by which it leaves
    int VehicleClass = 0;
    friend bool operator<(const TurnKey& a, const TurnKey& b) {
        return std::tie(a.FirstLink, a.SecondLink, a.VehicleClass) < std::tie(b.FirstLink, b.SecondLink, b.VehicleClass);
    }
};
// Movements in (first, second, class) order, the order of "TurnMove.txt".
using TurnTable = std::map<TurnKey, FixedVolume>;

// An open record file ("Select.txt" or "Ground.tmp") written by the loading's
// driver; every write is checked and a failure throws FileError naming it.
class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    void Open(OutputFiles& outputs, const std::string& path, bool append);
    bool IsOpen() const { return file_ != nullptr; }
    void Write(std::string_view text);
    void Close();
    const std::string& Path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    OutputFiles* outputs_ = nullptr;  // the door that opened it, which closes it
    std::string path_;
    // A write failed and was reported: the close that follows reports nothing more.
    bool failed_ = false;
};

// The approach records of a pass, given back at its end (RunState::handOvers,
// model/hand_overs.h), with the text of
// "Turns.tmp" they were read from and the counts that checked it: a later reading
// of the same text for the same network takes them back, their volumes zero, in
// place of building them again.
struct KeptApproaches {
    std::string text;
    int nodes = -1, links = -1;
    // The records of NodeApproaches and the slots are those read from `text`.
    bool current = false;
    LeftsArray records;
    std::vector<int> slots;
    int slotCount = 0;
};

struct LoadingState {
    // Turning-movement volumes of the pass, [interval 1..IntervalCount].
    std::vector<TurnTable> TurnVolumes;
    // First slot of each node's approaches in the loading's approach tables (-1:
    // the node has no approach record), [node 0..NodeCount], and the slots in all.
    std::vector<int> ApproachSlot;
    int ApproachSlots = 0;
    // Links listed in the heads of the record files, in head order; set at the
    // first pass and kept for the later ones.
    std::vector<int> SelectLinkList, GroundLinkList;
    RecordFile SelectFile, GroundFile;
};

}  // namespace kez
