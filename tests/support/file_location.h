// The file and line a fatal message's detail begins with ("AddTiming.txt line 4: ",
// "/project/Town.dta line 12: ", or "AddTiming.txt line 4 " before the place of a
// field, "field 2: ..."), for tests that compare the rest of the box.
#pragma once

#include <regex>
#include <string>

namespace kez::fixture {

struct FileLocation {
    std::string box;   // the box without the location (and the ": " after it)
    std::string file;  // the file it named, "" when the detail names none
    std::string line;  // its line, "" when none
};

inline FileLocation SplitFileLocation(const std::string& box) {
    static const std::regex kLocation(
        R"(\n\r([^\n\r]*?\.(?:txt|TXT|dta|DTA|tmp|bin))(?: line (\d+))?(?:: |$| (?=field \d+: )))");
    std::smatch m;
    if (!std::regex_search(box, m, kLocation)) return {box, "", ""};
    const std::string before = box.substr(0, static_cast<std::size_t>(m.position(0)));
    const std::string after = m.suffix().str();
    // A detail that was the location alone leaves the message alone.
    return {after.empty() ? before : before + "\n\r" + after, m[1].str(), m[2].str()};
}

}  // namespace kez::fixture
