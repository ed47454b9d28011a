// The lines and record lines of the transit network file.
#include "transit/transit_file.h"
#include "model/messages/file_detail.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/text/text_format.h"
#include "platform/line_scan.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

// Splits only at blanks and TABs, so a comma stays inside its token. Runs of separators give no
// empty tokens, and an empty or all-blank line gives none at all; for example " 12\t 7 " gives
// "12" and "7".
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

}  // namespace

bool LineIntegers(std::string_view line, std::vector<std::int64_t>& numbers) {
    // Cleared first, so after a false return `numbers` holds the integers read before the bad
    // token; a line with no tokens returns true and leaves it empty.
    numbers.clear();
    for (const std::string_view t : Tokens(line)) {
        std::int64_t v = 0;
        if (!ParseInteger(t, v)) return false;
        numbers.push_back(v);
    }
    return true;
}

// Only the first token is parsed; anything after it is not checked, and a line with no token
// fails.
bool FirstReal(std::string_view line, double& value) {
    const std::vector<std::string_view> t = Tokens(line);
    return !t.empty() && ParseReal(t[0], value);
}

bool TwoIntegers(std::string_view line, std::int64_t& x, std::int64_t& y) {
    const std::vector<std::string_view> t = Tokens(line);
    // Tokens past the second are ignored; if the second fails to parse, `x` may already be set.
    return t.size() >= 2 && ParseInteger(t[0], x) && ParseInteger(t[1], y);
}

bool TransitLines::Open(const std::string& path) {
    // Read as every input is: a pipe or a device at the name is refused, never waited on.
    TextReader reader;
    // On failure `*this` is left as it was; on success the whole file is held in memory and its
    // lines are handed out from there.
    if (!reader.Open(path)) return false;
    *this = FromText(reader.TakeData());
    return true;
}

TransitLines TransitLines::FromText(std::string text) {
    // The entries of lines_ are views into data_, so data_ is left unchanged once it has been
    // split.
    TransitLines f;
    f.data_ = std::move(text);
    // Lines end as in every input: CR LF, LF or a lone CR.
    const std::string_view d = f.data_;
    std::size_t pos = 0;
    std::int64_t count = 0;
    while (pos < d.size()) f.lines_.push_back(TakeLine(d, pos, count));
    return f;
}

bool TransitLines::Next(std::string_view& line) {
    // next_ counts the lines handed out, so after a call it is the 1-based number of the line just
    // returned; this is what LineNumber gives and what Current indexes as next_ - 1.
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    return true;
}

bool TransitLines::ReadParameterLine(double& value) {
    std::string_view line;
    if (!Next(line)) return false;
    // The caption fills the first captionWidth_ characters, and the value is the first token after
    // it; a line no longer than the caption reads as empty and fails.
    const std::string_view rest = line.size() > static_cast<std::size_t>(captionWidth_)
                                      ? line.substr(static_cast<std::size_t>(captionWidth_))
                                      : std::string_view{};
    const std::vector<std::string_view> t = Tokens(rest);
    if (t.empty() || !ParseReal(t[0], value) || !std::isfinite(value)) return false;
    // The count of announced lines is the last number of the line (none: 0).
    std::int64_t n = 0;
    // With only the value on the line, n stays 0, so the value is not also taken as the count. A
    // last token that is not an integer also counts as 0. For example, "…caption… 5.0 2" reads 5.0
    // and then skips 3 lines (k = 0, 1, 2).
    if (t.size() >= 2 && !ParseInteger(t.back(), n)) n = 0;
    if (n > 0) {
        for (std::int64_t k = 0; k <= n; ++k) {
            if (!Next(line)) return false;
        }
    }
    return true;
}

bool TransitLines::SkipToEndOfApplication() {
    std::string_view line;
    while (Next(line)) {
        // A prefix test; substr on a shorter line yields the whole line rather than throwing. When
        // no such line exists, every remaining line is consumed and the result is false.
        if (line.substr(0, 18) == "END OF APPLICATION") return true;
    }
    return false;
}

RecordRead TransitLines::ReadFlag(std::string_view line, bool& live, int& flag, std::vector<std::int64_t>& numbers) {
    // Before 1.06 the flag is the first five characters. A "FALSE" line returns Ok with live
    // false; `numbers` is not read and `flag` is not set in this layout.
    if (!atLeast106_) {
        const std::string_view f = line.substr(0, 5);
        if (f != " TRUE" && f != "FALSE") return RecordRead::Stray;
        live = f == " TRUE";
        if (!live) return RecordRead::Ok;
        return LineIntegers(line.substr(5), numbers) ? RecordRead::Ok : RecordRead::Bad;
    }
    // From 1.06 the first integer is the flag, and only flag 1 marks a record. The flag is removed
    // from `numbers`, so later indexes match the old layout.
    if (!LineIntegers(line, numbers) || numbers.empty()) return RecordRead::Bad;
    flag = static_cast<int>(numbers.front());
    numbers.erase(numbers.begin());
    live = flag == 1;
    return RecordRead::Ok;
}

RecordRead TransitLines::ReadNodeRecord(NodeRecordLine& rec) {
    std::string_view line;
    if (!Next(line)) return RecordRead::Bad;
    const RecordRead r = ReadFlag(line, rec.live, rec.flag, rec.numbers);
    // A Stray or Bad result, or the section's closing line, is passed back as it is; the caller
    // tells these cases apart with `live`.
    if (r != RecordRead::Ok || !rec.live) return r;
    if (rec.numbers.size() < 6) return RecordRead::Bad;
    // The first three numbers are not interpreted here; number, type and attribute count are the
    // fourth to sixth.
    rec.number = TruncateToInt(rec.numbers[3]);
    rec.type = TruncateToInt(rec.numbers[4]);
    rec.attributes = TruncateToInt(rec.numbers[5]);
    return RecordRead::Ok;
}

RecordRead TransitLines::ReadLinkRecord(LinkRecordLine& rec) {
    std::string_view line;
    if (!Next(line)) return RecordRead::Bad;
    const RecordRead r = ReadFlag(line, rec.live, rec.flag, rec.numbers);
    if (r != RecordRead::Ok || !rec.live) return r;
    // From 1.06 a ninth number gives the shape-line count; older link records have eight, and
    // shapes is then 0.
    const std::size_t need = atLeast106_ ? 9 : 8;
    if (rec.numbers.size() < need) return RecordRead::Bad;
    const auto& n = rec.numbers;
    rec.ax = static_cast<int>(n[0]);
    rec.ay = static_cast<int>(n[1]);
    rec.bx = static_cast<int>(n[2]);
    rec.by = static_cast<int>(n[3]);
    rec.type = static_cast<int>(n[4]);
    rec.a = static_cast<int>(n[5]);
    rec.b = static_cast<int>(n[6]);
    rec.attributes = static_cast<int>(n[7]);
    rec.shapes = atLeast106_ ? static_cast<int>(n[8]) : 0;
    return RecordRead::Ok;
}

bool WriteWholeFile(Context& ctx, const std::string& path, const std::string& text) {
    std::FILE* f = ctx.outputs.OpenStream(path, OutputFiles::Stream::Write);
    bool ok = f != nullptr;
    // errno is taken at the first failure: the open, then a short write, then the close. The
    // stream is closed even after a failed write.
    int error = ok ? 0 : errno;
    if (ok && !text.empty()) ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (!ok && error == 0) error = errno;
    if (f != nullptr && ctx.outputs.CloseStream(f) != 0) {
        // A close error replaces the error code only when nothing failed before it, so the first
        // cause is the one reported.
        if (ok) error = errno;
        ok = false;
    }
    if (!ok) ShowFatalError(ctx, "Cannot write the file", NotWritten(path, error), 0);
    return ok;
}

std::string RightInt(std::int64_t value, int width) {
    std::string s = std::to_string(value);
    // Pads on the left only; a longer number is kept whole. For example, RightInt(42, 6) is "
    // 42" and RightInt(1234567, 6) has 7 characters.
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

}  // namespace kez
