// The lines of the transit network file and its record lines, shared by the
// reader and the ridership copy ("TResult.dta"), so that both walk the file the
// same way; and whole-file output of the transit step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kez {

struct Context;

enum class RecordRead { Ok, Stray, Bad };

struct NodeRecordLine {
    bool live = false;  // " TRUE" (a record) or "FALSE" (the end of the section)
    int flag = 0;       // the integer flag from version 1.06
    std::vector<std::int64_t> numbers;  // the integers after the flag as read
    int number = 0;
    int type = 0;
    int attributes = 0;
};

struct LinkRecordLine {
    bool live = false;
    int flag = 0;
    std::vector<std::int64_t> numbers;
    int ax = 0, ay = 0, bx = 0, by = 0;
    int type = 0;
    int a = 0, b = 0;
    int attributes = 0;
    int shapes = 0;
};

class TransitLines {
public:
    // Read the whole file; false when it cannot be opened.
    bool Open(const std::string& path);
    static TransitLines FromText(std::string text);
    void SetLayout(bool atLeast106, int captionWidth) {
        atLeast106_ = atLeast106;
        captionWidth_ = captionWidth;
    }
    // The next line (without its line end); false at the end of the file.
    bool Next(std::string_view& line);
    // 1-based number of the line last read.
    int LineNumber() const { return static_cast<int>(next_); }
    // The line last read, as it stands in the file.
    std::string_view Current() const { return lines_[next_ - 1]; }
    bool AtEnd() const { return next_ >= lines_.size(); }
    int CaptionWidth() const { return captionWidth_; }

    // A header line: caption, value, a skipped count N, and the N + 1 lines it announces.
    bool ReadParameterLine(double& value);
    // Lines up to and including the first beginning "END OF APPLICATION".
    bool SkipToEndOfApplication();
    // A record line; Stray for a pre-1.06 line whose flag is neither " TRUE" nor "FALSE".
    RecordRead ReadNodeRecord(NodeRecordLine& rec);
    RecordRead ReadLinkRecord(LinkRecordLine& rec);

private:
    RecordRead ReadFlag(std::string_view line, bool& live, int& flag, std::vector<std::int64_t>& numbers);

    std::string data_;
    std::vector<std::string_view> lines_;
    std::size_t next_ = 0;
    bool atLeast106_ = true;
    int captionWidth_ = 30;
};

// The first number of a line as a real; false when it does not read as one.
bool FirstReal(std::string_view line, double& value);
// Two integers at the start of a line.
bool TwoIntegers(std::string_view line, std::int64_t& x, std::int64_t& y);
// The integers of a line (blank or TAB separated); false at a token that is not one.
bool LineIntegers(std::string_view line, std::vector<std::int64_t>& numbers);
// Create `path` with `text`; a failure is a fatal error naming the file (false).
bool WriteWholeFile(Context& ctx, const std::string& path, const std::string& text);
// A number right-aligned in `width` characters.
std::string RightInt(std::int64_t value, int width);

}  // namespace kez
