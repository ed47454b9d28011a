// The reader of one line of "Param.txt": the key and its index items, then each
// value into its element. The reader is forgiving: a line that names no key is
// skipped, an unreadable value reads as blank, 0 or empty, and index items
// outside a key's dimensions fill nothing; each such line or value is a finding
// (ParameterFindings) that the run names in its History.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

#include "model/text/text_format.h"
#include "params/parameter_letters.h"
#include "params/parameter_switches.h"
#include "run/project/parameter_file.h"
#include "run/project/parameter_finding_words.h"

namespace kez {

void NoteParameterLine(const ParameterLine& line, const std::string& afterNumber) {
    if (line.findings) line.findings->Add("Param.txt line " + std::to_string(line.number) + afterNumber);
}

namespace {

constexpr std::size_t kKeyLength = 30;
constexpr std::size_t kIndexLength = 30;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsParameterTrimmed(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsParameterTrimmed(s.back())) s.remove_suffix(1);
    return s;
}

// A bound of an index item: a decimal integer, 0 when it is none.
int ReadBound(std::string_view text) {
    std::int64_t v = 0;
    if (!ParseInteger(Trim(text), v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(v);
}

// A text of the file as a finding quotes it: cut, so that a finding stays one
// short line, a TAB shown as a blank and other control characters as '?'.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kQuotedMax = 60;
    std::string quoted = ControlsShown(text.substr(0, std::min(text.size(), kQuotedMax)));
    if (text.size() > kQuotedMax) quoted += "...";
    return quoted;
}

// The element an index names, as the writer writes it: "EquilibriumIter[1]", "Beta[3,2]".
std::string ElementName(const ParameterKey& key, const ParameterIndex& index) { return WrittenElementName(key, index); }

// The key with its dimensions: "PurpName[1-8]", "Beta[1-10,1-8]".
std::string KeyDimensions(const ParameterKey& key) {
    std::string text(key.name);
    text.push_back('[');
    for (int d = 0; d < key.rank; ++d) {
        const ParameterDimension dim = key.dims[static_cast<std::size_t>(d)];
        if (d > 0) text.push_back(',');
        text += std::to_string(dim.low) + "-" + std::to_string(dim.high);
    }
    text.push_back(']');
    return text;
}

// The key and index list as the line writes them: the text up to its first "]".
std::string WrittenKey(const ParameterLine& line) {
    std::string_view text(line.text);
    const std::size_t close = text.find(']');
    text = close == std::string_view::npos ? text.substr(0, text.find('\t')) : text.substr(0, close + 1);
    return Quoted(Trim(text));
}

// A numeric field that reads as 0 because it is missing or no number of the key's kind.
void NoteUnreadable(const ParameterLine& line, std::string_view field, bool whole, const ParameterKey& key,
                    const ParameterIndex& index) {
    if (!line.findings) return;
    const std::string element = ElementName(key, index);
    if (field.empty()) {
        NoteParameterLine(line, ": no value for " + element + ", read as 0");
        return;
    }
    double x = 0.0;
    const char* why = !whole                       ? " not a number"
                      : ParseWholeNumber(field, x) ? " out of range"
                      : ParseReal(field, x)        ? " not a whole number"
                                                   : " not a number";
    NoteParameterLine(line, ": value " + Quoted(field) + " of " + element + why + ", read as 0");
}

}  // namespace

bool ParseParameterWhole(std::string_view field, int& value) {
    double x = 0.0;
    value = 0;
    if (!ParseWholeNumber(field, x) || x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) {
        return false;
    }
    value = static_cast<int>(x);
    return true;
}

namespace {

// The trimmed field as a 32-bit integer, written in any number form ("10",
// "10.0", "1e1", as a save writes a real); 0, and a finding, when it is none.
int ReadInteger(const ParameterLine& line, std::string_view field, const ParameterKey& key,
                const ParameterIndex& index) {
    int v = 0;
    if (!ParseParameterWhole(field, v)) NoteUnreadable(line, field, true, key, index);
    return v;
}

// The element is given by this line: an element an earlier line gave is a repeat
// of that line (the last line's value is the one kept).
void NoteGiven(ParameterLine& line, const ParameterKey& key, const ParameterIndex& index, const ParameterSlot& slot) {
    if (!line.givenAt) return;
    const void* address = std::visit([](auto* p) { return static_cast<const void*>(p); }, slot);
    int& at = (*line.givenAt)[address];
    const int earlier = at;
    at = line.number;
    if (earlier == 0 || earlier == line.number) return;
    for (ParameterLine::Repeat& r : line.repeats) {
        if (r.earlierLine == earlier) {
            ++r.elements;
            return;
        }
    }
    line.repeats.push_back({earlier, ElementName(key, index), 1});
}

// A switch value that is neither 'Y' nor 'N' (a lower-case 'y', say) is stored as
// written and read by the rule of its key: a finding that names the rule, unless
// the rule reads it as its capital (an 'n' of a switch that is yes only for 'Y').
// A blank is no finding here: the writer writes a switch that holds none so (an
// empty field is named as such, NoteEmptyFlag).
void NoteSwitchValue(const ParameterLine& line, const ParameterKey& key, const ParameterIndex& index, char c,
                     std::string_view field) {
    if (!line.findings || c == 'Y' || c == 'N' || IsParameterTrimmed(c)) return;
    const std::string head = ": value " + Quoted(Trim(field)) + " of " + ElementName(key, index) + " not Y or N, ";
    switch (SwitchReadingOf(IdOf(key))) {
        case SwitchReading::NotASwitch: return;
        case SwitchReading::YesOnlyForY:
            if (c != 'n') NoteParameterLine(line, head + "read as N (" + std::string(key.name) + " is yes only for Y)");
            return;
        case SwitchReading::NoOnlyForN:
            if (c != 'y') NoteParameterLine(line, head + "read as Y (" + std::string(key.name) + " is no only for N)");
            return;
        case SwitchReading::AskedBothWays:
            NoteParameterLine(line, head + "refused at the run's start (some steps ask " + std::string(key.name) +
                           " for Y, others for N)");
            return;
    }
}

// A letter outside its key's set (params/parameter_letters.h) is stored as
// written: a finding that says how every step reads it, or that a run refuses
// it. A blank is none of these: a save writes a key without a default so (an
// empty field is named as such, NoteEmptyFlag).
void NoteLetterValue(const ParameterLine& line, const ParameterKey& key, const ParameterIndex& index, char c,
                     std::string_view field) {
    if (!line.findings || IsParameterTrimmed(c)) return;
    const LetterKey* entry = LetterKeyOf(IdOf(key));
    if (entry == nullptr || LetterKnown(*entry, c)) return;
    const std::string head =
        ": value " + Quoted(Trim(field)) + " of " + ElementName(key, index) + " not one of " + LetterList(*entry) + ", ";
    if (entry->reading == LetterReading::OneWay) {
        NoteParameterLine(line, head + "read as " + std::string(entry->otherwise));
    } else {
        NoteParameterLine(line, head + "refused at the run's start (" + std::string(entry->otherwise) + ")");
    }
}

// What a switch or a letter that holds a blank is read as: "N (DoPurpose is yes
// only for Y)", "N (no refinement)", "blank".
std::string BlankReading(const ParameterKey& key) {
    const std::string name(key.name);
    switch (SwitchReadingOf(IdOf(key))) {
        case SwitchReading::YesOnlyForY: return "N (" + name + " is yes only for Y)";
        case SwitchReading::NoOnlyForN: return "Y (" + name + " is no only for N)";
        case SwitchReading::AskedBothWays: return "blank (some steps ask " + name + " for Y, others for N)";
        case SwitchReading::NotASwitch:
            if (const LetterKey* entry = LetterKeyOf(IdOf(key)); entry && entry->reading == LetterReading::OneWay) {
                return std::string(entry->otherwise);
            }
            break;
    }
    return "blank";
}

// An empty field of a switch or a letter (no character at all, where a save
// writes a blank for a value that holds none) is read as a blank: a finding that
// says what the blank is read as, as for the same value missing at the line's end.
void NoteEmptyFlag(const ParameterLine& line, const ParameterKey& key, const ParameterIndex& index) {
    if (!line.findings) return;
    // An element whose default is itself a blank reads as a file that lacks the
    // key reads, and earlier versions saved such an element as an empty field: it
    // is named, and the save writes the blank, so that the next run reads the file
    // as written.
    const auto defaults = std::make_unique<ParameterStore>();
    SetParameterDefaults(*defaults);
    const bool blankByDefault = IsParameterTrimmed(*std::get<char*>(key.slot(*defaults, index)));
    NoteParameterLine(line, ": no value for " + ElementName(key, index) + " (an empty field), read as " + BlankReading(key) +
                   (blankByDefault ? std::string(kSavedAsBlank) : std::string()));
}

// A capital letter in ClassList[1]: class 1 (the cars) has no letter, its files
// none in their names, so the letter is passed over by every step.
void NoteClassOneLetter(const ParameterLine& line, const ParameterKey& key, const ParameterIndex& index, char c) {
    if (IdOf(key) != ParameterKeyId::ClassList || index[0] != 1 || c < 'A' || c > 'Z') return;
    NoteParameterLine(line, ": letter " + std::string(1, c) + " of ClassList[1] ignored: class 1 (the cars) has no letter; " +
                   "classes 2 to 10 take letters");
}


bool IsControl(char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7f'; }

// A field that holds a control character (a TAB parts the fields): the loader
// trims one off a value's end, and keeps one inside a text, where no one sees it;
// a finding names the first, and the run leaves such a file as written.
void NoteControlCharacter(const ParameterLine& line, const ParameterKey& key, const ParameterIndex& index,
                          std::string_view field, const ParameterSlot& slot) {
    const auto at = std::find_if(field.begin(), field.end(), IsControl);
    if (at == field.end()) return;
    std::string read;
    switch (key.kind) {
        case ParameterKind::Flag: {
            const char c = *std::get<char*>(slot);
            read = "read as " + (IsParameterTrimmed(c) ? BlankReading(key) : std::string(1, c));
            break;
        }
        case ParameterKind::Real:
        case ParameterKind::Integer:
        case ParameterKind::Byte: read = "read as " + Quoted(Trim(field)); break;
        case ParameterKind::Text:
        case ParameterKind::Text12:
        case ParameterKind::Text4: read = "kept in the text"; break;
    }
    NoteParameterLine(line, ": value " + Quoted(field) + " of " + ElementName(key, index) +
                   " holds a control character (code " + std::to_string(static_cast<unsigned char>(*at)) + "), " + read);
}

// Store the next value into `slot`, or read and drop it when there is none. A
// stored number that reads as 0 for want of one, an element the line leaves
// without a field, a letter read from a field of several characters, a cut
// text, a switch value neither Y nor N and a control character are findings. The value is kept in the line's record of what
// was taken from it.
void StoreValue(ParameterLine& line, const ParameterKey& key, const ParameterIndex& index, const ParameterSlot* slot) {
    ParameterLine::Value& taken = line.values.emplace_back();
    taken.index = index;
    taken.stored = slot != nullptr;
    taken.present = line.pos < line.text.size();  // the line ends with a TAB of its own
    taken.begin = line.pos;
    const std::string_view field = line.NextField();
    taken.length = field.size();
    if (!slot) return;  // read and dropped
    const std::size_t named = ParameterFindingCount(line);
    switch (key.kind) {
        case ParameterKind::Flag: {
            const std::string_view trimmed = Trim(field);
            const char c = trimmed.empty() ? ' ' : trimmed.front();
            // No field left on the line (values parted by blanks, or too few).
            if (!taken.present) NoteParameterLine(line, ": no value for " + ElementName(key, index) + ", read as " + BlankReading(key));
            if (field.empty() && taken.present) NoteEmptyFlag(line, key, index);
            *std::get<char*>(*slot) = c;
            NoteSwitchValue(line, key, index, c, field);
            NoteLetterValue(line, key, index, c, field);
            NoteClassOneLetter(line, key, index, c);
            // Several characters ("Y Y N", values parted by blanks): the first is read.
            if (ParameterFindingCount(line) == named && trimmed.size() > 1 && !std::any_of(trimmed.begin(), trimmed.end(), IsControl)) {
                NoteParameterLine(line, ": value " + Quoted(trimmed) + " of " + ElementName(key, index) + " read as " + std::string(1, c));
            }
            break;
        }
        case ParameterKind::Real: {
            const std::string_view trimmed = Trim(field);
            double x = 0.0;
            if (!ParseReal(trimmed, x)) {
                x = 0.0;
                NoteUnreadable(line, trimmed, false, key, index);
            }
            *std::get<double*>(*slot) = x;
            break;
        }
        case ParameterKind::Integer: *std::get<int*>(*slot) = ReadInteger(line, Trim(field), key, index); break;
        case ParameterKind::Byte:
            *std::get<std::uint8_t*>(*slot) = static_cast<std::uint8_t>(ReadInteger(line, Trim(field), key, index) & 0xFF);
            break;
        case ParameterKind::Text:
        case ParameterKind::Text12:
        case ParameterKind::Text4: {
            if (!taken.present) NoteParameterLine(line, ": no value for " + ElementName(key, index) + ", read as empty");
            const std::size_t limit =
                key.kind == ParameterKind::Text12 ? 12 : key.kind == ParameterKind::Text4 ? 4 : field.size();
            // A name longer than its key holds is cut; the finding keeps it whole for
            // the messages about it (CutParameterText).
            if (field.size() > limit) {
                NoteParameterLine(line, ": " + ElementName(key, index) + kParameterCutTo + std::to_string(limit) + kParameterCharacters + Quoted(field));
            }
            std::get<std::string*>(*slot)->assign(field.substr(0, limit));
            break;
        }
    }
    if (ParameterFindingCount(line) == named) NoteControlCharacter(line, key, index, field, *slot);
}

// The elements low..high of the last index that lie outside the key (or all of
// them, when a leading index does) are passed over: a finding.
void NoteOutside(const ParameterLine& line, const ParameterKey& key, int last, bool leadingValid, int low, int high) {
    if (!line.findings) return;
    const ParameterDimension dim = key.dims[static_cast<std::size_t>(last)];
    const std::int64_t named = high >= low ? std::int64_t{high} - low + 1 : 0;
    std::int64_t stored = 0;
    if (leadingValid) {
        const std::int64_t a = std::max(low, dim.low);
        const std::int64_t b = std::min(high, dim.high);
        if (b >= a) stored = b - a + 1;
    }
    if (named > 0 && stored == named) return;
    if (named == 0) {
        NoteParameterLine(line, " ignored: " + WrittenKey(line) + " names no element");
    } else if (stored == 0) {
        NoteParameterLine(line, " ignored: " + WrittenKey(line) + " outside " + KeyDimensions(key));
    } else {
        NoteParameterLine(line, ": " + WrittenKey(line) + " outside " + KeyDimensions(key) + ", " + std::to_string(named - stored) +
                       " of " + std::to_string(named) + " values ignored");
    }
}

// Values for the elements low..high of the last index, the leading indices fixed.
void FillRange(ParameterStore& store, ParameterLine& line, const ParameterKey& key, ParameterIndex index,
               int last, bool leadingValid, int low, int high) {
    NoteOutside(line, key, last, leadingValid, low, high);
    const ParameterDimension dim = key.dims[static_cast<std::size_t>(last)];
    // Values past the end of the dimension are never stored: stop reading there.
    const int end = high < dim.high ? high : dim.high;
    for (int e = low; e <= end; ++e) {
        index[static_cast<std::size_t>(last)] = e;
        if (leadingValid && dim.Contains(e)) {
            const ParameterSlot slot = key.slot(store, index);
            NoteGiven(line, key, index, slot);
            StoreValue(line, key, index, &slot);
        } else {
            StoreValue(line, key, index, nullptr);  // the value of an element outside the key
        }
    }
}

// The elements the line names, filled in order.
void AssignElements(ParameterStore& store, ParameterLine& line, const ParameterKey& key, ParameterIndex index) {
    if (key.rank == 0) {
        // Written [1]: one item that names element 1.
        line.itemsUsed = 1;
        line.itemDims[0] = {1, 1};
        const ParameterSlot slot = key.slot(store, index);
        NoteGiven(line, key, index, slot);
        StoreValue(line, key, index, &slot);
        if (IdOf(key) == ParameterKeyId::CascadeTimes) {
            // Older files held 'N' and 'Y'.
            if (store.CascadeTimes == 'N') store.CascadeTimes = '2';
            if (store.CascadeTimes == 'Y') store.CascadeTimes = '3';
        }
        return;
    }
    if (IdOf(key) == ParameterKeyId::ThirdModeString && line.low[2] == 0) {
        // The older two-index form [s,p-q] fills mode 3 of purposes p..q.
        line.itemsUsed = 2;
        line.itemDims = key.dims;
        line.rangeItem = 1;
        index[2] = 3;
        index[0] = line.low[0];
        FillRange(store, line, key, index, 1, key.dims[0].Contains(index[0]), line.low[1], line.high[1]);
        return;
    }
    const int last = key.rank - 1;
    line.itemsUsed = key.rank;
    line.itemDims = key.dims;
    line.rangeItem = last;
    bool leadingValid = true;
    for (int d = 0; d < last; ++d) {
        const auto u = static_cast<std::size_t>(d);
        index[u] = line.low[u];
        leadingValid = leadingValid && key.dims[u].Contains(index[u]);
    }
    const auto l = static_cast<std::size_t>(last);
    FillRange(store, line, key, index, last, leadingValid, line.low[l], line.high[l]);
}

}  // namespace

void ParameterLine::SkipToNextField() {
    const std::size_t tab = text.find('\t', pos);
    pos = tab == std::string::npos ? text.size() : tab + 1;
}

std::string_view ParameterLine::NextField() {
    const std::size_t tab = text.find('\t', pos);
    if (tab == std::string::npos) return {};
    std::string_view field(text.data() + pos, tab - pos);
    pos = tab + 1;
    return field;
}

char ParameterLine::NextFlag() {
    const std::string_view f = Trim(NextField());
    return f.empty() ? ' ' : f.front();
}

double ParameterLine::NextReal() {
    double x = 0.0;
    if (!ParseReal(Trim(NextField()), x)) return 0.0;
    return x;
}

int ParameterLine::NextInteger() {
    int v = 0;
    ParseParameterWhole(Trim(NextField()), v);
    return v;
}

void ParseParameterKey(ParameterLine& line, std::string_view lineText) {
    line.itemCount = 0;
    line.low.fill(0);
    line.high.fill(0);
    line.key = nullptr;
    line.itemsUsed = 0;
    line.rangeItem = -1;
    line.values.clear();

    const std::size_t open = lineText.find('[');
    std::string_view name = open == std::string_view::npos ? std::string_view{} : lineText.substr(0, open);
    line.key = FindParameterKey(Trim(name.substr(0, kKeyLength)));

    // A line of blanks and TABs alone is empty: no finding. One whose other
    // characters are control characters (a ^Z an old editor left, say) trims to
    // nothing too, but the planner's file holds it: named, so that the run's
    // save leaves the file as written.
    const bool empty = lineText.find_first_not_of(" \t") == std::string_view::npos;
    if (!line.key && !empty && Trim(lineText).empty()) {
        NoteParameterLine(line, " ignored: control characters alone, \"" + Quoted(lineText) + "\"" +
                                    ControlCodeNote(lineText));
    } else if (!line.key && !empty) {
        // Skipped, as the loader always did.
        if (open == std::string_view::npos) {
            NoteParameterLine(line, " ignored: \"" + Quoted(Trim(lineText)) + "\" is not key[index] TAB value");
        } else if (Trim(name).empty()) {
            NoteParameterLine(line, " ignored: no key before [");
        } else {
            NoteParameterLine(line, " ignored: unknown key " + Quoted(Trim(name)));
        }
    }

    if (line.key) {
        const std::size_t close = lineText.find(']');
        std::string_view list;
        if (open != std::string_view::npos && close != std::string_view::npos && close > open)
            list = lineText.substr(open + 1, close - open - 1);
        list = list.substr(0, kIndexLength);
        // At most four items count; further items are outside the format and ignored.
        while (!list.empty() && line.itemCount < 4) {
            const std::size_t comma = list.find(',');
            const std::string_view item = list.substr(0, comma);
            const std::size_t dash = item.find('-');
            const auto n = static_cast<std::size_t>(line.itemCount);
            if (dash == std::string_view::npos) {
                line.low[n] = line.high[n] = ReadBound(item);
            } else {
                line.low[n] = ReadBound(item.substr(0, dash));
                line.high[n] = ReadBound(item.substr(dash + 1));
            }
            ++line.itemCount;
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
    }

    line.text.assign(lineText);
    line.text.push_back('\t');
    line.pos = 0;
    line.SkipToNextField();
}

void AssignParameter(ParameterStore& store, ParameterLine& line) {
    if (!line.key) return;
    const ParameterKey& key = *line.key;
    ParameterIndex index{};
    if (!key.slot) {  // recognised, no effect
        StoreValue(line, key, index, nullptr);
        return;
    }
    // A line without a TAB has no value fields ("EquilibriumIter[1] 3"): one finding
    // for the line, not one per value it lacks.
    ParameterFindings* const findings = line.findings;
    if (line.pos == line.text.size()) {
        const char* read = key.kind == ParameterKind::Flag   ? "blank"
                           : key.kind == ParameterKind::Real ||
                                     key.kind == ParameterKind::Integer || key.kind == ParameterKind::Byte
                               ? "0"
                               : "empty";
        NoteParameterLine(line, ": no TAB before the value in \"" + Quoted(Trim(line.text)) + "\", read as " + read);
        line.findings = nullptr;
    }
    // Two TABs before the value: every value is read one field late and the last
    // is left over at the end of the line. One finding for the line, in place of
    // those of its shifted values. (An empty first value of a line whose fields
    // are all read is a value of its own.)
    const bool emptyFirst = line.pos < line.text.size() && line.text[line.pos] == '\t';
    ParameterFindings shifted;
    if (emptyFirst && line.findings) line.findings = &shifted;
    AssignElements(store, line, key, index);
    line.findings = findings;
    if (!emptyFirst || !findings || line.pos > line.text.size()) return;
    if (!Trim(std::string_view(line.text).substr(line.pos)).empty()) {
        NoteParameterLine(line, ": two TABs before the value in \"" + Quoted(Trim(line.text)) + "\", values read one field late");
        return;
    }
    for (std::string& text : shifted.listed) findings->Add(std::move(text));
    findings->more += shifted.more;
}

std::string_view TrimParameterText(std::string_view text) { return Trim(text); }

std::string QuotedParameterText(std::string_view text) { return Quoted(text); }

std::string ParameterElementName(const ParameterKey& key, const ParameterIndex& index) {
    return ElementName(key, index);
}

void ReadParameterValue(ParameterLine& line, const ParameterKey& key, const ParameterIndex& index,
                        const ParameterSlot* slot) {
    StoreValue(line, key, index, slot);
}

}  // namespace kez
