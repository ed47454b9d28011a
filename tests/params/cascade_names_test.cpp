// What a run hands to the next project of a cascade under which name: the one
// answer that the run's start, its catalogue of outputs and the writers after
// passes and without them all take.
#include <gtest/gtest.h>

#include <string>

#include "params/parameter_keys.h"
#include "params/parameter_questions.h"

namespace kez {
namespace {

// Class B in use (class 2), no other class beside class 1.
ParameterStore Store() {
    ParameterStore p;
    SetParameterDefaults(p);
    p.ClassList.fill('-');
    p.ClassList[2] = 'B';
    p.Disutilities = 'Y';
    return p;
}

// The trip table's name carries CascadeClass with ClassAddVTripsName 'Y',
// whether or not a class in use has the letter.
TEST(CascadeNames, TheTripTableCarriesTheCascadeClassItsSwitchAsksFor) {
    const struct Row {
        char inName, cascadeClass;
        const char* name;
    } rows[] = {
        {'N', 'B', "AddVTrips.txt"},  {'Y', 'B', "AddVTripsB.txt"}, {'Y', 'X', "AddVTripsX.txt"},
        {'Y', '-', "AddVTrips.txt"},  {'Y', ' ', "AddVTrips.txt"},
    };
    for (const Row& row : rows) {
        ParameterStore p = Store();
        p.ClassAddVTripsName = row.inName;
        p.CascadeClass = row.cascadeClass;
        EXPECT_EQ(CascadeTripTableName(p), row.name) << row.inName << " " << row.cascadeClass;
    }
}

// Whose mode times go out, and as what: after passes the class that
// ThirdModeTimesClass names gives "Add3rdMd.txt" whatever CascadeTimes says
// (none by interval), a letter no class has gives class 1's under
// CascadeTimes' name; without passes the class named gives its times under
// CascadeTimes' name, and a letter no class has gives none.
TEST(CascadeNames, TheModeTimesGoOutAsTheClassAndCascadeTimesSay) {
    const struct Row {
        const char* name;
        bool passes, intervals;
        char times, timesClass;
        const char* file;  // "" : none go out
        char letter;       // whose: '-' class 1
        bool namedByClass, letterOfNoClass;
    } rows[] = {
        {"passes, class 1", true, false, '4', '-', "Add4thMd.txt", '-', false, false},
        {"passes, class B", true, false, '4', 'B', "Add3rdMd.txt", 'B', true, false},
        {"passes, class B, on", true, false, 'Y', 'B', "Add3rdMd.txt", 'B', true, false},
        {"passes, class B by interval", true, true, '4', 'B', "", '-', false, false},
        {"passes, class 1 by interval", true, true, '4', '-', "Add4thMd.txt", '-', false, false},
        {"passes, a letter no class has", true, false, '4', 'X', "Add4thMd.txt", '-', false, true},
        {"passes, times off", true, false, '2', 'B', "", '-', false, false},
        {"no passes, class 1", false, false, '5', '-', "Add5thMd.txt", '-', false, false},
        {"no passes, class B", false, false, '5', 'B', "Add5thMd.txt", 'B', false, false},
        {"no passes, a letter no class has", false, false, '5', 'X', "", '-', false, true},
        {"no passes, by interval", false, true, '5', '-', "", '-', false, false},
        {"no passes, on", false, false, 'Y', '-', "", '-', false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ParameterStore p = Store();
        p.CascadeTimes = row.times;
        p.ThirdModeTimesClass = row.timesClass;
        const CascadeModeTimes t = CascadeModeTimesOf(p, row.passes, row.intervals);
        EXPECT_EQ(t.name, row.file);
        if (!t.name.empty()) {
            EXPECT_EQ(t.classLetter, row.letter);
        }
        EXPECT_EQ(t.namedByClass, row.namedByClass);
        EXPECT_EQ(t.letterOfNoClass, row.letterOfNoClass);
        // Without the disutilities no times go out.
        p.Disutilities = 'N';
        EXPECT_EQ(CascadeModeTimesOf(p, row.passes, row.intervals).name, "");
    }
}

}  // namespace
}  // namespace kez
