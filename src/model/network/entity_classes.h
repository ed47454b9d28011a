// The entity classes of a network file's application section: for each of the 11
// node types and 11 link types a name and its attribute definitions, some with a
// small work sheet of named parameters. The reader inspects them to choose the
// layout of the records and frees them before the node section.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/network/network_text.h"

namespace kez {

// One work-sheet line.
struct TWorkDef {
    double param = 0;
    double varab = 0;
    std::string wname;  // trailing blanks removed
    std::string subset;
    std::string hint;   // hint line of versions 1.06 and later
    std::uint8_t top = 0;
    std::uint8_t IsAEnd = 0;
};

class TWorkSheet {
public:
    TWorkSheet() { Init(); }
    void Init() { WorkDef.fill(TWorkDef{}); }
    std::array<TWorkDef, 11> WorkDef;
};

// One attribute definition.
struct EntityAttributeRecord {
    int SheetSize = 0;  // the sheet has SheetSize + 1 lines when above 0; for kind 'C' the number of codes
    int ValueC = 0;
    std::unique_ptr<TWorkSheet> Sheet;
    std::string AttributeName;  // trailing blanks removed
    std::string Description;
    char Kind = 'R';  // 'I', 'R', 'C' or another letter
    std::string Code;
};

inline constexpr int kMaxClassAttributes = 100;

// One class: a node type or a link type.
struct EntityClassRecord {
    int ValueA = 1;
    int ValueB = 1;
    int AttributeCount = 0;
    // Definitions 1 .. AttributeCount; element 0 unused, null beyond the count.
    std::array<std::unique_ptr<EntityAttributeRecord>, kMaxClassAttributes + 1> Attributes{};
    std::string ClassName;
    std::string ClassCode;

    // Attribute j (1-based) or null.
    const EntityAttributeRecord* Attribute(int j) const {
        return (j >= 1 && j <= AttributeCount) ? Attributes[static_cast<std::size_t>(j)].get() : nullptr;
    }
};

// Results of ReadClass.
inline constexpr int kEntityClassReadError = 1;
inline constexpr int kEntityClassNoMemory = 30;

class TEntityClass {
public:
    // Reads one table of 11 classes of a file of the given version (1, 3..9) from
    // the cursor. `error` is left at 0 when read, 1 on a read error, a table that
    // ends early, an attribute count outside 0..100 or a sheet size above 10.
    void ReadClass(NetworkCursor& f, int version, int& error);

    std::array<EntityClassRecord, 11> Classs;
};

struct NetworkState;
struct NetworkLayout;

// The layout flags that the two tables of a network file switch on (node classes,
// then link classes), and ZoneAttributeWidths of the centroid class.
void DeriveLayoutFlags(const TEntityClass& nodeClasses, const TEntityClass& linkClasses, NetworkState& net,
                       NetworkLayout& layout);

}  // namespace kez
