#include "model/tables/labelled_table.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/tables/table_rows.h"
#include "model/text/number_reader.h"
#include "model/text/text_format.h"

namespace kez {

TableKeyword KeywordOf(std::string_view line) {
    if (line.starts_with("END OF ROWS")) return TableKeyword::EndOfRows;
    if (line.starts_with("END OF COLUMNS")) return TableKeyword::EndOfColumns;
    if (line.starts_with("END OF TABLES")) return TableKeyword::EndOfTables;
    return TableKeyword::None;
}

std::string_view LabelOf(std::string_view line) { return line.substr(0, std::min(line.size(), kLabelLength)); }

std::string TrimLabel(std::string_view label) {
    label = LabelOf(label);
    const auto last = label.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(label.substr(0, last + 1));
}

bool SplitNumberedLabel(std::string_view line, std::string_view& label, std::int64_t& number) {
    label = LabelOf(line);
    number = 0;
    std::string_view rest = line.substr(label.size());
    const auto first = rest.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    rest = rest.substr(first);
    rest = rest.substr(0, rest.find_last_not_of(" \t") + 1);
    return ParseInteger(rest, number);
}

void ReadNumberedLabels(FileSystem& files, const std::string& given,
                        const std::function<void(std::string_view, std::int64_t)>& take) {
    const std::string path = files.Resolve(given);
    TextReader in;
    if (!in.Open(path)) throw FileError(path, "Cannot find " + path);
    std::string line;
    while (in.ReadLine(line)) {
        if (line.empty()) continue;
        std::string_view label;
        std::int64_t number = 0;
        if (!SplitNumberedLabel(line, label, number)) throw FileError(path, "Problem reading " + path);
        take(label, number);
    }
}

namespace {

// Characters 12..30 of an "END OF ROWS" line, where its class marks stand.
std::string_view ClassMarksOf(std::string_view endOfRowsLine) {
    constexpr std::size_t kFirst = 11;  // character 12
    const std::string_view label = LabelOf(endOfRowsLine);
    return label.size() <= kFirst ? std::string_view() : label.substr(kFirst);
}

bool IsClassLetterInUse(char c, const std::array<char, 11>& classList) {
    if (c < 'A' || c > 'Z') return false;
    for (int k = 2; k <= 10; ++k) {
        if (classList[k] == c) return true;
    }
    return false;
}

}  // namespace

int TableClassOf(std::string_view endOfRowsLine, const std::array<char, 11>& classList) {
    const std::string_view marks = ClassMarksOf(endOfRowsLine);
    for (int k = 2; k <= 10; ++k) {
        const char letter = classList[k];
        if (letter >= 'A' && letter <= 'Z' && marks.find(letter) != std::string_view::npos) return k;
    }
    return 1;
}

std::string UnknownClassMarks(std::string_view endOfRowsLine, const std::array<char, 11>& classList) {
    return UnknownClassCharacters(ClassMarksOf(endOfRowsLine), classList);
}

std::string UnknownClassCharacters(std::string_view marks, const std::array<char, 11>& classList) {
    std::string unknown;
    for (const char c : marks) {
        if (c == ' ' || c == '\t' || IsClassLetterInUse(c, classList)) continue;
        if (unknown.find(c) == std::string::npos) unknown += c;
    }
    return unknown;
}

std::string ClassLettersInUse(const std::array<char, 11>& classList) {
    std::string letters;
    for (int k = 2; k <= 10; ++k) {
        const char letter = classList[k];
        if (letter < 'A' || letter > 'Z') continue;
        letters += letters.empty() ? "letters in use: " : ", ";
        letters += letter;
    }
    return letters.empty() ? "no class has a letter" : letters;
}

std::string ClassTaken(int vehicleClass, const std::array<char, 11>& classList) {
    return vehicleClass == 1 ? "1" : std::string(1, classList[static_cast<std::size_t>(vehicleClass)]);
}

namespace {

std::string ShortReal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// A character as a line of the History shows it: itself when printable, else as
// a label's control characters are shown ("<TAB>", "<0x01>"), a blank or a byte
// above 127 by its code as well ("<0x20>").
std::string ShownCharacter(char c) {
    if (c > ' ' && c <= '~') return std::string(1, c);
    if (c == '\t') return ShownText("\t");
    char text[8];
    std::snprintf(text, sizeof text, "<0x%02X>", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string NoClassInUseWords(std::string_view unknown, std::string_view where, const std::array<char, 11>& classList) {
    std::string marks;
    for (const char c : unknown) {
        if (!marks.empty()) marks += ", ";
        marks += '"' + ShownCharacter(c) + '"';
    }
    return marks + std::string(where) + (unknown.size() == 1 ? " names" : " name") + " no class in use (" +
           ClassLettersInUse(classList) + ")";
}

std::string AmountRefusal(double value) {
    if (std::isfinite(value) && std::abs(value) <= kLargestTableAmount) return {};
    return ShortReal(value) + " is beyond " + ShortReal(kLargestTableAmount);
}

std::string ShareRefusal(double value) {
    if (value >= 0 && value <= 1) return {};
    return "share " + ShortReal(value) + " is outside 0..1";
}

std::string RangeRefusal(std::string_view what, double value, double low, double high, bool whole) {
    const bool inside = value >= low && value <= high;
    if (inside && (!whole || value == std::trunc(value))) return {};
    return std::string(what) + " " + ShortReal(value) + (inside ? " is not a whole number" : " is outside ") +
           (inside ? "" : ShortReal(low) + ".." + ShortReal(high));
}

namespace {

class TableParser {
public:
    TableParser(Context& ctx, TextReader& in, const LabelledTableGrammar& g, LabelledTableSink& sink)
        : ctx_(ctx), in_(in), g_(g), sink_(sink) {}

    bool Run() {
        for (;;) {
            std::string line;
            rows_.clear();
            columns_.clear();
            // Row labels up to "END OF ROWS".
            for (;;) {
                if (!ReadLabelLine(line)) return false;
                // Lines that hold no value after a table's last row, where the next
                // table's first row label or "END OF TABLES" stands, are passed over
                // (before the first table such a line is a label, and names nothing).
                if (tableRead_ && rows_.empty() && tableRows_.HoldsNoValue(line)) continue;
                const TableKeyword k = KeywordOf(line);
                if (k == TableKeyword::EndOfTables) {
                    if (rows_.empty()) return true;
                    return Fail(g_.messages.unexpectedEndOfTables);
                }
                if (k == TableKeyword::EndOfColumns) return Fail(g_.messages.unexpectedEndOfColumns);
                if (k == TableKeyword::EndOfRows) break;
                if (!Append(rows_, g_.maxRows, line, sink_.MatchRow(LabelOf(line)))) return false;
            }
            const int tableClass = g_.classList != nullptr ? TableClassOf(line, *g_.classList) : 0;
            if (g_.classList != nullptr) NoteUnknownClassMarks(line, tableClass);
            // Column labels up to "END OF COLUMNS".
            for (;;) {
                if (!ReadLabelLine(line)) return false;
                const TableKeyword k = KeywordOf(line);
                if (k == TableKeyword::EndOfTables) return Fail(g_.messages.unexpectedEndOfTables);
                if (k == TableKeyword::EndOfRows) return Fail(g_.messages.unexpectedEndOfRows);
                if (k == TableKeyword::EndOfColumns) break;
                if (!Append(columns_, g_.maxColumns, line, sink_.MatchColumn(LabelOf(line)))) return false;
            }
            if (rows_.empty() || columns_.empty()) return Fail(g_.messages.zeroRowsOrColumns);
            sink_.BeginTable(tableClass);
            if (!ReadNumbers()) return false;
            tableRead_ = true;
        }
    }

private:
    // Characters after "END OF ROWS" that name no class in use mark nothing: the
    // table goes to the class its other marks name, else to class 1. The History
    // and the error output name them once a run, with the class the table went to.
    void NoteUnknownClassMarks(std::string_view line, int tableClass) {
        const std::string unknown = UnknownClassMarks(line, *g_.classList);
        if (unknown.empty()) return;
        AddReadOtherwiseFinding(ctx_, ShortFileName(in_) + " line " + std::to_string(line_) + ": " +
                                          NoClassInUseWords(unknown, " after END OF ROWS", *g_.classList) +
                                          "; the table was read as class " + ClassTaken(tableClass, *g_.classList));
    }

    bool ReadLabelLine(std::string& line) {
        line_ = in_.LineNumber();
        sink_.labelLine = line_;
        if (!in_.ReadLine(line)) return Fail(g_.messages.unexpectedEnd);
        return true;
    }

    // Append a matched label's key; a label that matches nothing, or one more
    // than the file allows, is refused.
    bool Append(std::vector<int>& keys, std::size_t most, std::string_view line, std::optional<int> key) {
        // A TAB or another control character in the label is shown, so that the
        // label that matched nothing does not look like one that would have.
        const std::string label = ShownText(LabelOf(line));
        // A line of blanks alone would show as nothing after the line's number.
        if (!key) return Fail(g_.messages.unknownName, TrimLabel(label).empty() ? "an empty line, where a label stands" : label);
        if (keys.size() >= most) {
            return Fail(g_.messages.zeroRowsOrColumns, label, static_cast<int>(keys.size() + 1));
        }
        keys.push_back(*key);
        return true;
    }

    // Each row is one line of the file, one for each row label. A line that holds
    // no value is a row of empty cells, or is passed over where the rows that
    // remain all follow it; the rows end where a keyword or a label stands: a
    // line that is not numbers alone, or one the table's rows name.
    bool ReadNumbers() {
        std::vector<double> values;
        tableRows_.CountByLabels(static_cast<int>(rows_.size()), [this](std::string_view text) {
            return KeywordOf(text) != TableKeyword::None || !HoldsNumbersAlone(text, true) ||
                   sink_.MatchRow(LabelOf(text)).has_value();
        });
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            std::string why;
            const bool read = ReadTableRow(tableRows_, findings_, static_cast<int>(columns_.size()), values, line_, why);
            // The detail names the field and why it cannot stand ("line 11
            // field 2: "1e999" is out of range").
            if (!read) return why.empty() ? Fail(g_.messages.unexpectedEnd) : Fail(g_.messages.unreadableNumber, why, 0, true);
            for (std::size_t k = 0; k < columns_.size(); ++k) {
                if (const std::string refusal = sink_.Refusal(values[k]); !refusal.empty()) {
                    return Fail(g_.messages.unreadableNumber, "field " + std::to_string(k + 1) + ": " + refusal, 0, true);
                }
                sink_.Value(rows_[r], columns_[k], values[k]);
            }
        }
        return true;
    }

public:
    void NoteFieldFindings() { findings_.Report(ctx_, in_); }

private:
    // The detail names the file and the line first ("AddVTrips.txt line 4: Delta"),
    // so that the cut keeps them; a detail that begins with the place of a field
    // ("field 2: ...") follows the line without a colon between.
    bool Fail(std::uint16_t message, std::string_view detail = {}, int number = 0, bool field = false) {
        const std::string text = LoadMessage(ctx_, message);
        const std::string_view t = std::string_view(text).substr(0, std::min(text.size(), g_.cut));
        std::string located(detail);
        if (!in_.FileName().empty()) {
            located = ShortFileName(in_) + " line " + std::to_string(line_) + (detail.empty() ? "" : field ? " " : ": ") +
                      located;
        }
        const std::string_view d = std::string_view(located).substr(0, std::min(located.size(), g_.cut));
        if (g_.report) {
            g_.report(ctx_, t, d, number);
        } else {
            ShowFatalError(ctx_, t, d, number);
        }
        return false;
    }

    Context& ctx_;
    TextReader& in_;
    std::int64_t line_ = 1;  // the line read last, for the detail of a failure
    const LabelledTableGrammar& g_;
    LabelledTableSink& sink_;
    std::vector<int> rows_;
    std::vector<int> columns_;
    bool tableRead_ = false;  // a table's rows have been read
    FieldFindings findings_;
    TableRows tableRows_{in_, findings_, true};  // the lines of the rows; cells parted by commas too
};

}  // namespace

bool ReadLabelledTables(Context& ctx, TextReader& in, const LabelledTableGrammar& grammar, LabelledTableSink& sink) {
    TableParser parser(ctx, in, grammar, sink);
    const bool ok = parser.Run();
    parser.NoteFieldFindings();
    return ok;
}

}  // namespace kez
