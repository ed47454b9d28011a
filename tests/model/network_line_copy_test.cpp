// The line copier of the pass's network file: a source it cannot walk stops the
// copy with "Problem reading network file." and a detail that names the file
// once, the line, and what of the line could not be read.
#include "model/network/network_line_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/messages/step_guard.h"
#include "model/network/network_format.h"
#include "support/network_fixture.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

// Walks every record of both sections as the writers of the copies do.
void Walk(NetworkLineCopy& copy) {
    copy.CopyHeader([](std::string&) {});
    std::vector<int> values;
    while (copy.NextRecord(copy.NodeFields(), values)) {
        copy.PutRecord(values);
        copy.CopyLines(values[5] + 1);
    }
    while (copy.NextRecord(copy.LinkFields(), values)) {
        copy.PutRecord(values);
        copy.CopyLines(values[7] + 1 + values[8]);
    }
    copy.CopyRest();
}

// The number of the line that holds `at`.
int LineOf(const std::string& text, const std::string& at) {
    const std::size_t pos = std::min(text.find(at), text.size());
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n')) + 1;
}

TEST(NetworkLineCopy, AnUnreadableSourceNamesTheFileTheLineAndWhat) {
    const std::string good = fixture::SmallNetwork("Vux 1.09").Text();
    struct Case {
        const char* name;
        std::string text;
        int line;
        std::string what;
    };
    // Node 3's record line (above its label) with a letter for its number.
    std::string letter = good;
    const std::size_t label = letter.find("\r\nMain & First");
    const std::size_t record = letter.rfind('\n', label - 1) + 1;
    std::string line = letter.substr(record, label - record);
    line.replace(line.find(" 3 1 "), 5, " x 1 ");
    letter.replace(record, label - record, line);
    const std::string cut = good.substr(0, good.find("Main & Third"));
    // The marker line with a TAB after it, as some editors leave it.
    std::string tab = good;
    tab.insert(tab.find("END OF APPLICATION") + 18, "\t");
    const std::vector<Case> cases = {
        {"letter in a node record", letter, LineOf(letter, line), "node number not a 32-bit integer"},
        {"cut in the node section", cut, LineOf(cut, "\x01"), "the file ends early"},
        {"marker with a TAB after it", tab, LineOf(tab, "END OF APPLICATION"),
         "\"END OF APPLICATION\" has blanks or TABs after it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::Project p;
        const std::string path = p.folder + "Net.dta";
        fixture::WriteFile(path, c.text);
        const auto net = std::make_unique<NetworkState>();
        net->NetworkFileName = path;
        SetNetworkVersionFlags(*net, 9);
        std::string out;
        NetworkLineCopy copy(*net, [&](std::string_view text) { out.append(text); });
        copy.Open(p.ctx.files);
        try {
            Walk(copy);
            ADD_FAILURE() << "the walk went through";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "Problem reading network file.");
            EXPECT_EQ(e.file(), path + " line " + std::to_string(c.line) + ": " + c.what);
        }
    }
}

}  // namespace
}  // namespace kez
