#include "params/parameter_letters.h"

#include <algorithm>
#include <array>

namespace kez {
namespace {

using Id = ParameterKeyId;
using enum LetterReading;

constexpr std::string_view kCapitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The letters every step tests and every dialog offers, key by key. A blank (no
// value) is in the set where a run has always taken it: a key without a default
// that a file lacks is written as a blank by a save and read back so.
constexpr std::array kLetterKeys = {
    // Trip distribution refuses any other model; the friction factors take none.
    LetterKey{Id::Model, "EPFC", BothWays, "no trip distribution has this model"},
    // The gravity passes read another code as balanced (Iterations passes), the
    // balancing as none.
    LetterKey{Id::BalanceCode, "PAN ", BothWays, "the gravity passes read it as balanced, the balancing as not"},
    // The occupancies read another type as P, the hour adjustment as V.
    LetterKey{Id::TripType, "PV ", BothWays, "the occupancies read it as P, the hour adjustment as V"},
    LetterKey{Id::DefaultProd, "YNC", OneWay, "no production model (the linear terms alone)"},
    LetterKey{Id::Someway94, "NY70", OneWay, "no method (no delay at intersections with some approaches signed)"},
    LetterKey{Id::Signalized94, "NY7", OneWay, "no method (no delay at signalized intersections)"},
    // The 2000 formula is tested for '7', the other two for 'M' and '4': another
    // letter takes parts of each.
    LetterKey{Id::AllWayDelayF, "M47 ", BothWays, "the delay takes parts of the 2000 formula and of the others"},
    LetterKey{Id::NestLevel1, "AT345678N", OneWay, "N (an empty place in the nest)"},
    LetterKey{Id::NestLevel2, "12345N", OneWay, "N (an empty place in the nest)"},
    LetterKey{Id::AccumulateBase, "NAM", OneWay, "N (no base volumes in Output.dta)"},
    LetterKey{Id::AddVTripsPlace, "CA", OneWay, "C (the cascade folder)"},
    LetterKey{Id::CascadeTable, "NAT45678", OneWay, "N (no table for the cascade)"},
    LetterKey{Id::CascadeAddBase, "NTM", OneWay, "N (no base movements for the cascade)"},
    // The exports after the passes read another digit as times on (those of
    // ThirdModeTimesClass), a run without passes as times off. Y and N are the
    // older files' forms (read as 3 and 2).
    LetterKey{Id::CascadeTimes, "2345678YN ", BothWays, "on after passes, off without passes"},
    LetterKey{Id::ClassDynamicPaths, "NYF", OneWay, "N (static paths)"},
    LetterKey{Id::IntervalAddVTrips, "STM", OneWay, "S (one table with one factor)"},
    LetterKey{Id::IntervalAddFTrips, "STN", OneWay, "S (one table with one factor)"},
    LetterKey{Id::TableRefine, "NELUWSBM", OneWay, "N (no refinement)"},
    LetterKey{Id::ExcludeExternals, "EIAY", OneWay, "A (every zone)"},
    LetterKey{Id::LinksInclude, "BCA", OneWay, "A (every link)"},
    LetterKey{Id::ClassHVAction, "AFE", OneWay, "none of A, F, E (each link's own equivalent)"},
    // The END OF ROWS line of the cascade table takes any letter but '-' as a
    // class; the table's file name only a capital.
    LetterKey{Id::CascadeClass, "-ABCDEFGHIJKLMNOPQRSTUVWXYZ", BothWays,
              "a class to the table's END OF ROWS, none to its file name"},
    // After passes another letter is read as class 1, in a run without passes as no class.
    LetterKey{Id::ThirdModeTimesClass, "-ABCDEFGHIJKLMNOPQRSTUVWXYZ", BothWays,
              "class 1 after passes, no class in a run without passes"},
    // A class is in use in some steps only for a capital, in others for anything but '-'.
    LetterKey{Id::ClassList, "-ABCDEFGHIJKLMNOPQRSTUVWXYZ", BothWays,
              "a class in use to some steps, not in use to others"},
};

}  // namespace

std::span<const LetterKey> LetterKeys() { return kLetterKeys; }

const LetterKey* LetterKeyOf(ParameterKeyId key) {
    const auto it = std::find_if(kLetterKeys.begin(), kLetterKeys.end(), [key](const LetterKey& e) { return e.key == key; });
    return it == kLetterKeys.end() ? nullptr : &*it;
}

bool LetterKnown(const LetterKey& entry, char letter) {
    const char c = static_cast<unsigned char>(letter) <= ' ' ? ' ' : letter;
    return entry.letters.find(c) != std::string_view::npos;
}

std::string LetterList(const LetterKey& entry) {
    std::string_view letters = entry.letters;
    std::string list;
    const auto add = [&list](std::string_view item) {
        if (!list.empty()) list += ", ";
        list += item;
    };
    while (!letters.empty()) {
        if (letters.starts_with(kCapitals)) {
            add("A to Z");
            letters.remove_prefix(kCapitals.size());
            continue;
        }
        add(letters.front() == ' ' ? std::string_view("blank") : letters.substr(0, 1));
        letters.remove_prefix(1);
    }
    return list;
}

std::vector<RefusedLetterElement> RefusedLetterElements() {
    std::vector<RefusedLetterElement> elements;
    for (const LetterKey& entry : kLetterKeys) {
        if (entry.reading != LetterReading::BothWays) continue;
        const ParameterKey& key = KeyOf(entry.key);
        const int count = key.rank == 0 ? 1 : key.dims[0].high - key.dims[0].low + 1;
        for (int i = 0; i < count; ++i) {
            elements.push_back({&entry, &key, ParameterIndex{key.rank == 0 ? 0 : key.dims[0].low + i, 0, 0, 0}});
        }
    }
    return elements;
}

}  // namespace kez
