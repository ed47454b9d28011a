// The file conversion tool's controls and buttons.
#include "ui/file_convert/file_convert_tool.h"

#include <algorithm>

#include "model/context.h"
#include "model/messages/messages.h"
#include "ui/value_controls.h"

namespace kez {

namespace {
constexpr int kMinDecimals = 1;
constexpr int kMaxDecimals = 4;
}  // namespace

void FileConvertTool::Show(const Context& ctx) {
    const ParameterStore& p = ctx.params;
    const ConversionToolControls& r = *ctx.conversionTool;
    dynamic_ = p.DoDynamics == 'Y';
    classItems = {"-"};
    for (int c = 2; c <= 10; ++c) {
        const char letter = p.ClassList[static_cast<std::size_t>(c)];
        if (letter >= 'A' && letter <= 'Z') classItems.emplace_back(1, letter);
    }
    selection = std::clamp(r.ConversionSelection, 0, kConversionItemCount - 1);
    classItem = r.ConversionThirdModeClass >= 0 && r.ConversionThirdModeClass < static_cast<int>(classItems.size())
                    ? r.ConversionThirdModeClass
                    : 0;
    intervalMaximum = std::max(1, p.NumberOfIntervals);
    intervalEnabled = dynamic_;
    interval = r.ConversionInterval == 0 && dynamic_ ? p.TransitInterval : r.ConversionInterval;
    interval = ClampSpin(interval, 1, intervalMaximum);
    minimumText = FormatValue(r.ConversionMinimumValue);
    decimals = ClampSpin(r.ConversionDecimalPlaces, kMinDecimals, kMaxDecimals);
    removeZeros = r.ConversionRemoveZeros;
    list.clear();
    for (int i = 1; i <= kConversionListLength; ++i) {
        const std::string& entry = p.FileConversionStrings[static_cast<std::size_t>(i)];
        if (!entry.empty()) list.push_back(entry);
    }
    selectedEntry = -1;
}

char FileConvertTool::ClassChar() const {
    if (classItem < 0 || classItem >= static_cast<int>(classItems.size()) || classItems[classItem].empty()) return '-';
    return classItems[static_cast<std::size_t>(classItem)][0];
}

SelectOptions FileConvertTool::Options(bool checkForNeg) const {
    SelectOptions o;
    o.NoZeros = removeZeros;
    o.decimals = ClampSpin(decimals, kMinDecimals, kMaxDecimals);
    bool ok = true;
    o.minimum = GetValue(minimumText, checkForNeg, ok);
    if (!ok) o.minimum = checkForNeg ? 0.0 : o.minimum;
    return o;
}

bool FileConvertTool::DoOneFileNow(Context& ctx, const FileConverters& converters) {
    // An unreadable or negative minimum counts as 0.
    const bool done = ConvertItem(ctx, converters, selection, ClassChar(), interval, Options(true));
    if (done) ShowMessageBox(ctx, "File created.", "File Convert");
    return done;
}

void FileConvertTool::Add() {
    // Without the check for negatives: a negative minimum goes into the entry as it is.
    list.push_back(ConversionEntry(selection, ClassChar(), interval, dynamic_, Options(false)));
}

void FileConvertTool::Remove() {
    if (!CanRemove()) return;
    list.erase(list.begin() + selectedEntry);
    selectedEntry = -1;
}

void FileConvertTool::Ok(Context& ctx) const {
    ConversionToolControls& r = *ctx.conversionTool;
    r.ConversionSelection = selection;
    r.ConversionInterval = interval;
    r.ConversionThirdModeClass = classItem;
    r.ConversionMinimumValue = Options(false).minimum;
    r.ConversionDecimalPlaces = decimals;
    r.ConversionRemoveZeros = removeZeros;
    for (int i = 1; i <= kConversionListLength; ++i) {
        const auto at = static_cast<std::size_t>(i - 1);
        ctx.params.FileConversionStrings[static_cast<std::size_t>(i)] = at < list.size() ? list[at] : std::string();
    }
}

std::vector<std::string> FileConvertTool::ItemCaptions() {
    std::vector<std::string> captions;
    for (const ConversionItem& item : ConversionItems()) captions.emplace_back(item.caption);
    return captions;
}

}  // namespace kez
