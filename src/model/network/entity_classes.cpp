// Reading the entity-class tables of a network file's application section.
#include "model/network/entity_classes.h"

#include <new>

#include "model/network/network_format.h"
#include "model/network/network_state.h"

namespace kez {

namespace {

// A read of the table failed when a number was malformed or the data ended.
bool Failed(const NetworkCursor& f) { return f.IoResult() != 0 || f.Eof(); }

}  // namespace

// Reads the eleven class records 0..10 in order. Each has a 30-character name (plus a 10-character
// code in version 9), two integers and an attribute count, followed by that many attribute lines,
// each with its work-sheet lines. Several cases set error to kEntityClassReadError and return with
// the classes before it already replaced: a malformed number, the end of the data, a count outside
// 0..kMaxClassAttributes, or a sheet size over 10. An allocation failure sets
// kEntityClassNoMemory. On success error is left as the caller set it.
void TEntityClass::ReadClass(NetworkCursor& f, int version, int& error) {
    const bool v109 = version == 9;
    const bool hasKind = version >= 3;
    const bool hasHints = version >= 6;
    try {
        for (int i = 0; i <= 10; ++i) {
            EntityClassRecord& cls = Classs[static_cast<std::size_t>(i)];
            const std::string_view name = TrimRight(f.ReadText(30));
            std::string_view code;
            if (v109) code = TrimRight(f.ReadText(10));
            cls.ValueA = f.ReadInt();
            cls.ValueB = f.ReadInt();
            const int count = f.ReadInt();
            // The count is checked before anything of the class is changed, so a bad header leaves
            // this class's previous name and attributes in place.
            if (Failed(f) || count < 0 || count > kMaxClassAttributes) {
                error = kEntityClassReadError;
                return;
            }
            f.ReadLn();
            // From version 8 on, each class header is followed by one more line, which is skipped.
            if (version >= 8) f.ReadLn();
            // Class 0's name is read only to advance the cursor and is never stored.
            if (i > 0) cls.ClassName = std::string(name);
            cls.ClassCode.clear();
            (void)code;
            // The old attributes are freed before the new ones are read. A failure midway
            // therefore leaves only the attributes read so far, and AttributeCount, raised one by
            // one, matches them.
            for (auto& a : cls.Attributes) a.reset();
            cls.AttributeCount = 0;
            for (int j = 1; j <= count; ++j) {
                auto attribute = std::make_unique<EntityAttributeRecord>();
                const std::string_view attributeName = TrimRight(f.ReadText(30));
                if (v109) attribute->Code = std::string(TrimRight(f.ReadText(10)));
                attribute->SheetSize = f.ReadInt();
                f.SkipChar();
                // Before version 3, an 8-character field stands where the kind is, and every
                // attribute is taken as kind 'R'.
                if (hasKind) {
                    attribute->Kind = f.ReadChar();
                } else {
                    f.ReadText(8);
                    attribute->Kind = 'R';
                }
                attribute->ValueC = f.ReadInt();
                f.SkipChar();
                attribute->Description = std::string(f.ReadText(50));
                if (Failed(f)) {
                    error = kEntityClassReadError;
                    return;
                }
                f.ReadLn();
                attribute->AttributeName = std::string(attributeName);
                // A sheet has SheetSize + 1 lines, 0..SheetSize, so the largest allowed size, 10,
                // reads 11 lines into WorkDef[0..10].
                if (attribute->SheetSize > 0) {
                    if (attribute->SheetSize > 10) {
                        error = kEntityClassReadError;
                        return;
                    }
                    attribute->Sheet = std::make_unique<TWorkSheet>();
                    for (int k = 0; k <= attribute->SheetSize; ++k) {
                        TWorkDef& line = attribute->Sheet->WorkDef[static_cast<std::size_t>(k)];
                        line.wname = std::string(TrimRight(f.ReadText(30)));
                        line.param = f.ReadReal();
                        line.varab = f.ReadReal();
                        f.SkipChar();
                        line.subset = hasKind ? std::string(f.ReadText(30)) : std::string();
                        if (Failed(f)) {
                            error = kEntityClassReadError;
                            return;
                        }
                        f.ReadLn();
                        // From version 6 on, each sheet line is followed by a whole hint line; the
                        // end of the data in its place is an error.
                        if (hasHints) {
                            if (f.Eof()) {
                                error = kEntityClassReadError;
                                return;
                            }
                            line.hint = std::string(f.ReadLine());
                        }
                    }
                }
                // The attribute is stored only after its sheet is fully read; one that fails is
                // freed with its unique_ptr.
                cls.Attributes[static_cast<std::size_t>(j)] = std::move(attribute);
                cls.AttributeCount = j;
            }
        }
    } catch (const std::bad_alloc&) {
        error = kEntityClassNoMemory;
    }
}

// Sets layout and format flags from the attribute counts and names of node classes 2, 5 and 6 and
// link classes 1 and 2. For example, a two-way link class of 25 attributes sets LinkClassExtended
// but not LinkClassWide, which needs 33 or more.
void DeriveLayoutFlags(const TEntityClass& nodeClasses, const TEntityClass& linkClasses, NetworkState& net,
                       NetworkLayout& layout) {
    const EntityClassRecord& zone = nodeClasses.Classs[2];
    const EntityClassRecord& external = nodeClasses.Classs[5];
    const EntityClassRecord& centroid6 = nodeClasses.Classs[6];
    const EntityClassRecord& oneWay = linkClasses.Classs[1];
    const EntityClassRecord& twoWay = linkClasses.Classs[2];

    net.LinkClassExtended = twoWay.AttributeCount > 20;
    net.LinkClassWide = twoWay.AttributeCount > 32;
    layout.ExternalClassWide = external.AttributeCount >= 19;
    net.ZoneClassExtended = zone.AttributeCount > 7;
    net.ExternalClassExtended = external.AttributeCount > 7;
    const EntityAttributeRecord* firstLink = oneWay.Attribute(1);
    layout.LinkCodeIsText = firstLink != nullptr && firstLink->Kind == 'C';
    const EntityAttributeRecord* capacity = oneWay.Attribute(15);
    net.CapacityChangePresent = capacity != nullptr && capacity->AttributeName == "Capacity Change";
    net.FunctionalClassPresent = firstLink != nullptr && firstLink->Sheet != nullptr && firstLink->SheetSize >= 4 &&
                                 firstLink->Sheet->WorkDef[4].wname == "Functional Class";
    // A centroid class without attributes has no income attribute either.
    const EntityAttributeRecord* firstZone = centroid6.Attribute(1);
    // rfind with position 0 tests for a prefix, so a name such as "Income level" counts as the
    // income attribute.
    net.ZoneAttributeNotIncome = firstZone == nullptr || firstZone->AttributeName.rfind("Income", 0) != 0;
    const EntityAttributeRecord* district = zone.Attribute(11);
    net.DistrictAttributePresent = district != nullptr && district->AttributeName.rfind("District", 0) == 0;
    // Widths are 0 for integer and real kinds, SheetSize for 'C' and 16 for any other kind. A 'C'
    // attribute with SheetSize 8 gets width 8, and entries past AttributeCount stay 0.
    net.ZoneAttributeWidths.fill(0);
    for (int i = 1; i <= zone.AttributeCount; ++i) {
        // ReadClass fills slots 1..AttributeCount without gaps, which the unchecked dereference
        // below relies on.
        const EntityAttributeRecord* a = zone.Attribute(i);
        const char kind = a->Kind;
        net.ZoneAttributeWidths[static_cast<std::size_t>(i)] =
            (kind == 'I' || kind == 'R') ? 0 : kind == 'C' ? a->SheetSize : 16;
    }
}

}  // namespace kez
