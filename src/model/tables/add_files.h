// The link-labelled Add files of a time-interval run: "AddTiming.txt" (green
// times) and "AddCapacity.txt" (capacities) by link label and column code, read
// once per run into the per-interval work files "TimeChange" and "CapChange".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kez {

struct Context;

// The code and interval of a column label of a timing or capacity table.
struct AddFileColumn {
    int code = 0;      // timing kind 0..3, capacity direction 0..1
    int interval = 0;  // as written in the label
};

// "gTR A==>B", "gTR B==>A", "gL A==>B", "gL B==>A" followed by the interval number.
std::optional<AddFileColumn> ParseTimingColumn(std::string_view label);
// "A==>B", "B==>A" followed by the interval number.
std::optional<AddFileColumn> ParseCapacityColumn(std::string_view label);

// The link labels of "LinkLabl.txt" (reports folder), trimmed, by link number.
class LinkLabels {
public:
    // FileError when the file is missing.
    void Load(Context& ctx);
    void Set(int link, std::string_view label);
    // The first link whose label equals the trimmed label; an empty label names no link.
    std::optional<int> MatchLinkLabel(std::string_view label) const;

private:
    std::vector<std::string> labels_;                 // [1..LinkCount]
    std::unordered_map<std::string, int> firstLink_;  // trimmed label -> lowest link
};

void ReadAddTiming(Context& ctx);
void ReadAddCapacity(Context& ctx);

}  // namespace kez
