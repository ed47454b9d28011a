// Where a refusal says an element of "Param.txt" came from (ElementWords), for
// the forms a planner's file takes: each element on its line, a key left out, a
// key given twice, a value set after the load, and the file the save wrote anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "model/context.h"
#include "model/parameter_checks.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "run/project/parameter_file.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using Id = ParameterKeyId;

// The lines of a CR LF text, the first at [0].
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find("\r\n", at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The number of the last line that begins with `start`; 0 when none does.
int LastLine(const std::vector<std::string>& lines, const std::string& start) {
    int found = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].starts_with(start)) found = static_cast<int>(k) + 1;
    }
    return found;
}

const void* Address(const ParameterSlot& slot) {
    return std::visit([](auto* v) { return static_cast<const void*>(v); }, slot);
}

// Whether the key of a line of "Param.txt" has an element at `address`: the
// element's own key, or one that shares its elements ("Equalize", EqualizeArray[4]).
bool LineReaches(ParameterStore& store, const std::string& line, const void* address) {
    const ParameterKey* key = FindParameterKey(line.substr(0, line.find('[')));
    if (key == nullptr) return false;
    for (const ParameterIndex& index : ElementsOf(*key)) {
        if (Address(key->slot(store, index)) == address) return true;
    }
    return false;
}

struct Project {
    fixture::ScratchFolder scratch;
    RecordingHost host;
    Context ctx{host};
    std::string folder;
    Project() : folder(scratch.Folder()) { ctx.run.ProjectFolder = folder; }
    // "Param.txt" of the sample with the lines of `removed` keys taken out and `added` laid after.
    std::string Write(const std::vector<std::string>& removed, const std::vector<std::string>& added) {
        std::string param = fixture::ReadFile(fixture::SampleFolder() + "Param.txt");
        for (const std::string& key : removed) {
            const std::size_t at = param.find("\n" + key + "[1]\t");
            EXPECT_NE(at, std::string::npos) << key;
            if (at != std::string::npos) param.erase(at + 1, param.find("\r\n", at) + 1 - at);
        }
        for (const std::string& line : added) param += line + "\r\n";
        fixture::WriteFile(folder + "Param.txt", param);
        return param;
    }
};

// Every element of the sample's file: the line named gives the element (by its
// key or a key that shares it), and for a key of one element it is its own line.
TEST(GivenElementWords, EveryElementOfALoadNamesALineOfItsKey) {
    Project p;
    const std::vector<std::string> lines = LinesOf(p.Write({}, {}));
    ASSERT_TRUE(ReadParameterFile(p.ctx));
    const std::string on = " on Param.txt line ";
    int named = 0;
    for (const ParameterKey& key : ParameterKeys()) {
        for (const ParameterIndex& index : ElementsOf(key)) {
            const std::string words = ElementWords(p.ctx, IdOf(key), index);
            const std::string element = WrittenElementName(key, index);
            SCOPED_TRACE(words);
            const std::size_t at = words.find(on);
            if (at == std::string::npos) {
                EXPECT_NE(words.find(", the built-in value (no line of Param.txt gives it)"), std::string::npos);
                continue;
            }
            ++named;
            const int line = std::stoi(words.substr(at + on.size()));
            ASSERT_GE(line, 1);
            ASSERT_LE(line, static_cast<int>(lines.size()));
            const std::string& text = lines[static_cast<std::size_t>(line) - 1];
            EXPECT_TRUE(LineReaches(p.ctx.params, text, Address(key.slot(p.ctx.params, index)))) << text;
            if (key.rank == 0) {
                EXPECT_EQ(line, LastLine(lines, element + "\t"));
            }
        }
    }
    EXPECT_GT(named, 7000);
}

TEST(GivenElementWords, EachFormOfTheFileNamesWhereTheValueCameFrom) {
    struct Case {
        const char* name;
        std::vector<std::string> removed;
        std::vector<std::string> added;
        bool save;  // the file written anew before the words are asked
        void (*after)(ParameterStore&);  // after the load, and after the save if any
        ParameterKeyId key;
        ParameterIndex index;
        std::string words;  // "#start#": the number of the last line of the file that begins with start
        bool changeFirst = false;  // `after` before the save
    };
    const Case cases[] = {
        {"on its line", {}, {}, false, nullptr, Id::MaxThreads, {}, "MaxThreads = 64 on Param.txt line #MaxThreads[1]\t#"},
        {"a letter of a list", {}, {}, false, nullptr, Id::ClassList, {2},
         "ClassList[2] = T on Param.txt line #ClassList[1-10]\t#"},
        {"given twice: the later line", {}, {"MaxThreads[1]\t9"}, false, nullptr, Id::MaxThreads, {},
         "MaxThreads = 9 on Param.txt line #MaxThreads[1]\t9#"},
        {"a key left out", {"ActualSpeedMultiplier"}, {}, false, nullptr, Id::ActualSpeedMultiplier, {},
         "ActualSpeedMultiplier = 0, the built-in value (no line of Param.txt gives it)"},
        {"set after the load", {}, {"MaxThreads[1]\t9"}, false, [](ParameterStore& s) { s.MaxThreads = 3; },
         Id::MaxThreads, {}, "MaxThreads = 3, set after Param.txt was read (line #MaxThreads[1]\t9# gives 9)"},
        {"a text set after the load", {}, {}, false, [](ParameterStore& s) { s.HighwayName = "Other.dta"; },
         Id::HighwayName, {}, "HighwayName = Other.dta, set after Param.txt was read (line #HighwayName[1]\t# gives Town.dta)"},
        {"a key left out, set after the load", {"ActualSpeedMultiplier"}, {}, false,
         [](ParameterStore& s) { s.ActualSpeedMultiplier = 2; }, Id::ActualSpeedMultiplier, {},
         "ActualSpeedMultiplier = 2, set after Param.txt was read (no line gives it)"},
        {"saved: the line the save wrote", {}, {"MaxThreads[1]\t9"}, true, nullptr, Id::MaxThreads, {},
         "MaxThreads = 9 on Param.txt line #MaxThreads[1]\t#"},
        {"saved: a built-in value the save added", {"AccelRate"}, {}, true, nullptr, Id::AccelRate, {},
         "AccelRate = 0 on Param.txt line #AccelRate[1]\t#, the built-in value that a save added"},
        {"saved, then set", {"AccelRate"}, {}, true, [](ParameterStore& s) { s.AccelRate = 4; }, Id::AccelRate, {},
         "AccelRate = 4, set after Param.txt was read (line #AccelRate[1]\t# gives 0)"},
        {"a built-in value set, then saved", {"AccelRate"}, {}, true, [](ParameterStore& s) { s.AccelRate = 4; },
         Id::AccelRate, {}, "AccelRate = 4 on Param.txt line #AccelRate[1]\t#", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        p.Write(c.removed, c.added);
        ASSERT_TRUE(ReadParameterFile(p.ctx));
        if (c.after && c.changeFirst) c.after(p.ctx.params);
        if (c.save) {
            ASSERT_TRUE(WriteParameterFile(p.ctx));
        }
        if (c.after && !c.changeFirst) c.after(p.ctx.params);
        const std::vector<std::string> lines = LinesOf(fixture::ReadFile(p.folder + "Param.txt"));
        std::string words = c.words;
        for (std::size_t open; (open = words.find('#')) != std::string::npos;) {
            const std::size_t close = words.find('#', open + 1);
            const int line = LastLine(lines, words.substr(open + 1, close - open - 1));
            ASSERT_GT(line, 0) << words.substr(open + 1, close - open - 1);
            words.replace(open, close - open + 1, std::to_string(line));
        }
        EXPECT_EQ(ElementWords(p.ctx, c.key, c.index), words);
    }
}

}  // namespace
}  // namespace kez
