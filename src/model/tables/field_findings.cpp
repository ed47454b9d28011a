#include "model/tables/field_findings.h"

#include <algorithm>
#include <cstdio>

#include "model/messages/history.h"
#include "model/text/text_format.h"

namespace kez {

namespace {

std::string ShortReal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// The text of the field that ReadNumber read from `start`: its separators and
// the blanks around it left out.
std::string_view FieldText(const TextReader& in, std::size_t start) {
    const std::string_view data = in.Data();
    std::string_view text = data.substr(std::min(start, data.size()), in.Position() - std::min(start, in.Position()));
    const auto first = text.find_first_not_of(" \t,\r\n");
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
    text = text.substr(0, std::min(text.find_first_of("\t,\r\n"), text.size()));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

std::string ShortFileName(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ShortFileName(const TextReader& in) { return ShortFileName(std::string_view(in.FileName())); }

void FieldFindings::NoNumber(std::string_view lineText) {
    if (firstLine_ != 0) return;
    firstLine_ = rowLine_;
    firstField_ = field_;
    firstText_ = ShownText(lineText.substr(0, std::min<std::size_t>(lineText.size(), 40)));
}

void FieldFindings::Field(const TextReader& in, std::size_t start, const NumberFieldMarks& marks, double value) {
    ++field_;
    const std::string_view data = in.Data();
    if (marks.noNumber) {
        const std::size_t from = std::min(rowStart_, data.size());
        const std::size_t end = std::min(data.find_first_of("\r\n", from), data.size());
        NoNumber(data.substr(from, end - from));
    }
    if (!marks.passedOver) return;
    if (!passedOver_.empty()) {
        ++morePassedOver_;
        return;
    }
    const std::string_view text = FieldText(in, start);
    passedOver_ = " line " + std::to_string(rowLine_) + " " + Place() + ": \"" +
                  std::string(text.substr(0, 40)) + "\" read as " + ShortReal(value) +
                  ", characters that are not part of a number passed over";
}

std::string FieldFindings::Unreadable(const TextReader& in, std::size_t start, int code) const {
    // A field of more than 255 characters is refused before its text is looked at.
    if (code == 255) return Place() + ": no separator within 255 characters";
    return Place() + ": " + NumberFieldCause(FieldText(in, start));
}

bool FieldFindings::Number(int field, std::string_view cell, double& value, std::string& why) {
    field_ = field;
    value = 0;
    if (cell.empty()) {
        NoNumber(lineText_);
        return true;
    }
    if (ParseReal(cell, value)) return true;
    why = Place() + ": " + NumberFieldCause(cell);
    return false;
}

void FieldFindings::Report(Context& ctx, const TextReader& in) const { Report(ctx, ShortFileName(in)); }

std::string FieldFindings::NoNumberLine(std::string_view file) const {
    if (firstLine_ == 0) return {};
    return std::string(file) + " line " + std::to_string(firstLine_) + " field " + std::to_string(firstField_) +
           ": a field without a number was read as 0: " + firstText_;
}

void FieldFindings::Report(Context& ctx, std::string_view file) const {
    if (firstLine_ != 0) AddReadOtherwiseFinding(ctx, NoNumberLine(file));
    if (!passedOver_.empty()) {
        AddReadOtherwiseFinding(ctx, std::string(file) + passedOver_ +
                                         (morePassedOver_ > 0 ? " (and in " + std::to_string(morePassedOver_) +
                                                                    " more fields of the file)"
                                                              : ""));
    }
}

}  // namespace kez
