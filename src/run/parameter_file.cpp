// The reader and writer of "Param.txt". The reader is forgiving: lines that name
// no key are skipped, unreadable values read as blank, 0 or empty, and index
// items outside a key's dimensions fill nothing. The writer replaces the file
// only once the new text is completely on disk.
#include "run/parameter_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <limits>

#include "model/file_detail.h"
#include "platform/text_reader.h"
#include "model/text_format.h"
#include "reports/reports_services.h"
#include "run/intersection_tables.h"
#include "run/parameter_nests.h"

namespace kez {
namespace {

// Only the first 30 characters before '[' are looked up as the key name, and only the first 30
// characters of the index list are read.
constexpr std::size_t kKeyLength = 30;
constexpr std::size_t kIndexLength = 30;

// Every byte up to the space counts as blank, tabs and other control bytes included; the unsigned
// cast keeps bytes above 127 from reading as negative, and so as blank.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
    return s;
}

// A bound of an index item: a decimal integer, 0 when it is none.
int ReadBound(std::string_view text) {
    // Text that is not an integer, or one outside int's range such as 99999999999, gives 0, the
    // bound of no item.
    std::int64_t v = 0;
    if (!ParseInteger(Trim(text), v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(v);
}

// Exactly one field is read for every kind, also when slot is null, so the values after a
// discarded one stay in step with their elements. A Byte keeps the low 8 bits of the integer (300
// stores 44); Text12 and Text4 keep the first 12 or 4 characters, and Text keeps the whole field.
void StoreValue(ParameterLine& line, ParameterKind kind, const ParameterSlot* slot) {
    switch (kind) {
        case ParameterKind::Flag: {
            const char c = line.NextFlag();
            if (slot) *std::get<char*>(*slot) = c;
            break;
        }
        case ParameterKind::Real: {
            const double x = line.NextReal();
            if (slot) *std::get<double*>(*slot) = x;
            break;
        }
        case ParameterKind::Integer: {
            const int i = line.NextInteger();
            if (slot) *std::get<int*>(*slot) = i;
            break;
        }
        case ParameterKind::Byte: {
            const int i = line.NextInteger();
            if (slot) *std::get<std::uint8_t*>(*slot) = static_cast<std::uint8_t>(i & 0xFF);
            break;
        }
        case ParameterKind::Text:
        case ParameterKind::Text12:
        case ParameterKind::Text4: {
            std::string_view field = line.NextField();
            const std::size_t limit = kind == ParameterKind::Text12 ? 12 : kind == ParameterKind::Text4 ? 4 : field.size();
            field = field.substr(0, limit);
            if (slot) std::get<std::string*>(*slot)->assign(field);
            break;
        }
    }
}

// Values for the elements low..high of the last index, the leading indices fixed.
void FillRange(ParameterStore& store, ParameterLine& line, const ParameterKey& key, ParameterIndex index,
               int last, bool leadingValid, int low, int high) {
    // Elements below the dimension, or any element whose leading indices lie outside their own
    // dimensions, still consume their value and discard it; reading stops at dim.high. With a
    // dimension of 1..5 and an item 0-7, the value for 0 is read and dropped, 1..5 are stored, and
    // the values for 6 and 7 are left unread.
    const ParameterDimension dim = key.dims[static_cast<std::size_t>(last)];
    // Values past the end of the dimension are never stored: stop reading there.
    const int end = high < dim.high ? high : dim.high;
    for (int e = low; e <= end; ++e) {
        if (leadingValid && dim.Contains(e)) {
            index[static_cast<std::size_t>(last)] = e;
            const ParameterSlot slot = key.slot(store, index);
            StoreValue(line, key.kind, &slot);
        } else {
            StoreValue(line, key.kind, nullptr);  // the value of an element outside the key
        }
    }
}

}  // namespace

// Moves pos just past the next tab, or to the end when no tab is left.
void ParameterLine::SkipToNextField() {
    const std::size_t tab = text.find('\t', pos);
    pos = tab == std::string::npos ? text.size() : tab + 1;
}

// A field ends at a tab; with no tab left the result is empty and pos stays put, so every further
// call is empty too and NextFlag then gives a blank.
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
    std::int64_t v = 0;
    if (!ParseInteger(Trim(NextField()), v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(v);
}

// The key name is the text before the first '[', and the index list is the text between it and the
// first ']'. Items are split at commas, and a dash marks a range: "Key[2,1-5]" gives two items,
// low {2,1} and high {2,5}, while a lone number sets both bounds. On a line without a known key,
// the count and bounds stay 0.
void ParseParameterKey(ParameterLine& line, std::string_view lineText) {
    line.itemCount = 0;
    line.low.fill(0);
    line.high.fill(0);
    line.key = nullptr;

    const std::size_t open = lineText.find('[');
    std::string_view name = open == std::string_view::npos ? std::string_view{} : lineText.substr(0, open);
    line.key = FindParameterKey(Trim(name.substr(0, kKeyLength)));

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

    // The added tab ends the last value like the others, and the skip steps past the key and
    // index, leaving pos at the first value.
    line.text.assign(lineText);
    line.text.push_back('\t');
    line.pos = 0;
    line.SkipToNextField();
}

// Of the leading items only the low bound is used, and the last item's range is filled. For a
// rank-2 key, "[2,1-5]" sets elements 1..5 of the second index at element 2 of the first. An item
// the line lacks is 0, which lies outside any dimension that does not hold 0.
void AssignParameter(ParameterStore& store, ParameterLine& line) {
    if (!line.key) return;
    const ParameterKey& key = *line.key;
    if (!key.slot) {  // recognised, no effect
        StoreValue(line, key.kind, nullptr);
        return;
    }
    ParameterIndex index{};
    // A rank-0 key has one slot, and whatever index the line gives is ignored.
    if (key.rank == 0) {
        const ParameterSlot slot = key.slot(store, index);
        StoreValue(line, key.kind, &slot);
        if (IdOf(key) == ParameterKeyId::CascadeTimes) {
            // Older files held 'N' and 'Y'.
            if (store.CascadeTimes == 'N') store.CascadeTimes = '2';
            if (store.CascadeTimes == 'Y') store.CascadeTimes = '3';
        }
        return;
    }
    // A low[2] of 0 means the line gave no third item, or a third item of 0.
    if (IdOf(key) == ParameterKeyId::ThirdModeString && line.low[2] == 0) {
        // The older two-index form [s,p-q] fills mode 3 of purposes p..q.
        index[2] = 3;
        index[0] = line.low[0];
        FillRange(store, line, key, index, 1, key.dims[0].Contains(index[0]), line.low[1], line.high[1]);
        return;
    }
    const int last = key.rank - 1;
    bool leadingValid = true;
    for (int d = 0; d < last; ++d) {
        const auto u = static_cast<std::size_t>(d);
        index[u] = line.low[u];
        leadingValid = leadingValid && key.dims[u].Contains(index[u]);
    }
    const auto l = static_cast<std::size_t>(last);
    FillRange(store, line, key, index, last, leadingValid, line.low[l], line.high[l]);
}

// Applies the text on top of the store as it stands: no defaults are set first, so keys the text
// does not name keep their values.
void ApplyParameterText(ParameterStore& store, std::string_view text) {
    TextReader reader = TextReader::FromString(std::string(text));
    ParameterLine line;
    std::string lineText;
    while (reader.ReadLine(lineText)) {
        ParseParameterKey(line, lineText);
        AssignParameter(store, line);
    }
}

// When the file cannot be opened, ParametersProblem tells a missing project folder (an empty
// folder name is checked as ".") apart from a file that exists but cannot be read and one that is
// not there. The store is untouched, since defaults are set only after a successful open.
bool ReadParameterFile(Context& ctx) {
    TextReader reader;
    const std::string path = ctx.files.Resolve(ctx.run.ProjectFolder, "Param.txt");
    if (!reader.Open(path)) {
        std::error_code ec;
        const std::string& folder = ctx.run.ProjectFolder;
        if (!std::filesystem::is_directory(folder.empty() ? "." : folder, ec)) {
            ctx.run.ParametersProblem = FileDetail(folder, 0, "project folder does not exist");
        } else {
            ctx.run.ParametersProblem = FileDetail(path, 0, ctx.files.Exists(path) ? "cannot be read" : "not found");
        }
        return false;
    }
    SetParameterDefaults(ctx.params);
    ParameterLine line;
    std::string lineText;
    while (reader.ReadLine(lineText)) {
        ParseParameterKey(line, lineText);
        AssignParameter(ctx.params, line);
    }
    reader.Close();
    // TripDistance is 'Y' after every read, whatever the file gave.
    ctx.params.TripDistance = 'Y';
    UpdateTransitUse(ctx);
    return true;
}

// Each stage runs only when the ones before it succeeded; EmissionClassTables is cleared just
// before the emission factors load, whatever the file gave.
bool LoadParameters(Context& ctx) {
    ctx.run.ParametersProblem.clear();
    if (!ReadParameterFile(ctx)) return false;
    if (!ReadIntersectionTables(ctx)) return false;
    ctx.params.EmissionClassTables = false;
    return LoadEmissionFactors(ctx);
}

namespace {

// Each value is preceded by a tab, the separator the reader splits fields on. A Byte is written as
// its number, and the default case covers the three text kinds.
void AppendValue(std::string& out, const ParameterKey& key, const ParameterSlot& slot) {
    out.push_back('\t');
    switch (key.kind) {
        case ParameterKind::Flag: {
            // A flag that holds no character (a key without a default that the file
            // lacked) or a blank is written as an empty value, which reads back as a
            // blank: never a NUL or another control byte in the file.
            const char flag = *std::get<char*>(slot);
            if (!IsTrimmed(flag)) out.push_back(flag);
            break;
        }
        case ParameterKind::Real: out += FormatDefaultReal(*std::get<double*>(slot)); break;
        case ParameterKind::Integer: out += std::to_string(*std::get<int*>(slot)); break;
        case ParameterKind::Byte: out += std::to_string(static_cast<int>(*std::get<std::uint8_t*>(slot))); break;
        default: out += *std::get<std::string*>(slot); break;
    }
}

void AppendLines(std::string& out, ParameterStore& store, const ParameterLineForm& form) {
    // A form without a key writes an empty line.
    if (form.key == ParameterKeyId::None) {
        out += "\r\n";
        return;
    }
    const ParameterKey& key = KeyOf(form.key);
    ParameterIndex index{};
    // A form of chunk 0 writes one line, "name[1]" and the single value; the reader ignores the
    // index of a rank-0 key.
    if (form.chunk == 0) {
        out += key.name;
        out += "[1]";
        AppendValue(out, key, key.slot(store, index));
        out += "\r\n";
        return;
    }
    const int last = key.rank - 1;
    // Leading indices over their whole dimensions, the first outermost.
    for (int d = 0; d < last; ++d) index[static_cast<std::size_t>(d)] = key.dims[static_cast<std::size_t>(d)].low;
    for (;;) {
        // Each line holds chunk elements of the last index: first 1, last 10 and chunk 5 give
        // "[i,1-5]" and "[i,6-10]", and with chunk 1 the item has no dash.
        for (int a = form.first; a <= form.last; a += form.chunk) {
            const int b = a + form.chunk - 1;
            out += key.name;
            out.push_back('[');
            for (int d = 0; d < last; ++d) {
                out += std::to_string(index[static_cast<std::size_t>(d)]);
                out.push_back(',');
            }
            out += std::to_string(a);
            if (form.chunk > 1) {
                out.push_back('-');
                out += std::to_string(b);
            }
            out.push_back(']');
            for (int e = a; e <= b; ++e) {
                index[static_cast<std::size_t>(last)] = e;
                AppendValue(out, key, key.slot(store, index));
            }
            out += "\r\n";
        }
        // The leading indices count like an odometer, the innermost fastest, each wrapping to its
        // low bound; when the outermost wraps, all combinations have been written. A rank-1 key
        // has no leading index, so d starts at -1 and one round is made.
        int d = last - 1;
        while (d >= 0) {
            const auto u = static_cast<std::size_t>(d);
            if (++index[u] <= key.dims[u].high) break;
            index[u] = key.dims[u].low;
            --d;
        }
        if (d < 0) break;
    }
}

}  // namespace

std::string FormatParameterFile(const ParameterStore& store) {
    // The slots give mutable access; the writer only reads through them.
    ParameterStore& readOnly = const_cast<ParameterStore&>(store);
    std::string out;
    // The reserve only avoids regrowing a large text; the result is the same without it.
    out.reserve(200000);
    for (const ParameterLineForm& form : ParameterLineForms()) AppendLines(out, readOnly, form);
    return out;
}

std::string ParameterFilePath(Context& ctx) { return ctx.files.Resolve(ctx.run.ProjectFolder, "Param.TXT"); }

// The text is written in full to Param.TXT.tmp in the project folder, checked after both the flush
// and the close, then renamed over the target. On any failure the temp file is removed if it was
// made, and false is returned. The temp path is invalidated in ctx.files before the rename, and
// the target after a successful one.
bool WriteParameterFile(Context& ctx) {
    const std::string text = FormatParameterFile(ctx.params);
    const std::string target = ParameterFilePath(ctx);
    const std::string temp = NormaliseFolder(ctx.run.ProjectFolder) + "Param.TXT.tmp";
    bool created = false;
    bool written = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        created = static_cast<bool>(out);
        if (created) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.flush();
            written = static_cast<bool>(out);
            out.close();
            written = written && !out.fail();
        }
    }
    ctx.files.Invalidate(temp);
    if (!written || !ctx.files.Rename(temp, target)) {
        if (created) ctx.files.Remove(temp);
        return false;
    }
    ctx.files.Invalidate(target);
    return true;
}

}  // namespace kez
