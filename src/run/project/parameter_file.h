// Loading and saving "Param.txt": the line grammar (key, index list, TAB
// separated values), the loader that sets the defaults and applies the lines
// in file order, and the writer that writes every key in the table's order.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/context.h"
#include "params/parameter_keys.h"

namespace kez {

// What a load passes over or reads in place of a value, one plain text per
// finding ("Param.txt line 12 ignored: unknown key EquilibrumIter"). The loader
// keeps its rules; the run writes these texts into its History, so that a
// misspelt key or a value that reads as 0 does not vanish without a word.
struct ParameterFindings {
    // A damaged file could give one finding per line: the first ones are kept.
    static constexpr std::size_t kMaxListed = 50;
    std::vector<std::string> listed;
    int more = 0;  // findings past kMaxListed
    // The first finding that says a line was read otherwise than written
    // (ParameterFindingMisread), listed or not; empty when there is none.
    std::string firstMisread;
    // The first finding of a value read as written that a save would write
    // otherwise (kKeptAsWritten); empty when there is none.
    std::string firstRounded;
    // The line that last gave each element, by the element's slot.
    std::unordered_map<const void*, int> givenAt;

    void Add(std::string text);
    // The listed texts, then one line that counts the others.
    std::vector<std::string> Lines() const;
};

// The words of a finding for a number read exactly as written that a save would
// round: "Param.txt line 4: value 0.0812345678901234567 of Beta[1,1] kept as
// written: a save would round it to 8.12345678901235E-0002".
inline constexpr std::string_view kKeptAsWritten = " kept as written: a save would round it to ";
// The end of the finding of an empty field whose element is a blank by default
// (one a save writes as a blank): named, but no line read otherwise than written.
inline constexpr std::string_view kSavedAsBlank = "; a save writes it as a blank";

// Whether a finding says that a value was read otherwise than written (a line
// passed over, a value read as 0, cut or read by its switch's rule), as against
// an element that a later line gives again, which is read as that line writes it,
// and a value read as written that a save would round (kKeptAsWritten).
bool ParameterFindingMisread(std::string_view finding);
// Whether a finding is of a value read as written that a save would round.
bool ParameterFindingRounded(std::string_view finding);
// Whether a finding is of an empty field whose element is a blank by default
// (kSavedAsBlank): no line read otherwise than written, but a value left out.
bool ParameterFindingLeftOut(std::string_view finding);

// One line of "Param.txt" while it is read: the key it names, its index items
// and the text still to be read (after ParseParameterKey: its first value).
struct ParameterLine {
    std::string text;
    std::size_t pos = 0;  // start of the text still to be read
    int itemCount = 0;
    std::array<int, 4> low{};
    std::array<int, 4> high{};
    const ParameterKey* key = nullptr;
    // The line's number in its file and where its findings go (null: not kept).
    int number = 0;
    ParameterFindings* findings = nullptr;
    // The line that last gave each element, by the element's slot (null: not
    // tracked), and the earlier lines whose elements this line gives again: the
    // first such element and how many in all.
    struct Repeat {
        int earlierLine = 0;
        std::string element;
        int elements = 0;
    };
    std::unordered_map<const void*, int>* givenAt = nullptr;
    std::vector<Repeat> repeats;
    // What was taken from the line, for the check that it was read as written
    // (LineReadOtherwise): how the index items were used (how many, the
    // dimension each names elements of, the one whose range was filled, -1 for
    // none), and each value read, in order: the field it came from, if the line
    // had one left, and the element it went to, if the key has that element.
    int itemsUsed = 0;
    std::array<ParameterDimension, 4> itemDims{};
    int rangeItem = -1;
    struct Value {
        ParameterIndex index{};
        std::size_t begin = 0;
        std::size_t length = 0;
        bool present = false;
        bool stored = false;
    };
    std::vector<Value> values;

    // The text up to the next TAB, which is passed; empty when no TAB is left.
    std::string_view NextField();
    // The trimmed field's first character, a blank when it is empty.
    char NextFlag();
    // The trimmed field as a decimal number ('.' as decimal point); 0.0 when it is none.
    double NextReal();
    // The trimmed field as a whole number that an int holds, in any number form
    // (ParseParameterWhole); 0 when it is none.
    int NextInteger();
    // Drop the text up to and including the next TAB.
    void SkipToNextField();
};

// Find the key and the index items of `lineText`, and leave the line at its first value.
void ParseParameterKey(ParameterLine& line, std::string_view lineText);
// Store the line's values into the key's elements. Elements outside the key's
// dimensions are passed over (their values are read and dropped).
void AssignParameter(ParameterStore& store, ParameterLine& line);
// The loader's read of the line's next value into `slot` (null: read and
// dropped), as AssignParameter reads each value.
void ReadParameterValue(ParameterLine& line, const ParameterKey& key, const ParameterIndex& index,
                        const ParameterSlot* slot);
// A trimmed field of a whole-number key as the loader reads it: a whole number
// in any number form ("10", "10.0", "1e1", " 1.00000000000000E+0001" trimmed,
// as a save writes every real) that an int holds. False, value 0, for a number
// with a fraction, one beyond an int, or none.
bool ParseParameterWhole(std::string_view field, int& value);
// One value as the writer writes it (FormatParameterFile), without its TAB.
void AppendParameterValue(std::string& out, const ParameterKey& key, const ParameterSlot& slot);
// The loader's trim of a field or an index item: blanks and control characters
// at either end go.
std::string_view TrimParameterText(std::string_view text);
// A text of the file as a finding quotes it: at most 60 characters, a TAB shown
// as a blank and other control characters as '?'.
std::string QuotedParameterText(std::string_view text);
// The element an index names, as the writer writes it: "EquilibriumIter[1]", "Beta[3,2]".
std::string ParameterElementName(const ParameterKey& key, const ParameterIndex& index);
// Apply every line of a "Param.txt" text to the store, in order (no defaults);
// what it passes over or misreads goes to `findings` when given.
void ApplyParameterText(ParameterStore& store, std::string_view text, ParameterFindings* findings = nullptr);

// The defaults and the project folder's "Param.txt"; false when the file cannot
// be opened or read (then the store is untouched). Ends with TripDistance 'Y'
// and UpdateTransitUse. The file's findings replace ParameterFileFindings of the
// run state, for the History of the next run, and the first that says a line
// was read otherwise than written replaces ParameterFileMisread.
bool ReadParameterFile(Context& ctx);
// ReadParameterFile, the four intersection table files and the emission-factor
// tables; true when all were read.
bool LoadParameters(Context& ctx);

// The whole text the writer writes: 2350 key lines and one empty line, CR LF ended.
std::string FormatParameterFile(const ParameterStore& store);
// Write "Param.TXT" of the project folder (the existing "Param.txt" of any case
// is the same file): written to a work file of the same folder ("." + its name
// + ".part", FileReplacement) and renamed over the old one, so that a failure
// never leaves a truncated file in its place. False when the file could not be
// written; the old file is then unchanged. A written file holds none of the
// lines the last load found fault with: their findings are dropped. `why`,
// when given, says which file could not be written and why, naming "Param.txt"
// (never the work file); a file protected from the save (ParameterFileLock) is
// left as it is, `why` saying what protects it. This is the window's Save, which writes whatever the
// file held; a run's own save at its start (SaveParametersAtRunStart) leaves a
// file it read otherwise than written alone.
bool WriteParameterFile(Context& ctx, std::string* why = nullptr);
// The save at a run's start: "Param.txt" written as WriteParameterFile writes it,
// unless the last load read a line of it otherwise than written
// (ParameterFileMisread), read a number that a save would round
// (ParameterFileRounded), or the file is protected from the save
// (ParameterFileLock): the planner's text is then left as it is, the History
// says so naming that line or what protects it, and the run goes on with what
// the load read. False
// only when a save was due and failed (`why` as WriteParameterFile gives it).
bool SaveParametersAtRunStart(Context& ctx, std::string* why = nullptr);
// The text "Param.txt" gave `element` ("PurpName[3]") before the load cut it to
// what the key holds, as the load's finding names it; "" when it was not cut.
std::string CutParameterText(const Context& ctx, std::string_view element);
// What protects the project's "Param.txt" from a save, as a History line says
// it after "Param.txt left as written, not saved: ": the file (behind a link,
// the file it leads to) marked immutable or append-only, with the advice to
// clear it ("/p/Param.txt is marked immutable: clear it (chattr -i) to let it
// be saved"), or protected by its mode ("/p/Param.txt is protected from
// writing (mode 0444)"); "" when nothing does.
std::string ParameterFileLock(Context& ctx);
// The path WriteParameterFile writes (for the caller's message).
std::string ParameterFilePath(Context& ctx);
}  // namespace kez
