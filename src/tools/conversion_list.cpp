// The conversion items, the list entries "Add >>" builds and their reading.
#include "tools/conversion_list.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace kez {

namespace {

using K = ConversionKind;

// Captions as the tool shows them, misspellings included.
constexpr std::array<ConversionItem, kConversionItemCount> kItems = {{
    {"HighDis.bin to HighDis.txt (\"Add\" format)", K::Skim, "HighDis", false, "HighDis", true, false},
    {"TranDis.bin to TranDis.txt (\"Add\" format)", K::Table, "TranDis.bin", false, "TranDis", false, false},
    {"AutoTrip.tmp to AutoTrip.txt (\"Add\" formal)", K::Table, "AutoTrip.tmp", true, "AutoTrip", true, false},
    {"Table.bin to Table.txt (\"Add\" format)", K::Table, "Table.bin", false, "Table", true, false},
    {"Select.txt to SelectL.txt", K::Select, "Select.txt", false, "SelectL", true, false},
    {"SelMatrix.txt to SelMatrixL.txt", K::Select, "SelMatrix.txt", false, "SelMatrixL", true, false},
    {"Ground.tmp to GroundL.txt", K::Select, "Ground.tmp", true, "GroundL", true, false},
    {"SelMatrix.txt to AddSelMatrix.txt (\"Add\" format)", K::Select, "SelMatrix.txt", false, "AddSelMatrix", true,
     true},
    {"TranTrip.tmp to AddTranTrip.txt (\"Add\" format)", K::Table, "TranTrip.tmp", true, "AddTranTrip", false, false},
    {"TrdMdTrp.bin to TrdMdTrp.txt (\"Add\" format)", K::Table, "TrdMdTrp.bin", false, "TrdMdTrp", true, false},
    {"FourthMdTrp.bin to FourthMdTrp.txt (\"Add\" format)", K::Table, "FourthMdTrp.bin", false, "FourthMdTrp", true,
     false},
    {"FifthMdTrp.bin to FifthMdTrp.txt (\"Add\" format)", K::Table, "FifthMdTrp.bin", false, "FifthMdTrp", true, false},
    {"SixthMdTrp.bin to SixthMdTrp.txt (\"Add\" format)", K::Table, "SixthMdTrp.bin", false, "SixthMdTrp", true, false},
    {"SevenMdTrp.bin to SeventhMdTrp.txt (\"Add\" format)", K::Table, "SeventhMdTrp.bin", false, "SeventhMdTrp", true,
     false},
    {"EighthMdTrp.bin to EightghMdTrp.txt (\"Add\" format)", K::Table, "EighthMdTrp.bin", false, "EighthMdTrp", true,
     false},
    {"Distance.txt to AddDistance.txt (\"Add\" format)", K::Distance, "Distance.txt", false, "AddDistance", false,
     false},
}};

// The list's prefixes and their items.
struct Prefix {
    // The first four characters of an entry; the listed prefixes all differ, so at most one
    // matches in ParseConversionEntry.
    std::string_view text;
    int item;
};
constexpr std::array<Prefix, kConversionItemCount> kPrefixes = {{
    {"High", 0}, {"Tran", 1}, {"Auto", 2},  {"Tabl", 3},  {"Sele", 4},  {"SelM", 5},  {"Grou", 6},  {"AddS", 7},
    {"AddT", 8}, {"TrdM", 9}, {"Four", 10}, {"Fift", 11}, {"Sixt", 12}, {"Seve", 13}, {"Eigh", 14}, {"AddD", 15},
}};

// Interval digits appear only in a dynamic run: interval 3 gives "3" there and an empty text
// otherwise.
std::string IntervalText(bool dynamic, int interval) { return dynamic ? std::to_string(interval) : std::string(); }

// A number of the options; false when the text is not one number.
bool ReadInteger(std::string_view text, int& value) {
    // The whole text must be one number; from_chars takes no '+' sign and no blanks, so "12a" and
    // " 4" are both false.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ReadReal(std::string_view text, double& value) {
    if (text.empty()) return false;
    // strtod needs a terminated string, so the view is copied; the end must reach the copy's end,
    // so "0.5x" is false, while leading blanks, which strtod skips, are taken.
    const std::string copy(text);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size();
}

}  // namespace

std::span<const ConversionItem> ConversionItems() { return kItems; }

bool ReadsPairMatrix(int item) {
    // True only for the items whose source is "SelMatrix.txt" (5 and 7); an index out of range is
    // false.
    return item >= 0 && item < kConversionItemCount && kItems[static_cast<std::size_t>(item)].source == "SelMatrix.txt";
}

std::string SelectOptionsText(const SelectOptions& options) {
    // Rounded to 8 significant digits first, then written with four decimals.
    char buf[64];
    // Example: minimum 0.123456789 prints as "1.2345679e-01", reads back as 0.12345679 and is
    // written "0.1235"; with NoZeros and 2 decimals the text is "[NoZeros,2,0.1235]".
    std::snprintf(buf, sizeof buf, "%.7e", options.minimum);
    const double rounded = std::strtod(buf, nullptr);
    std::snprintf(buf, sizeof buf, "%.4f", rounded);
    return std::string("[") + (options.NoZeros ? "NoZeros" : "Zeros") + "," + std::to_string(options.decimals) + "," +
           buf + "]";
}

// The stem, then the class character (always for the skim, for the distance only when it is not
// '-'), the interval digits where the item takes them, ".txt" and, for a select item, its options:
// item 15 with '-' gives "AddDistance.txt", with 'B' "AddDistanceB.txt".
std::string ConversionEntry(int item, char classChar, int interval, bool dynamic, const SelectOptions& options) {
    if (item < 0 || item >= kConversionItemCount) return {};
    const ConversionItem& it = kItems[static_cast<std::size_t>(item)];
    std::string entry(it.stem);
    switch (it.kind) {
        case K::Skim: entry += classChar; break;
        case K::Distance:
            if (classChar != '-') entry += classChar;
            break;
        default: break;
    }
    if (it.takesInterval) entry += IntervalText(dynamic, interval);
    entry += ".txt";
    if (it.kind == K::Select) entry += SelectOptionsText(options);
    return entry;
}

std::string ConversionTarget(int item, char classChar, int interval, bool dynamic) {
    if (item < 0 || item >= kConversionItemCount) return {};
    const ConversionItem& it = kItems[static_cast<std::size_t>(item)];
    switch (it.kind) {
        case K::Select:
        // Select and distance items have no target name here; the result is empty.
        case K::Distance: return {};
        case K::Skim:
            // The class character names only the interval form.
            return dynamic ? std::string(it.stem) + classChar + std::to_string(interval) + ".txt"
                           : std::string(it.stem) + ".txt";
        case K::Table: break;
    }
    // Item 1 takes no interval, so it gives "TranDis.txt" in every run.
    return std::string(it.stem) + (it.takesInterval ? IntervalText(dynamic, interval) : std::string()) + ".txt";
}

ParsedEntry ParseConversionEntry(std::string_view entry) {
    ParsedEntry parsed;
    for (const Prefix& p : kPrefixes) {
        // Every prefix is compared; an entry that matches none keeps a negative item, and nothing
        // else is read.
        if (entry.substr(0, 4) == p.text) parsed.item = p.item;
    }
    if (parsed.item < 0) return parsed;
    const ConversionItem& it = kItems[static_cast<std::size_t>(parsed.item)];

    // Options: the text after "[" split at the first ",", the next "," and the "]".
    const std::size_t open = entry.find('[');
    if (open != std::string_view::npos) {
        const std::string_view rest = entry.substr(open + 1);
        const std::size_t c1 = rest.find(',');
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : rest.find(',', c1 + 1);
        const std::size_t close = c2 == std::string_view::npos ? c2 : rest.find(']', c2 + 1);
        // A missing second comma, or no ']' after it, makes the options unreadable; an entry with
        // no '[' leaves the options as ParsedEntry starts them.
        if (close == std::string_view::npos) {
            parsed.optionsReadable = false;
        } else {
            // Anything other than exactly "NoZeros" reads as Zeros. For "[NoZeros,2,0.1235]" the
            // commas fall at 7 and 9 and ']' at 16 of the rest, giving decimals "2" and minimum
            // "0.1235".
            parsed.options.NoZeros = rest.substr(0, c1) == "NoZeros";
            parsed.optionsReadable = ReadInteger(rest.substr(c1 + 1, c2 - c1 - 1), parsed.options.decimals) &&
                                     ReadReal(rest.substr(c2 + 1, close - c2 - 1), parsed.options.minimum);
        }
    }

    // The class character of "HighDis" + c and "AddDistance" + c.
    std::size_t stemEnd = it.stem.size();
    if (it.kind == K::Skim) {
        // The character right after the seven letters of "HighDis": "HighDisA2.txt" gives 'A', and
        // stemEnd moves past it so that the interval digits start after the class.
        parsed.classChar = entry.size() > 7 ? entry[7] : '-';
        ++stemEnd;
    } else if (it.kind == K::Distance) {
        // "AddDistance" has eleven letters; a '.' at index 11 means no class, so "AddDistance.txt"
        // gives '-' and "AddDistanceB.txt" gives 'B'.
        parsed.classChar = entry.size() > 11 && entry[11] != '.' ? entry[11] : '-';
    }

    // The interval: the digits between the stem and the first '.'.
    if (it.takesInterval && stemEnd <= entry.size()) {
        const std::size_t dot = entry.find('.', stemEnd);
        const std::string_view digits =
            entry.substr(stemEnd, dot == std::string_view::npos ? std::string_view::npos : dot - stemEnd);
        int k = 0;
        // Zero, a negative number or text that is not a number leaves the interval as ParsedEntry
        // starts it.
        if (ReadInteger(digits, k) && k > 0) parsed.interval = k;
    }
    return parsed;
}

}  // namespace kez
