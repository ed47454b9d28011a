// The file conversion tool ("Convert File Formats") without its widgets: the
// controls' contents, "Do One File Now", the "Add >>" and "Remove <<" buttons
// of the automatic conversion list, and OK. The settings it keeps between
// showings live in the run state; the list is FileConversionStrings, stored on
// OK only.
#pragma once

#include <string>
#include <vector>

#include "tools/file_conversions.h"

namespace kez {

// The file conversion tool's controls between showings (not saved), held by the
// run context (Context::conversionTool).
struct ConversionToolControls {
    int ConversionSelection = 0;
    int ConversionInterval = 0;
    int ConversionThirdModeClass = 0;
    double ConversionMinimumValue = 1.0;
    int ConversionDecimalPlaces = 1;
    bool ConversionRemoveZeros = true;
};

class FileConvertTool {
public:
    // The hint of the conversion items: what most of them need from the last run.
    static constexpr const char* kSelectionHint =
        "Select file to be converted from last or next Kez II run. Tables and select-link files need "
        "the zone labels of \"NodeLabl.txt\", which a run keeps only with Reports > Highway > Essential > "
        "Node Labels checked (NodeLabl 'Y').";

    // The controls.
    int selection = 0;                    // RadioGroup1: the item 0..15
    std::vector<std::string> classItems;  // ThirdModeClassLB: "-" and the class letters in use
    int classItem = 0;
    int interval = 1;                     // IntervalSE
    int intervalMaximum = 1;
    bool intervalEnabled = false;
    std::string minimumText;              // MinimumValueEB
    int decimals = 1;                     // DecimalPlacesEB, 1..4
    bool removeZeros = true;              // RemoveZerosCB
    std::vector<std::string> list;        // ConversionsListLB
    int selectedEntry = -1;               // its selection (-1: none)

    // Fill the controls from the settings and the list.
    void Show(const Context& ctx);
    // "Do One File Now": convert the selected item; "File created." on success.
    // RunStopped is neither read nor changed.
    bool DoOneFileNow(Context& ctx, const FileConverters& converters);
    // "Add >>": append the entry of the selected item (duplicates too).
    void Add();
    // "Remove <<" is enabled only with an entry selected.
    bool CanRemove() const { return selectedEntry >= 0 && selectedEntry < static_cast<int>(list.size()); }
    void Remove();
    // OK: the controls into the settings, the first 100 entries into the list slots.
    void Ok(Context& ctx) const;

    // The class character of the selected class item ('-' for class 1).
    char ClassChar() const;
    // The captions of the conversion items.
    static std::vector<std::string> ItemCaptions();

private:
    SelectOptions Options(bool checkForNeg) const;
    bool dynamic_ = false;
};

}  // namespace kez
