// Where each element of the store came from in "Param.txt": the line that gives
// it and the value the store took from that line, kept for the refusals that
// name an element's line (model/parameter_checks.h). Kept compactly: a line and
// a flag per element by its place in the key table, and one copy of the store's
// values as given.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "params/parameter_keys.h"
#include "params/parameter_store.h"

namespace kez {

// An element of "Param.txt" as the file holds it: the line that gives it (0 for
// none) and the value the store took from that line, or else the built-in value
// a load kept for want of a line (BuiltIn). A save that writes the file anew
// gives every element the line it wrote it on.
struct GivenElement {
    int Line = 0;
    ParameterValue Value;
    bool BuiltIn = false;
};

class GivenElementRecord {
public:
    // Empty: no "Param.txt" read or written, and no element has a record.
    bool Empty() const { return values_ == nullptr; }
    void Clear();

    // A record of `store` as it stands now: each element noted after this holds
    // the value the store holds now. No element has a record until it is noted.
    void Start(const ParameterStore& store);
    // The element (key, index) given on `line` (0: by no line), built-in or not.
    // A record not started yet is started from a store of no values.
    void Note(const ParameterKey& key, const ParameterIndex& index, int line, bool builtIn);

    // The element's record; none for an element without one (or of no key).
    std::optional<GivenElement> Find(const ParameterKey& key, const ParameterIndex& index) const;
    // The same by the element's name as a save writes it ("Model[1]", "ClassList[3]",
    // "Beta[3,2]"); none for a name that names no element.
    std::optional<GivenElement> Find(std::string_view element) const;

    // The element of `name` set to `given` as a load would leave it (tests):
    // record["Output[1]"] = {605, 'N'}.
    class ElementAt {
    public:
        ElementAt& operator=(const GivenElement& given);

    private:
        friend class GivenElementRecord;
        ElementAt(GivenElementRecord& record, std::string_view name) : record_(record), name_(name) {}
        GivenElementRecord& record_;
        std::string_view name_;
    };
    ElementAt operator[](std::string_view name) { return ElementAt(*this, name); }

private:
    // An element's line, and what the record knows of it.
    struct Place {
        std::int32_t line = 0;
        std::uint8_t state = 0;  // 0 no record, 1 given by its line, 2 built-in
    };
    std::unique_ptr<ParameterStore> values_;  // the store's values as given
    std::vector<Place> places_;               // by the element's place in the key table
};

// The element that a name as a save writes it names ("Beta[3,2]"; a key of no
// index is "Key[1]"); false when it names none.
bool ParseElementName(std::string_view name, const ParameterKey*& key, ParameterIndex& index);

}  // namespace kez
