// The record of where each element of "Param.txt" came from: a line and a flag
// per element by its place in the key table, and the values the store held when
// the record was made. Every element has a place of its own, found alike by its
// key and index and by its name as a save writes it.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "params/given_elements.h"
#include "params/parameter_keys.h"
#include "params/parameter_store.h"

namespace kez {
namespace {

using Id = ParameterKeyId;

TEST(GivenElements, EveryElementOfTheKeyTableKeepsItsOwnLineAndValue) {
    ParameterStore store;
    SetParameterDefaults(store);
    GivenElementRecord record;
    record.Start(store);
    // Each element on a line of its own, every third one built-in.
    int line = 0;
    for (const ParameterKey& key : ParameterKeys()) {
        for (const ParameterIndex& index : ElementsOf(key)) {
            ++line;
            record.Note(key, index, line, line % 3 == 0);
        }
    }
    ASSERT_GT(line, 7000);
    line = 0;
    for (const ParameterKey& key : ParameterKeys()) {
        for (const ParameterIndex& index : ElementsOf(key)) {
            ++line;
            const std::string name = WrittenElementName(key, index);
            SCOPED_TRACE(name);
            const std::optional<GivenElement> byIndex = record.Find(key, index);
            const std::optional<GivenElement> byName = record.Find(name);
            ASSERT_TRUE(byIndex && byName);
            EXPECT_EQ(byIndex->Line, line);
            EXPECT_EQ(byIndex->BuiltIn, line % 3 == 0);
            EXPECT_EQ(byIndex->Value, ValueAt(key.slot(store, index)));
            EXPECT_EQ(byName->Line, byIndex->Line);
            EXPECT_EQ(byName->BuiltIn, byIndex->BuiltIn);
            EXPECT_EQ(byName->Value, byIndex->Value);
        }
    }
}

// The values are those of the store when the record was made: a refusal tells
// a value set since the load from the value the line gave.
TEST(GivenElements, KeepsTheValuesTheStoreHeldWhenItWasMade) {
    ParameterStore store;
    SetParameterDefaults(store);
    store.MaxThreads = 9;
    store.PurpName[3] = "Shop";
    store.ClassList[3] = 'T';
    GivenElementRecord record;
    record.Start(store);
    record.Note(KeyOf(Id::MaxThreads), {}, 12, false);
    record.Note(KeyOf(Id::PurpName), {3}, 40, false);
    record.Note(KeyOf(Id::ClassList), {3}, 1455, false);
    store.MaxThreads = 2;
    store.PurpName[3] = "Work";
    store.ClassList[3] = 'Q';
    EXPECT_EQ(record.Find(KeyOf(Id::MaxThreads), {})->Value, ParameterValue(9));
    EXPECT_EQ(record.Find("PurpName[3]")->Value, ParameterValue(std::string("Shop")));
    EXPECT_EQ(record.Find("ClassList[3]")->Value, ParameterValue('T'));
    EXPECT_EQ(record.Find("ClassList[3]")->Line, 1455);
}

TEST(GivenElements, NamesThatNameNoElementOrAnElementWithoutARecordFindNone) {
    GivenElementRecord record;
    EXPECT_TRUE(record.Empty());
    EXPECT_FALSE(record.Find("MaxThreads[1]"));  // nothing read yet
    record["ClassList[3]"] = {1455, 'T'};
    EXPECT_FALSE(record.Empty());
    ASSERT_TRUE(record.Find("ClassList[3]"));
    EXPECT_EQ(record.Find("classlist[3]")->Line, 1455);  // keys are found without regard to case
    struct Case {
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {"ClassList[2]", "an element of the key without a record"},
        {"MaxThreads[1]", "a key without a record"},
        {"ClassList[99]", "an index outside the key's"},
        {"ClassList[0]", "an index below the key's"},
        {"ClassList[3,1]", "more indices than the key has"},
        {"Beta[1]", "fewer indices than the key has"},
        {"MaxThreads[2]", "a key of no index other than [1]"},
        {"ClassList[3", "no closing bracket"},
        {"ClassList3]", "no opening bracket"},
        {"ClassList[x]", "an index not a number"},
        {"ClassList[3,]", "an empty index"},
        {"NoSuchKey[1]", "no key of the name"},
        {"", "no name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        EXPECT_FALSE(record.Find(c.name));
    }
    EXPECT_THROW((record["NoSuchKey[1]"] = {1, 'T'}), std::invalid_argument);
}

// A record set element by element (as a test sets what a load gave) holds the
// value in the element's own type, and a built-in value as such.
TEST(GivenElements, AnElementSetByNameHoldsItsValueInTheElementsType) {
    GivenElementRecord record;
    record["FreeSpeedMultiplier[1]"] = {0, 0.5, true};
    record["TransitInterval[1]"] = {1365, 5.0};  // an element of whole numbers
    record["Beta[3,2]"] = {800, -0.25};
    const std::optional<GivenElement> free = record.Find(KeyOf(Id::FreeSpeedMultiplier), {});
    ASSERT_TRUE(free);
    EXPECT_EQ(free->Value, ParameterValue(0.5));
    EXPECT_TRUE(free->BuiltIn);
    EXPECT_EQ(free->Line, 0);
    EXPECT_EQ(record.Find("TransitInterval[1]")->Value, ParameterValue(5));
    EXPECT_EQ(record.Find("Beta[3,2]")->Value, ParameterValue(-0.25));
    EXPECT_EQ(record.Find("Beta[3,2]")->Line, 800);
    EXPECT_FALSE(record.Find("Beta[2,3]"));
}

}  // namespace
}  // namespace kez
