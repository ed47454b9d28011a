// The key table of "Param.txt": the 423 recognised names with their value
// kind, dimensions and the store member each fills, the written lines in the
// writer's order, the defaults a load sets, and a lookup by name.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "params/parameter_key_ids.h"
#include "params/parameter_store.h"

namespace kez {

enum class ParameterKind : std::uint8_t { Flag, Real, Integer, Byte, Text, Text12, Text4 };

// Index values of one element, in the key's index order (unused places 0).
using ParameterIndex = std::array<int, 4>;
// The member element that an index names.
using ParameterSlot = std::variant<char*, double*, int*, std::uint8_t*, std::string*>;
// A copy of what an element holds, of the element's own type.
using ParameterValue = std::variant<char, double, int, std::uint8_t, std::string>;

struct ParameterDimension {
    int low = 0;
    int high = 0;
    bool Contains(int i) const { return i >= low && i <= high; }
};

struct ParameterKey {
    std::string_view name;
    ParameterKind kind;
    int rank;  // number of indices; 0 for a scalar key (written [1])
    std::array<ParameterDimension, 4> dims;
    // The element at `index` (each index inside dims). Null for the names that
    // are recognised but have no effect.
    ParameterSlot (*slot)(ParameterStore& store, const ParameterIndex& index);
};

// One written line form: the key's lines for every combination of its leading
// indices (first index outermost), each holding the last index from `first` to
// `last`, `chunk` values per line. chunk 0 is a scalar key ("[1]"); chunk 1
// writes the last index alone ("[1,1,3]"); key None is one empty line.
struct ParameterLineForm {
    ParameterKeyId key;
    int first;
    int last;
    int chunk;
};

// All 423 keys, indexed by ParameterKeyId.
std::span<const ParameterKey> ParameterKeys();
inline const ParameterKey& KeyOf(ParameterKeyId id) { return ParameterKeys()[static_cast<std::size_t>(id)]; }
inline ParameterKeyId IdOf(const ParameterKey& key) {
    return static_cast<ParameterKeyId>(&key - ParameterKeys().data());
}
// The line forms of the writer, in its order.
std::span<const ParameterLineForm> ParameterLineForms();

// What the element of `slot` holds now.
ParameterValue ValueAt(const ParameterSlot& slot);
// The element an index names, as a save writes it: "EquilibriumIter[1]", "Beta[3,2]".
std::string WrittenElementName(const ParameterKey& key, const ParameterIndex& index);
// Every element of the key (one, {0, 0, 0, 0}, for a key of no index), the
// first index outermost. A key recognised without effect has none.
std::vector<ParameterIndex> ElementsOf(const ParameterKey& key);

// The key whose name equals `name` without regard to (ASCII) case; null when
// none does. For readers and tools only: steps read the typed members.
const ParameterKey* FindParameterKey(std::string_view name);

// Every default of the key table and the demographic names; keys without a
// default keep their values.
void SetParameterDefaults(ParameterStore& store);
// The defaults that follow the table's regular patterns (generated).
void SetRegularParameterDefaults(ParameterStore& store);

}  // namespace kez
