/*
 * Records, for each element of the key table, the "Param.txt" line that gave it and whether it was
 * built in, beside a private copy of the store holding the values as given. An element's fixed
 * place is its key's first place, computed once over the whole table, plus its offset within the
 * key's dimensions. ParseElementName turns a saved name into a key and index for lookup by name.
 */
#include "params/given_elements.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace kez {
namespace {

// Where each key's elements begin among all the elements of the key table, in
// the table's order (one more at the end: the count of all).
struct Places {
    std::vector<std::size_t> first;
    // Built once, on first use. With keys of 3, 0 and 2 elements, first is {0, 3, 3, 5}, and the
    // last entry is the total.
    Places() {
        first.reserve(ParameterKeys().size() + 1);
        std::size_t at = 0;
        for (const ParameterKey& key : ParameterKeys()) {
            first.push_back(at);
            at += ElementsOf(key).size();
        }
        first.push_back(at);
    }
};

const Places& ElementPlaces() {
    static const Places places;
    return places;
}

constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);

// The element's place: its key's first, then its index the first index
// outermost, as ElementsOf counts them. kNoPlace outside the key's dimensions.
std::size_t PlaceOf(const ParameterKey& key, const ParameterIndex& index) {
    const Places& places = ElementPlaces();
    const auto id = static_cast<std::size_t>(IdOf(key));
    // A key that ElementsOf gives no elements has equal neighbouring entries, so it has no place.
    if (places.first[id + 1] == places.first[id]) return kNoPlace;  // a key of no effect
    std::size_t within = 0;
    for (int d = 0; d < key.rank; ++d) {
        const ParameterDimension& dim = key.dims[static_cast<std::size_t>(d)];
        const int i = index[static_cast<std::size_t>(d)];
        if (!dim.Contains(i)) return kNoPlace;
        // Row-major offset: with dimensions 1..3 and 1..2, index (3,2) gives (3-1)*2 + (2-1) = 5.
        // A key of no index gives 0.
        within = within * static_cast<std::size_t>(dim.high - dim.low + 1) + static_cast<std::size_t>(i - dim.low);
    }
    return places.first[id] + within;
}

// `value` into the element of `slot`, converted to the element's type.
void SetSlot(const ParameterSlot& slot, const ParameterValue& value) {
    std::visit(
        [](auto* element, const auto& v) {
            using E = std::remove_pointer_t<decltype(element)>;
            using V = std::decay_t<decltype(v)>;
            // Only text into text or a number into a number is stored. A number aimed at a text
            // element, or the reverse, leaves the element unchanged.
            if constexpr (std::is_same_v<E, std::string> == std::is_same_v<V, std::string>) {
                if constexpr (std::is_same_v<E, std::string>) {
                    *element = v;
                } else {
                    *element = static_cast<E>(v);
                }
            }
        },
        slot, value);
}

}  // namespace

bool ParseElementName(std::string_view name, const ParameterKey*& key, ParameterIndex& index) {
    const std::size_t open = name.find('[');
    if (open == std::string_view::npos || name.empty() || name.back() != ']') return false;
    key = FindParameterKey(name.substr(0, open));
    if (key == nullptr) return false;
    index = {};
    std::string_view rest = name.substr(open + 1, name.size() - open - 2);
    int values[4] = {};
    int count = 0;
    for (;;) {
        // At most four numbers are read. "Beta[3,2]" gives values {3, 2} and a count of 2, while
        // an empty or non-numeric part such as "[]" or "[3,]" fails.
        if (count == 4) return false;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), values[count]);
        if (ec != std::errc()) return false;
        ++count;
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        if (rest.empty()) break;
        if (rest.front() != ',') return false;
        rest.remove_prefix(1);
    }
    // A key of no index is written as its element 1.
    if (key->rank == 0) return count == 1 && values[0] == 1;
    // The count must match the key's rank. PlaceOf checks each index against its range, not this
    // function.
    if (count != key->rank) return false;
    for (int d = 0; d < count; ++d) index[static_cast<std::size_t>(d)] = values[d];
    return true;
}

void GivenElementRecord::Clear() {
    values_.reset();
    std::vector<Place>().swap(places_);
}

void GivenElementRecord::Start(const ParameterStore& store) {
    values_ = std::make_unique<ParameterStore>(store);
    places_.assign(ElementPlaces().first.back(), Place{});
}

void GivenElementRecord::Note(const ParameterKey& key, const ParameterIndex& index, int line, bool builtIn) {
    const std::size_t place = PlaceOf(key, index);
    // An index outside its key's dimensions, or a key of no effect, is ignored without starting
    // the record.
    if (place == kNoPlace) return;
    if (Empty()) Start(ParameterStore{});
    places_[place] = Place{line, static_cast<std::uint8_t>(builtIn ? 2 : 1)};
}

std::optional<GivenElement> GivenElementRecord::Find(const ParameterKey& key, const ParameterIndex& index) const {
    if (Empty()) return std::nullopt;
    const std::size_t place = PlaceOf(key, index);
    if (place == kNoPlace || places_[place].state == 0) return std::nullopt;
    // The value comes from the copy taken at Start or set through ElementAt, not from the live
    // store.
    return GivenElement{places_[place].line, ValueAt(key.slot(*values_, index)), places_[place].state == 2};
}

std::optional<GivenElement> GivenElementRecord::Find(std::string_view element) const {
    const ParameterKey* key = nullptr;
    ParameterIndex index{};
    if (!ParseElementName(element, key, index)) return std::nullopt;
    return Find(*key, index);
}

GivenElementRecord::ElementAt& GivenElementRecord::ElementAt::operator=(const GivenElement& given) {
    const ParameterKey* key = nullptr;
    ParameterIndex index{};
    // A name that parses but lies outside its key's dimensions is refused too, because Note would
    // silently ignore it.
    if (!ParseElementName(name_, key, index) || PlaceOf(*key, index) == kNoPlace) {
        throw std::invalid_argument("no element of Param.txt is named " + std::string(name_));
    }
    // Note must run before SetSlot, because it starts an empty record and so creates values_.
    record_.Note(*key, index, given.Line, given.BuiltIn);
    SetSlot(key->slot(*record_.values_, index), given.Value);
    return *this;
}

}  // namespace kez
