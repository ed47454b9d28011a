// Lookup of a key by name without regard to case, and the defaults that follow
// no regular pattern of the key table (names with numbers, the nest tables,
// the count ranges, the demographic names).
#include "params/parameter_keys.h"

#include <type_traits>
#include <unordered_map>

#include "platform/files.h"

namespace kez {
namespace {

using NameIndex = std::unordered_map<std::string, const ParameterKey*>;

NameIndex BuildNameIndex() {
    NameIndex index;
    // Names are lowercased so that lookup ignores case. If two names differ only in case, emplace
    // keeps the first.
    for (const ParameterKey& key : ParameterKeys()) index.emplace(LowerAscii(std::string(key.name)), &key);
    return index;
}

}  // namespace

const ParameterKey* FindParameterKey(std::string_view name) {
    // Built on the first call and kept. A name over 30 characters is refused before lowercasing
    // and lookup.
    static const NameIndex index = BuildNameIndex();
    if (name.size() > 30) return nullptr;
    const auto it = index.find(LowerAscii(std::string(name)));
    return it == index.end() ? nullptr : it->second;
}

ParameterValue ValueAt(const ParameterSlot& slot) {
    // The result holds the alternative of the pointee's type: an int* slot gives an int, and a
    // std::string* slot gives a copy of the text.
    return std::visit(
        [](auto* element) { return ParameterValue(std::in_place_type<std::remove_pointer_t<decltype(element)>>, *element); },
        slot);
}

std::string WrittenElementName(const ParameterKey& key, const ParameterIndex& index) {
    std::string name(key.name);
    name.push_back('[');
    // A key of no index is written "[1]". "Beta" with index {3,2,0,0} and rank 2 gives
    // "Beta[3,2]".
    if (key.rank == 0) name.push_back('1');
    for (int d = 0; d < key.rank; ++d) {
        if (d > 0) name.push_back(',');
        name += std::to_string(index[static_cast<std::size_t>(d)]);
    }
    name.push_back(']');
    return name;
}

std::vector<ParameterIndex> ElementsOf(const ParameterKey& key) {
    std::vector<ParameterIndex> elements;
    if (!key.slot) return elements;
    if (key.rank == 0) return {ParameterIndex{}};
    ParameterIndex index{};
    for (int d = 0; d < key.rank; ++d) index[static_cast<std::size_t>(d)] = key.dims[static_cast<std::size_t>(d)].low;
    // Counts like an odometer, last index fastest: dimensions 1..2 and 1..3 give (1,1), (1,2),
    // (1,3), (2,1), (2,2), (2,3). The loop ends when the first index wraps past its high bound.
    for (;;) {
        elements.push_back(index);
        int d = key.rank - 1;
        for (; d >= 0; --d) {
            const auto u = static_cast<std::size_t>(d);
            if (++index[u] <= key.dims[u].high) break;
            index[u] = key.dims[u].low;
        }
        if (d < 0) return elements;
    }
}

void SetParameterDefaults(ParameterStore& st) {
    // The regular defaults come first, so the assignments below replace any value they set for the
    // same elements.
    SetRegularParameterDefaults(st);

    // Element 4 (Equalize) has no default.
    for (int p : {1, 2, 3, 5, 6, 7, 8}) st.EqualizeArray[p] = 'N';

    // Element 0 of these arrays is an empty placeholder, and names start at index 1.
    st.Variable1Name = {"", "Autos", "Variable1"};
    st.Variable2Name = {"", "Persons", "Variable2"};
    st.CrossClassRowName[1] = {"", "0", "1", "2", "3+"};
    for (int k = 1; k <= 4; ++k) st.CrossClassRowName[2][k] = "Level " + std::to_string(k);
    st.CrossClassColumnName[1] = {"", "1", "2", "3", "4", "5+"};
    for (int l = 1; l <= 5; ++l) st.CrossClassColumnName[2][l] = "Level " + std::to_string(l);

    // Purposes 1..4 keep their names.
    st.PurpName[5] = "HB4";
    st.PurpName[6] = "HB5";
    st.PurpName[7] = "HB6";
    st.PurpName[8] = "HB7";

    for (int i = 1; i <= 10; ++i) st.PollutantName[i] = "Index " + std::to_string(i);
    st.ModeNames = {"",           "Auto",       "Transit",      "Third Mode", "Fourth Mode",
                    "Fifth Mode", "Sixth Mode", "Seventh Mode", "Eighth Mode"};
    for (int n = 1; n <= 5; ++n) st.Level1NestName[n] = "Nest" + std::to_string(n);
    for (int g = 1; g <= 3; ++g) st.Level2NestName[g] = "Combination" + std::to_string(g);

    // For each purpose, every nest entry is 'N' except the first entry of nest 1 ('A') and of
    // combination 1 ('1'). The fills must come before those two assignments.
    for (int p = 1; p <= 8; ++p) {
        for (int n = 1; n <= 5; ++n)
            for (int i = 1; i <= 4; ++i) st.NestLevel1[p][n][i] = 'N';
        st.NestLevel1[p][1][1] = 'A';
        for (int g = 1; g <= 3; ++g)
            for (int i = 1; i <= 4; ++i) st.NestLevel2[p][g][i] = 'N';
        st.NestLevel2[p][1][1] = '1';
    }

    // Entry 0 is not copied. Entries 1..24 go to CountRange[1..24], and the last seven are all
    // 400000.
    static constexpr int kCountRange[25] = {0,     500,   1500,  2500,   3500,   4500,   5500,   7000,   8500,
                                            10000, 12500, 15000, 17500,  20000,  25000,  35000,  55000,  75000,
                                            400000, 400000, 400000, 400000, 400000, 400000, 400000};
    for (int i = 1; i <= 24; ++i) st.CountRange[i] = kCountRange[i];

    st.DemographicNames = {"",
                           "Retail Employment",
                           "Nonretail Employment",
                           "Dwelling Units",
                           "Demographic 4 (Service)",
                           "Demographic 5 (CBD Retail)",
                           "Demographic 6",
                           "Demographic 7",
                           "Demographic 8"};
}

}  // namespace kez
