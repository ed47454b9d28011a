// The sixteen conversions of the file conversion tool and the entries of the
// automatic conversion list: how "Add >>" names an entry and how the list
// reads one back. Pure functions: no files, no context.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kez {

// What a conversion calls.
enum class ConversionKind {
    Table,     // a binary table through the table conversion
    Skim,      // the class disutility table, joined from the path workers' pieces
    Select,    // select-link or ground records
    Distance,  // the labelled distance table of a class
};

// One item of the tool's "Conversion Selection".
struct ConversionItem {
    std::string_view caption;
    ConversionKind kind;
    // The source file: its name ("HighDis" takes the class character and ".bin"),
    // in the temporary folder when `temporary`, else in the reports folder.
    std::string_view source;
    bool temporary;
    // The stem of the target and of the list entry; the entry's prefix is its first four characters.
    std::string_view stem;
    // Target and entry carry the interval in a time-interval run.
    bool takesInterval;
    // Select conversions: the matrix as an "Add" table.
    bool addSelMatrix;
};

constexpr int kConversionItemCount = 16;
constexpr int kConversionListLength = 100;

// The items 0..15 in the tool's order.
std::span<const ConversionItem> ConversionItems();

// The options of the select-record conversions.
struct SelectOptions {
    bool NoZeros = false;
    int decimals = 0;
    double minimum = 0.0;
};

// "[NoZeros,2,0.5000]": the minimum in fixed notation with four decimals,
// rounded to 8 significant digits.
std::string SelectOptionsText(const SelectOptions& options);

// The item (0..15) converts the select-link pair matrix "SelMatrix.txt".
bool ReadsPairMatrix(int item);

// The list entry "Add >>" builds for `item` with class character `classChar`
// ('-' for class 1) and interval `interval` in a time-interval run (`dynamic`);
// items 4..7 carry the options.
std::string ConversionEntry(int item, char classChar, int interval, bool dynamic, const SelectOptions& options);

// The text file "Do One File Now" writes for `item` (select and distance items: empty,
// their converters name it).
std::string ConversionTarget(int item, char classChar, int interval, bool dynamic);

// A list entry read back.
struct ParsedEntry {
    int item = -1;          // -1: a prefix no conversion has; the entry does nothing
    char classChar = '-';   // "HighDis" and "AddDistance" entries
    int interval = 0;       // the digits after the stem; 0 without
    SelectOptions options;  // from "[...]"; the defaults without
    bool optionsReadable = true;
};

// Reads an entry: dispatch on its first four characters (case-sensitive).
ParsedEntry ParseConversionEntry(std::string_view entry);

}  // namespace kez
