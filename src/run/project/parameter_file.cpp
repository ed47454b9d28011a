// The loader of "Param.txt": the defaults, then every line in file order, each
// read by the line reader (ParseParameterKey, AssignParameter) and compared with
// what was taken from it (LineReadOtherwise); what it passes over or reads
// otherwise than written is a finding that the run names in its History.
//
// A written file holds only what the load read, so a line read otherwise than
// written would be gone from it (a misspelt key, a key in quotes, "1,5" saved
// as the 0 it was read as), and with it the planner's text and the evidence of
// the mistake. The window's Save, which the planner asks for, writes all the
// same; the save a run makes at its start leaves such a file as written and
// says so in the History (SaveParametersAtRunStart). A key given on two lines
// is no such line: the later line is read as written, as the examples' appended
// lines are.
#include "run/project/parameter_file.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "model/messages/file_detail.h"
#include "platform/input_open.h"
#include "platform/text_reader.h"
#include "reports/reports_services.h"
#include "run/project/intersection_tables.h"
#include "run/project/parameter_finding_words.h"
#include "run/project/parameter_line_check.h"
#include "run/project/parameter_nests.h"

namespace kez {

void ParameterFindings::Add(std::string text) {
    if (firstMisread.empty() && ParameterFindingMisread(text)) firstMisread = text;
    if (firstRounded.empty() && ParameterFindingRounded(text)) firstRounded = text;
    if (listed.size() < kMaxListed) {
        listed.push_back(std::move(text));
    } else {
        ++more;
    }
}

std::vector<std::string> ParameterFindings::Lines() const {
    std::vector<std::string> lines = listed;
    if (more > 0) lines.push_back("Param.txt: " + std::to_string(more) + " more lines or values ignored or misread");
    return lines;
}

bool ParameterFindingMisread(std::string_view finding) {
    return !finding.starts_with(kParameterRepeatHead) && !ParameterFindingRounded(finding) && !ParameterFindingLeftOut(finding);
}

bool ParameterFindingRounded(std::string_view finding) {
    return finding.find(kKeptAsWritten) != std::string_view::npos;
}

bool ParameterFindingLeftOut(std::string_view finding) { return finding.find(kSavedAsBlank) != std::string_view::npos; }

namespace {

// One finding for each earlier line whose elements the line gives again.
void NoteRepeats(const ParameterLine& line) {
    if (!line.findings) return;
    for (const ParameterLine::Repeat& r : line.repeats) {
        const int others = r.elements - 1;
        const std::string more = others == 0   ? std::string()
                                 : others == 1 ? std::string(" and 1 more element")
                                               : " and " + std::to_string(others) + " more elements";
        line.findings->Add(std::string(kParameterRepeatHead) + std::to_string(r.earlierLine) + " and " + std::to_string(line.number) +
                           " both give " + r.element + more + ": line " + std::to_string(line.number) +
                           " is read");
    }
}

// Every element of the store, as the load that gave `givenAt` (each element's
// line by its slot) left it.
GivenElementRecord ElementsAsRead(ParameterStore& store, const std::unordered_map<const void*, int>& givenAt) {
    GivenElementRecord elements;
    elements.Start(store);
    for (const ParameterKey& key : ParameterKeys()) {
        for (const ParameterIndex& index : ElementsOf(key)) {
            const ParameterSlot slot = key.slot(store, index);
            const void* address = std::visit([](auto* v) { return static_cast<const void*>(v); }, slot);
            const auto given = givenAt.find(address);
            const bool builtIn = given == givenAt.end();
            elements.Note(key, index, builtIn ? 0 : given->second, builtIn);
        }
    }
    return elements;
}

void ApplyLines(ParameterStore& store, TextReader& reader, ParameterFindings* findings) {
    ParameterLine line;
    line.findings = findings;
    if (findings) line.givenAt = &findings->givenAt;
    std::string lineText;
    while (reader.ReadLine(lineText)) {
        ++line.number;
        line.repeats.clear();
        const std::size_t named = ParameterFindingCount(line);
        ParseParameterKey(line, lineText);
        AssignParameter(store, line);
        // A line that no finding has named yet is compared with what was taken from it.
        if (findings && ParameterFindingCount(line) == named) {
            const std::string otherwise = LineReadOtherwise(line, store);
            if (!otherwise.empty()) NoteParameterLine(line, otherwise);
        }
        NoteRepeats(line);
    }
}

}  // namespace

void ApplyParameterText(ParameterStore& store, std::string_view text, ParameterFindings* findings) {
    TextReader reader = TextReader::FromString(std::string(text));
    ApplyLines(store, reader, findings);
}

bool ReadParameterFile(Context& ctx) {
    TextReader reader;
    const std::string path = ctx.files.Resolve(ctx.run.ProjectFolder, "Param.txt");
    if (!reader.Open(path)) {
        std::error_code ec;
        const std::string& folder = ctx.run.ProjectFolder;
        // The folder without its separator: "Base/Param.txt/" names the file "Base/Param.txt".
        const std::string named = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
        if (!folder.empty() && std::filesystem::is_regular_file(named, ec)) {
            ctx.run.ParametersProblem = FileDetail(named, 0, "is a file; the project folder that holds it is expected");
        } else if (!std::filesystem::is_directory(folder.empty() ? "." : folder, ec)) {
            ctx.run.ParametersProblem = FileDetail(folder, 0, "project folder does not exist");
        } else if (std::filesystem::is_directory(path, ec)) {
            ctx.run.ParametersProblem = FileDetail(path, 0, "is a folder; the project's parameters are a file of this name");
        } else if (!reader.NotAFile().empty()) {
            ctx.run.ParametersProblem = FileDetail(path, 0, NotAFileDetail(reader.NotAFile()));
        } else {
            ctx.run.ParametersProblem = FileDetail(path, 0, ctx.files.Exists(path) ? "cannot be read" : "not found");
        }
        return false;
    }
    SetParameterDefaults(ctx.params);
    const std::string_view text = reader.Data();
    ctx.run.EmptyParameterFile = std::all_of(text.begin(), text.end(), IsParameterTrimmed) ? path : std::string();
    ParameterFindings findings;
    ApplyLines(ctx.params, reader, &findings);
    ctx.run.ParameterFileFindings = findings.Lines();
    ctx.run.ParameterFileMisread = findings.firstMisread;
    ctx.run.ParameterFileRounded = findings.firstRounded;
    ctx.run.GivenElements = ElementsAsRead(ctx.params, findings.givenAt);
    reader.Close();
    ctx.params.TripDistance = 'Y';
    UpdateTransitUse(ctx);
    return true;
}

bool LoadParameters(Context& ctx) {
    ctx.run.ParametersProblem.clear();
    ctx.run.TableFileFindings.clear();
    if (!ReadParameterFile(ctx)) return false;
    if (!ReadIntersectionTables(ctx)) return false;
    ctx.params.EmissionClassTables = false;
    return LoadEmissionFactors(ctx);
}

std::string CutParameterText(const Context& ctx, std::string_view element) {
    const std::string head = ": " + std::string(element) + std::string(kParameterCutTo);
    for (const std::string& finding : ctx.run.ParameterFileFindings) {
        const std::size_t at = finding.find(head);
        if (at == std::string::npos) continue;
        const std::size_t text = finding.find(kParameterCharacters, at + head.size());
        if (text != std::string::npos) return finding.substr(text + std::string_view(kParameterCharacters).size());
    }
    return {};
}

}  // namespace kez
