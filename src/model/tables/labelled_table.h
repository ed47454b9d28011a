// The labelled-table grammar shared by every reader of the user's text tables:
// row labels, "END OF ROWS", column labels, "END OF COLUMNS", one number line per
// row, and "END OF TABLES" where the next table's first row label would stand.
// Each reader supplies its label matchers, its message numbers and its class rule.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "model/tables/field_findings.h"
#include "model/text/number_reader.h"
#include "platform/text_reader.h"

namespace kez {

struct Context;
class FileSystem;

// A label is the first 30 characters of its line.
inline constexpr std::size_t kLabelLength = 30;

enum class TableKeyword { None, EndOfRows, EndOfColumns, EndOfTables };

// The keyword a line starts with (capitals, no leading blank); the rest of the line does not count.
TableKeyword KeywordOf(std::string_view line);
// The first 30 characters of a line.
std::string_view LabelOf(std::string_view line);
// The label without its trailing blanks (an all-blank label becomes empty).
std::string TrimLabel(std::string_view label);
// A line of "LinkLabl.txt" or "IntLabl.txt": the label in 30 characters, then a
// number (blanks around it allowed). False when no number follows the label.
bool SplitNumberedLabel(std::string_view line, std::string_view& label, std::int64_t& number);
// Every line of such a file (the file a read of `path` finds, its name of any
// case) in order, blank lines passed over: `take` gets the
// label (30 characters) and the number. FileError "Cannot find <path>" when the
// file cannot be opened, "Problem reading <path>" at a line without its number.
void ReadNumberedLabels(FileSystem& files, const std::string& path,
                        const std::function<void(std::string_view, std::int64_t)>& take);
// The class of a table from its "END OF ROWS" line: the lowest class 2..10 whose
// letter (a class in use, 'A'..'Z') stands in characters 12..30, else class 1.
int TableClassOf(std::string_view endOfRowsLine, const std::array<char, 11>& classList);
// The characters among characters 12..30 of an "END OF ROWS" line that are
// neither a blank, a TAB nor the letter of a class 2..10 in use (a lower-case
// "t" for class T), each once, in the order they first stand: they mark nothing.
std::string UnknownClassMarks(std::string_view endOfRowsLine, const std::array<char, 11>& classList);
// The same of any place that marks a class (a column label's characters 6..9).
std::string UnknownClassCharacters(std::string_view marks, const std::array<char, 11>& classList);
// What a finding on a letter that names no class says of the classes: "letters
// in use: T, B" (classes 2..10 in order), or "no class has a letter".
std::string ClassLettersInUse(const std::array<char, 11>& classList);
// The words of a finding on such characters, `where` standing after them:
// "\"t\" after END OF ROWS names no class in use (letters in use: T)", or
// "\"b\", \"x\" ... name no class in use (...)" for more than one.
std::string NoClassInUseWords(std::string_view unknown, std::string_view where, const std::array<char, 11>& classList);
// The class a finding says a table, column or trip went to: "1", or the class's letter.
std::string ClassTaken(int vehicleClass, const std::array<char, 11>& classList);

// The message numbers of one kind of table file.
struct LabelledTableMessages {
    std::uint16_t unknownName = 0;             // a label matches nothing; the detail is the label
    std::uint16_t unexpectedEnd = 0;           // the file ends where a label line is expected
    std::uint16_t unexpectedEndOfTables = 0;   // "END OF TABLES" after a row label or among the columns
    std::uint16_t unexpectedEndOfColumns = 0;  // "END OF COLUMNS" among the row labels
    std::uint16_t unexpectedEndOfRows = 0;     // "END OF ROWS" among the column labels
    std::uint16_t zeroRowsOrColumns = 0;       // no row or no column labels, or more than the file allows
    // A number that cannot be read, or a value the sink refuses; the detail names
    // the file, the line, the field and why ("AddVTrips.txt line 11 field 2:
    // "1e999" is out of range").
    std::uint16_t unreadableNumber = 0;
};

// What a reader does with the tables: match labels to keys and take the values.
class LabelledTableSink {
public:
    virtual ~LabelledTableSink() = default;
    // The key of a row or column label, or nothing when the label names nothing known.
    virtual std::optional<int> MatchRow(std::string_view label) = 0;
    virtual std::optional<int> MatchColumn(std::string_view label) = 0;
    // A table's labels are read; its class is 0 when the grammar takes no class.
    virtual void BeginTable(int /*tableClass*/) {}
    // Why a value cannot stand in the table (a share outside 0..1, an amount
    // beyond what a table can hold, a time or a set number outside its range),
    // empty when it can. A refused value stops the read with the
    // unreadable-number message and a detail naming the file, the line, the
    // field and the reason.
    virtual std::string Refusal(double /*value*/) const { return {}; }
    // One value of the table, by the keys of its row and column.
    virtual void Value(int rowKey, int columnKey, double value) = 0;

    // The line of the file that holds the label being matched (set by the reader
    // before MatchRow and MatchColumn), for a finding that names it.
    std::int64_t labelLine = 0;
};

// The largest amount a cell of a trip, trip-end or count table may hold, either
// sign: far above any zone's or link's trips, and small enough that sums over
// the largest tables stay finite in single precision.
inline constexpr double kLargestTableAmount = 1e9;
// The refusal of an amount beyond kLargestTableAmount (empty when it is within).
std::string AmountRefusal(double value);
// The refusal of a share outside 0..1 (empty when it is within).
std::string ShareRefusal(double value);
// The refusal of a value outside low..high, or of one that is not whole when
// `whole` (empty when it stands): "time 9000 is outside -7200..7200", "set 2.5
// is not a whole number".
std::string RangeRefusal(std::string_view what, double value, double low, double high, bool whole = false);

// Shows a fatal error of the table file (text, detail, number) and stops the run.
using TableErrorReporter = std::function<void(Context&, std::string_view, std::string_view, int)>;

struct LabelledTableGrammar {
    LabelledTableMessages messages;
    // Texts and details are each cut to this many characters.
    std::size_t cut = 70;
    // Most row and column labels one table may hold; more are refused with zeroRowsOrColumns.
    std::size_t maxRows = std::numeric_limits<std::size_t>::max();
    std::size_t maxColumns = std::numeric_limits<std::size_t>::max();
    // The class letters by which "END OF ROWS" marks a table; none: the rest of that line is ignored.
    const std::array<char, 11>* classList = nullptr;
    // How errors are shown; empty: ShowFatalError.
    TableErrorReporter report;
};

// Reads every table of `in` up to "END OF TABLES". False when a format error
// was reported (the run is then stopped); the caller closes the file.
bool ReadLabelledTables(Context& ctx, TextReader& in, const LabelledTableGrammar& grammar, LabelledTableSink& sink);

}  // namespace kez
