// The check that a line of "Param.txt" was read as written. It knows the key
// table only through the key the line names (its kind, its dimensions, its
// elements) and the values only through the loader's own read and the writer's
// own text of one value, so that a key or a kind added to the table is checked
// as the others are. The loader reads leniently (a flag is the first character
// of its field, a number that is none reads 0, a scalar key takes any index):
// each leniency that loses something the planner wrote is a difference here.
#include "run/project/parameter_line_check.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/text_reader.h"

namespace kez {
namespace {

constexpr auto npos = std::string_view::npos;

// A bound of an index item as written: a whole decimal number that an int holds, nothing else.
bool ReadBoundWhole(std::string_view text, int& bound) {
    std::int64_t v = 0;
    if (!ParseInteger(TrimParameterText(text), v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return false;
    bound = static_cast<int>(v);
    return true;
}

// Whether the key part (the line up to its first TAB) is the key's name, its
// index list and nothing else, each item read whole as the loader took it and
// naming elements of the dimension it was used for, a range only at the item
// whose range the loader fills, and exactly the items the loader used.
bool KeyPartReadAsWritten(const ParameterLine& line, std::string_view keyPart) {
    // The loader trims a control character off a name or an item at its end.
    const auto control = [](char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7f'; };
    if (std::any_of(keyPart.begin(), keyPart.end(), control)) return false;
    const std::size_t open = keyPart.find('[');
    const std::size_t close = keyPart.find(']');
    if (open == npos || close == npos || close < open) return false;
    if (TrimParameterText(keyPart.substr(0, open)).size() != line.key->name.size()) return false;
    if (!TrimParameterText(keyPart.substr(close + 1)).empty()) return false;
    std::string_view list = keyPart.substr(open + 1, close - open - 1);
    int items = 0;
    for (;;) {
        if (items >= line.itemsUsed || items >= line.itemCount) return false;
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        const std::size_t dash = item.find('-');
        int low = 0;
        int high = 0;
        if (!ReadBoundWhole(item.substr(0, dash), low)) return false;
        if (dash == npos) {
            high = low;
        } else if (!ReadBoundWhole(item.substr(dash + 1), high)) {
            return false;
        }
        const auto i = static_cast<std::size_t>(items);
        if (low != line.low[i] || high != line.high[i]) return false;
        const ParameterDimension dim = line.itemDims[i];
        if (!dim.Contains(low) || !dim.Contains(high)) return false;
        if (items == line.rangeItem ? high < low : high != low) return false;
        ++items;
        if (comma == npos) break;
        list.remove_prefix(comma + 1);
    }
    return items == line.itemsUsed && items == line.itemCount;
}

// The key and index as the loader used them: "Iterations[1]", "Beta[1,1-8]".
std::string IndexAsRead(const ParameterLine& line) {
    const ParameterKey& key = *line.key;
    std::string text(key.name);
    text.push_back('[');
    if (key.rank == 0) text.push_back('1');
    for (int i = 0; key.rank > 0 && i < line.itemsUsed; ++i) {
        const auto u = static_cast<std::size_t>(i);
        if (i > 0) text.push_back(',');
        text += std::to_string(line.low[u]);
        const int high = std::min(line.high[u], line.itemDims[u].high);
        if (i == line.rangeItem && high > line.low[u]) text += "-" + std::to_string(high);
    }
    text.push_back(']');
    return text;
}

// Whether the field, taken whole as one value of the key's kind, is the stored value.
bool FieldIsTheValue(ParameterKind kind, std::string_view field, const ParameterSlot& slot) {
    const std::string_view trimmed = TrimParameterText(field);
    switch (kind) {
        // The loader takes the first character: no other may be there.
        case ParameterKind::Flag: return trimmed.size() <= 1;
        case ParameterKind::Real: {
            double x = 0.0;
            return ParseReal(trimmed, x) && x == *std::get<double*>(slot);
        }
        // A whole number in any form; a byte holds only its low 8 bits.
        case ParameterKind::Integer: {
            int v = 0;
            return ParseParameterWhole(trimmed, v) && v == *std::get<int*>(slot);
        }
        case ParameterKind::Byte: {
            int v = 0;
            return ParseParameterWhole(trimmed, v) && v == *std::get<std::uint8_t*>(slot);
        }
        case ParameterKind::Text:
        case ParameterKind::Text12:
        case ParameterKind::Text4: return field == *std::get<std::string*>(slot);
    }
    return false;
}

// Whether `written`, read as the loader reads a value of the key, gives the stored value back.
bool ReadsBackAs(const ParameterKey& key, const ParameterIndex& index, const std::string& written,
                 const ParameterSlot& slot) {
    ParameterLine back;
    back.text = written;
    back.text.push_back('\t');
    return std::visit(
        [&](auto* element) {
            std::remove_pointer_t<decltype(element)> copy{};
            const ParameterSlot scratch = &copy;
            ReadParameterValue(back, key, index, &scratch);
            return copy == *element;
        },
        slot);
}

// A value as a finding names what it was read as: the writer's text, or a word for none.
std::string AsRead(ParameterKind kind, const std::string& written) {
    const std::string_view text = TrimParameterText(written);
    if (!text.empty()) return QuotedParameterText(text);
    return kind == ParameterKind::Flag ? "blank" : "empty";
}

}  // namespace

std::string LineReadOtherwise(const ParameterLine& line, ParameterStore& store) {
    if (!line.key || !line.key->slot) return {};
    const ParameterKey& key = *line.key;
    const std::string_view text(line.text);
    const std::string_view keyPart = text.substr(0, text.find('\t'));
    if (!KeyPartReadAsWritten(line, keyPart)) {
        return ": " + QuotedParameterText(TrimParameterText(keyPart)) + " read as " + IndexAsRead(line);
    }
    std::string written;
    for (const ParameterLine::Value& value : line.values) {
        if (!value.stored) continue;  // outside the key: the key part says so
        const ParameterSlot slot = key.slot(store, value.index);
        written.clear();
        AppendParameterValue(written, key, slot);
        if (!value.present) {
            return ": no value for " + ParameterElementName(key, value.index) + ", read as " + AsRead(key.kind, written);
        }
        const std::string_view field = text.substr(value.begin, value.length);
        const auto named = [&] {
            return ": value " + QuotedParameterText(TrimParameterText(field)) + " of " +
                   ParameterElementName(key, value.index);
        };
        if (!FieldIsTheValue(key.kind, field, slot)) return named() + " read as " + AsRead(key.kind, written);
        // What a save writes is the field itself (the loader's blanks aside), or
        // else it must read back as the stored value.
        const bool isText = std::holds_alternative<std::string*>(slot);
        const bool asField = isText ? written == field : TrimParameterText(written) == TrimParameterText(field);
        // The value was read as written; only a save would write another (a real
        // with more significant digits than a save keeps): a word of its own.
        if (!asField && !ReadsBackAs(key, value.index, written, slot)) {
            return named() + std::string(kKeptAsWritten) + std::string(TrimParameterText(written));
        }
    }
    const std::string_view rest = TrimParameterText(text.substr(std::min(line.pos, text.size())));
    if (!rest.empty()) {
        return ": more values than " + QuotedParameterText(TrimParameterText(keyPart)) +
               " takes, left over: " + QuotedParameterText(rest);
    }
    return {};
}

}  // namespace kez
