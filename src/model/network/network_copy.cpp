// The network copy kit: buffered output, number forms, and the walk through the
// sections of a network-format source while its copy is written.
#include "model/network/network_copy.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/network/network_format.h"
#include "model/network/network_text.h"
#include "model/run_workers.h"
#include "model/text/text_format.h"
#include "platform/line_scan.h"
#include "platform/output_files.h"
#include "platform/positioned_io.h"

namespace kez {

namespace {

// Title of the fatal message for a source or pair that cannot be read; ReadFailure puts the file
// name, the line and what failed into its detail.
constexpr std::string_view kProblemReading = "Problem reading network file.";
// The detail of a network text that ends before the copy is complete.
constexpr std::string_view kEndsEarly = "the file ends early";
// Title of the fatal message for a target that cannot be created or written; the detail comes from
// NotWritten with the path and the first error kept by the output.
constexpr std::string_view kCannotWrite = "Cannot write file!";
// Shown when std::filesystem::equivalent finds that the target is the same file as the source.
constexpr std::string_view kOwnCopy = "A network file cannot be written over itself!";

// The most lines held before the workers format them.
constexpr std::size_t kHeldLines = std::size_t{1} << 18;

// Only space and tab separate tokens, so any other character belongs to a token.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next blank-delimited token of `text` from `pos` (empty at the end).
std::string_view NextToken(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    // Leading blanks are skipped first, so `pos` ends just after the token. For example, "  12 ab"
    // from 0 gives "12" and leaves pos at 4.
    const std::size_t start = pos;
    while (pos < text.size() && !IsBlank(text[pos])) ++pos;
    return text.substr(start, pos - start);
}

// The tokens after the flag of a line that reads on its own as a TRUE record line
// (" TRUE" before version 1.06, the integer 1 from 1.06) as far as they are
// integers, at most `most` (into `fields`); -1 for any other line.
int LeadingRecordInts(std::string_view line, int version, int most, int* fields) {
    // Before version 6 the flag is the literal first five characters. From version 6 it is the
    // first token, and it must parse as the integer 1.
    std::size_t pos = 0;
    if (version < 6) {
        if (line.substr(0, 5) != " TRUE") return -1;
        pos = 5;
    } else {
        int flag = 0;
        if (!ParseNetworkInt(NextToken(line, pos), flag) || flag != 1) return -1;
    }
    int n = 0;
    // Counting stops at `most`, at the end of the line, or at the first token that is not an
    // integer. For example, at version 6, "1 5 7 x 9" gives 2.
    for (std::string_view token = NextToken(line, pos); n < most && !token.empty(); token = NextToken(line, pos)) {
        if (!ParseNetworkInt(token, fields[n])) break;
        ++n;
    }
    return n;
}

}  // namespace

// ---- Buffered output ----

BufferedOutput::~BufferedOutput() {
    // Closing flushes what the buffer still holds; the result is dropped here.
    if (fd_ >= 0) Close();
}

// Every field is reset so the object can be reused. A file still open from an earlier Create is
// closed first.
bool BufferedOutput::Create(OutputFiles& outputs, const std::string& path, Overwrite how) {
    if (fd_ >= 0) Close();
    path_ = path;
    buffer_.clear();
    // Write and WriteLine append before they check the flush size, so the buffer may run past it
    // by a line; the reserve leaves room for that.
    buffer_.reserve(kFlushSize + 4096);
    failed_ = false;
    error_ = 0;
    written_ = 0;
    outputs_ = &outputs;
    // cut_ goes along to OpenToWriteOver, and Close later hands it to CutAndClose with the byte
    // count.
    fd_ = outputs.OpenToWriteOver(path, how, cut_);
    created_ = fd_ >= 0;
    // The open's errno becomes the first error; Fail turns a zero errno into EIO.
    if (fd_ < 0) Fail(errno);
    return fd_ >= 0;
}

// Only the first error is kept. A zero error becomes EIO, so Error() is nonzero after any failure.
void BufferedOutput::Fail(int error) {
    if (!failed_) error_ = error != 0 ? error : EIO;
    failed_ = true;
}

// The kept text receives the buffer's bytes before the write is tried.
void BufferedOutput::Flush() {
    if (keep_ != nullptr) keep_->append(buffer_);
    if (fd_ < 0) {
        Fail(EBADF);
    } else if (!buffer_.empty()) {
        // written_ goes with every write, so Close can cut the file at the bytes actually written.
        if (const int error = WriteFully(fd_, buffer_.data(), buffer_.size(), written_); error != 0) Fail(error);
    }
    // The buffer is emptied even after a failed write, so those bytes are never tried again.
    buffer_.clear();
}

// Used for texts of at least the flush size. The buffered bytes go first so the order of the file
// holds, and then the text is written from where it is, without a copy.
void BufferedOutput::WriteThrough(std::string_view text) {
    Flush();
    if (keep_ != nullptr) keep_->append(text);
    if (fd_ < 0) {
        Fail(EBADF);
    } else if (const int error = WriteFully(fd_, text.data(), text.size(), written_); error != 0) {
        Fail(error);
    }
}

// fd_ is set to -1 after CutAndClose, so a second Close only reports. errno is set to the first
// error for callers that report errno.
bool BufferedOutput::Close() {
    if (fd_ >= 0) {
        Flush();
        // The end of an earlier, longer text goes, also behind a failed write.
        if (const int error = outputs_->CutAndClose(fd_, cut_, written_); error != 0) Fail(error);
        fd_ = -1;
    }
    if (failed_) errno = error_;
    return !failed_;
}

// Nothing is flushed: the buffered bytes are dropped.
void BufferedOutput::Discard() {
    if (fd_ >= 0) {
        outputs_->CutAndClose(fd_, cut_, written_);
        fd_ = -1;
    }
    buffer_.clear();
    // The file is removed only when this object's own Create made it.
    if (created_ && outputs_ != nullptr) outputs_->Remove(path_);
    created_ = false;
}

// ---- Number forms ----

void AppendLongReal(std::string& out, double x) { out += FormatDefaultReal(x, 23); }
// The short form goes through the same formatter as the long one, with 16 in place of 23.
void AppendShortReal(std::string& out, double x) { out += FormatDefaultReal(x, 16); }
void AppendAttributeValue(std::string& out, double x) {
    // -0.0 compares equal to 0, so it is written as "0.0" as well.
    if (x == 0) {
        out += "0.0";
    } else {
        AppendLongReal(out, x);
    }
}

// Sums the straight segments from A through each point to B. For example, (0,0) through (3,4) to
// (3,10) gives 5 + 6 = 11. With no points it is the distance from A to B.
double PolylineLength(int ax, int ay, const std::vector<ShapePointLine>& points, int bx, int by) {
    double length = 0;
    double x = ax;
    double y = ay;
    auto to = [&](double nx, double ny) {
        length += std::hypot(nx - x, ny - y);
        x = nx;
        y = ny;
    };
    for (const ShapePointLine& p : points) to(p.x(), p.y());
    to(bx, by);
    return length;
}

// ---- The copy ----

bool PassNetworkText(const Context& ctx, const std::string& path, std::string_view& text) {
    const NetworkState& net = ctx.model.network;
    // All three must hold: the pass's file is open, no hook library had a turn since it was read,
    // and it is the same path.
    if (!net.NetworkFile.IsOpen() || net.NetworkFileTurn != ctx.run.LibraryHookTurns ||
        net.NetworkFile.FileName() != path) {
        return false;
    }
    text = net.NetworkFile.Data();
    return true;
}

// A stretch copy is built with closed_ set, so its destructor does nothing.
NetworkCopy::~NetworkCopy() {
    if (!closed_) Close();
}

bool NetworkCopy::OpenTarget(const std::string& target) {
    std::error_code ec;
    // When `equivalent` cannot compare (for example, a target that does not exist yet), it sets
    // `ec` and returns false, so the copy goes on.
    if (!in_.file.FileName().empty() && std::filesystem::equivalent(in_.file.FileName(), target, ec)) {
        failed_ = true;
        ShowFatalError(ctx_, kOwnCopy, target, 0);
        return false;
    }
    if (!out_.Create(ctx_.outputs, target)) {
        WriteFailure();
        return false;
    }
    // The source is indexed only once the target exists, and holding follows the worker choice.
    IndexSource();
    holding_ = workers_;
    // About a line of the copy for every line of the source.
    if (holding_ && indexed_) held_.reserve(std::min(lines_->Count() + 16, kHeldLines));
    return true;
}

void NetworkCopy::IndexSource() {
    // A copy without workers, or with a pair, reads by position. TakeLine's paired path moves both
    // texts together, so it is never indexed.
    if (!workers_ || paired_) {
        // A copy that does not index still empties the kept lines unless it is told to leave them.
        if (shared_ != nullptr && !leaveLines_) *shared_ = {};
        return;
    }
    // The kept lines are used when Index accepts this source text; otherwise the lines are found
    // anew.
    lines_ = shared_ != nullptr && shared_->Index(in_.data) ? shared_->lines : NetworkLinesOf(ctx_, in_.data);
    // The kept lines pass on only when `leave` is set; otherwise they are emptied, so the last
    // copy releases them.
    if (shared_ != nullptr) *shared_ = leaveLines_ ? KeptNetworkLines{in_.data, lines_} : KeptNetworkLines{};
    indexed_ = true;
    next_ = 0;
}

bool NetworkCopy::Open(const std::string& source, const std::string& target, const std::string& paired) {
    if (!in_.file.Open(source)) {
        failed_ = true;
        ShowFatalError(ctx_, LoadMessage(ctx_, 3), source, 0);  // "Cannot find "
        return false;
    }
    // A view of the reader's own text, valid while the reader stays open.
    in_.data = in_.file.Data();
    if (!paired.empty()) {
        // paired_ is set before the pair is opened, so IndexSource skips indexing for this copy.
        paired_ = true;
        if (!pair_.file.Open(paired)) {
            failed_ = true;
            ShowFatalError(ctx_, LoadMessage(ctx_, 3), paired, 0);
            return false;
        }
        pair_.data = pair_.file.Data();
    }
    return OpenTarget(target);
}

bool NetworkCopy::OpenText(std::string text, const std::string& name, const std::string& target) {
    // The text moves into the reader, so the copy owns its source.
    in_.file = TextReader::FromString(std::move(text), name);
    in_.data = in_.file.Data();
    return OpenTarget(target);
}

bool NetworkCopy::OpenShared(std::string_view text, const std::string& name, const std::string& target) {
    // The reader gets no text, only the name for messages and for the self-copy check. The data
    // views the caller's text, which must outlive the copy.
    in_.file = TextReader::FromString({}, name);
    in_.data = text;
    return OpenTarget(target);
}

void NetworkCopy::ReadFailure(const Input& in, std::string_view what) {
    // Only the first failure counts; later ones are dropped.
    if (failed_) return;
    failed_ = true;
    // A stretch keeps its line (in.line) and what for Join.
    if (stretch_ != nullptr) {
        // Inside a stretch nothing is shown: `what` is kept, and Join shows it with the line.
        failure_ = what;
        return;
    }
    ShowFatalError(ctx_, kProblemReading, FileDetail(in.file.FileName(), in.line, what), 0);
}

void NetworkCopy::WriteFailure() {
    if (failed_) return;
    failed_ = true;
    ShowFatalError(ctx_, kCannotWrite, NotWritten(out_.Path(), out_.Error()), 0);
}

// Every call first checks for failure, so after one, every line reads empty.
std::string_view NetworkCopy::TakeLine() {
    if (failed_) return {};
    if (indexed_) {
        in_.line += 1;
        if (next_ >= lines_->Count()) {
            ReadFailure(in_, kEndsEarly);
            return {};
        }
        // The indexed path never touches the pair, because a paired copy is never indexed.
        const std::string_view line = lines_->Line(in_.data, next_);
        ++next_;
        return line;
    }
    if (in_.pos >= in_.data.size()) {
        in_.line += 1;
        ReadFailure(in_, kEndsEarly);
        return {};
    }
    std::int64_t ignored = 0;
    // The third result of the line scanner is not used.
    const std::string_view line = kez::TakeLine(in_.data, in_.pos, ignored);
    in_.line += 1;
    // The pair moves one line for each source line. A pair that is too short fails at its own line
    // number.
    if (paired_) {
        if (pair_.pos >= pair_.data.size()) {
            pair_.line += 1;
            ReadFailure(pair_, kEndsEarly);
            return {};
        }
        pairLine_ = kez::TakeLine(pair_.data, pair_.pos, ignored);
        pair_.line += 1;
    }
    return line;
}

// Writers build a line in Pending() and then call WriteLine({}). In each of the three destinations
// the empty view ends that pending text as one line with CR LF.
void NetworkCopy::WriteLine(std::string_view line) {
    if (failed_) return;
    if (stretch_ != nullptr) {
        stretch_->append(line);
        stretch_->append("\r\n");
        return;
    }
    if (holding_) {
        HoldLine(line);
        return;
    }
    // The pending text is already in out_'s buffer, so WriteLine here only adds the rest and the
    // line end.
    out_.WriteLine(line);
    if (out_.Failed()) WriteFailure();
}

// A count of zero or less copies nothing.
void NetworkCopy::CopyLines(long long count) {
    for (long long k = 0; k < count && !failed_; ++k) CopyLine();
}

void NetworkCopy::CopyRest() {
    // The indexed path goes through TakeLine, so the line count stays right.
    if (indexed_) {
        while (!failed_ && next_ < lines_->Count()) WriteLine(TakeLine());
        return;
    }
    // Without an index, the lines are read straight by position, and neither the pair nor an
    // end-of-file check is involved.
    while (!failed_ && in_.pos < in_.data.size()) {
        std::int64_t ignored = 0;
        WriteLine(kez::TakeLine(in_.data, in_.pos, ignored));
        in_.line += 1;
    }
}

double NetworkCopy::TakeValue(double* pair) {
    if (indexed_ && pair == nullptr) {
        const std::size_t k = next_;
        // ok is found before TakeLine moves next_. Past the end, TakeLine records the failure and
        // the value is 0.
        const bool ok = !failed_ && k < lines_->Count();
        (void)TakeLine();
        // The value was already parsed when the lines were indexed.
        return ok ? lines_->Value(k) : 0.0;
    }
    const std::string_view line = TakeLine();
    double x = 0;
    // An empty line (also the one given after a failure) or any other non-number reads 0.
    if (!ConvertValueLine(line, x)) x = 0;
    if (pair != nullptr) {
        double y = 0;
        // pairLine_ was set by the TakeLine just above.
        if (!ConvertValueLine(pairLine_, y)) y = 0;
        *pair = y;
    }
    return x;
}

void NetworkCopy::TakeValues(int first, int last, double* values, double* pair) {
    // Indices first..last are inclusive, so the arrays need last + 1 entries. A failure leaves the
    // entries after it unchanged.
    for (int k = first; k <= last && !failed_; ++k) {
        values[k] = TakeValue(pair != nullptr ? pair + k : nullptr);
    }
}

void NetworkCopy::WriteValue(double x) { WriteNumber(HeldKind::Attribute, x); }
void NetworkCopy::WriteLongReal(double x) { WriteNumber(HeldKind::Long, x); }
void NetworkCopy::WriteShortReal(double x) { WriteNumber(HeldKind::Short, x); }

void NetworkCopy::AppendNumber(std::string& out, HeldKind kind, double x) {
    switch (kind) {
        case HeldKind::Attribute: AppendAttributeValue(out, x); break;
        case HeldKind::Long: AppendLongReal(out, x); break;
        // Only the number kinds reach here; Source and Text are handled by the caller.
        default: AppendShortReal(out, x); break;
    }
}

void NetworkCopy::WriteNumber(HeldKind kind, double x) {
    if (failed_) return;
    // heldText_.size() == heldLineStart_ means no part of a line is pending. Only then is the
    // number held by itself, for a worker to format.
    if (holding_ && heldText_.size() == heldLineStart_) {
        held_.push_back(HeldLine{0, 0, x, kind});
        if (held_.size() >= kHeldLines) WriteHeld();
        return;
    }
    // Otherwise the number finishes the pending line now.
    AppendNumber(Pending(), kind, x);
    WriteLine({});
}

void NetworkCopy::HoldLine(std::string_view line) {
    const char* begin = in_.data.data();
    // The line's pointer range is checked against the source text, so a view into another buffer
    // is not held by offset.
    const bool inSource = !line.empty() && line.data() >= begin && line.data() + line.size() <= begin + in_.data.size();
    // A source line with no pending text is held as an offset into the source, without being
    // copied.
    if (heldText_.size() == heldLineStart_ && inSource) {
        held_.push_back(HeldLine{static_cast<std::size_t>(line.data() - begin), line.size(), 0, HeldKind::Source});
    } else {
        // Pending text (possibly none) and the line are kept together as one Text entry. An empty
        // line thus closes the pending text.
        heldText_.append(line);
        held_.push_back(HeldLine{heldLineStart_, heldText_.size() - heldLineStart_, 0, HeldKind::Text});
        heldLineStart_ = heldText_.size();
    }
    if (held_.size() >= kHeldLines) WriteHeld();
}

void NetworkCopy::WriteHeld() {
    if (held_.empty() || failed_) return;
    // The held lines are split into ranges, one per worker task. Each task formats its range into
    // its own part, and the parts are written in order, so the bytes match a serial copy.
    const WorkRanges ranges(held_.size(), NetworkWorkerCount(ctx_), kLeastFormattedLines);
    const auto count = static_cast<std::size_t>(ranges.Count());
    // The stretches keep their room from one call to the next.
    std::vector<std::string>& parts = heldParts_;
    // The parts only grow, and each keeps its capacity between calls.
    if (parts.size() < count) parts.resize(count);
    const bool finished = RunRanges(ctx_, ranges.Count(), [&](int k) {
        const std::size_t first = ranges.First(k), last = ranges.First(k + 1);
        // A string of the worker's own: the stretches' headers share cache lines.
        std::string out;
        out.swap(parts[static_cast<std::size_t>(k)]);
        out.clear();
        // The reserve estimates about one long real plus CR LF for each line.
        out.reserve((last - first) * 26);
        for (std::size_t i = first; i < last; ++i) {
            const HeldLine& h = held_[i];
            switch (h.kind) {
                case HeldKind::Source: out.append(in_.data.substr(h.offset, h.length)); break;
                case HeldKind::Text: out.append(std::string_view(heldText_).substr(h.offset, h.length)); break;
                default: AppendNumber(out, h.kind, h.x); break;
            }
            out.append("\r\n");
        }
        out.swap(parts[static_cast<std::size_t>(k)]);
    });
    // The held lines are emptied even when the run stopped.
    held_.clear();
    heldText_.clear();
    heldLineStart_ = 0;
    // A worker that failed has stopped the run with its message.
    if (!finished) {
        failed_ = true;
        return;
    }
    // Only the first `count` parts belong to this call; older parts beyond them are not written.
    for (std::size_t k = 0; k < count; ++k) out_.Write(parts[k]);
    if (out_.Failed()) WriteFailure();
}

void NetworkCopy::TakeShapePoints(int count, std::vector<ShapePointLine>& points,
                                  std::vector<std::string_view>* lines) {
    points.clear();
    if (lines != nullptr) lines->clear();
    // Two integers a point before version 1.08; from 1.08 also longitude and
    // latitude, and a fifth integer where the file has one.
    const int least = version_ >= 8 ? 4 : 2;
    for (int k = 0; k < count && !failed_; ++k) {
        const std::string_view line = TakeLine();
        if (failed_) return;
        ShapePointLine p;
        std::size_t pos = 0;
        for (std::string_view token = NextToken(line, pos); !token.empty(); token = NextToken(line, pos)) {
            // A sixth integer, or a token that is not an integer, fails the line. The message is
            // the problem text, or a fallback when that text is empty.
            if (p.count == static_cast<int>(p.values.size()) ||
                !ParseNetworkInt(token, p.values[static_cast<std::size_t>(p.count)])) {
                const std::string what = ShapePointLineProblem(line, version_);
                ReadFailure(in_, what.empty() ? std::string_view("shape-point line unreadable") : std::string_view(what));
                return;
            }
            ++p.count;
        }
        // A line with fewer than `least` integers fails too.
        if (p.count < least) {
            ReadFailure(in_, ShapePointLineProblem(line, version_));
            return;
        }
        if (lines != nullptr) lines->push_back(line);
        points.push_back(p);
    }
}

void NetworkCopy::WriteShapePoints(const std::vector<ShapePointLine>& points) {
    for (const ShapePointLine& p : points) {
        if (failed_) return;
        std::string& out = Pending();
        for (int k = 0; k < p.count; ++k) {
            if (k > 0) out += ' ';
            // For example, values 10 and -20 with count 2 give "10 -20".
            out += std::to_string(p.values[static_cast<std::size_t>(k)]);
        }
        WriteLine({});
    }
}

// Caption, value, and for lines 1-9 the unit (text 9 right after the value) and
// the count of note lines; the rest of the line after the value is kept.
bool NetworkCopy::RewriteHeaderEntry(std::size_t captionWidth, bool unit, double& value, long long& count) {
    const std::string_view line = TakeLine();
    if (failed_) return false;
    // The value must start after the caption, so a line no longer than the caption fails.
    if (line.size() <= captionWidth) {
        ReadFailure(in_, "header line ends before its value");
        return false;
    }
    std::size_t pos = captionWidth;
    const std::string_view token = NextToken(line, pos);
    // The tail begins right after the value token, so the unit and the counts are copied as read.
    const std::string_view tail = line.substr(pos);
    if (!ParseNetworkReal(token, value)) {
        ReadFailure(in_, "header value not a number");
        return false;
    }
    count = 0;
    if (unit) {
        // The count token is searched from 9 characters past the value (the unit). The min keeps
        // `after` inside a short line.
        std::size_t after = pos + std::min<std::size_t>(9, line.size() - pos);
        const std::string_view countToken = NextToken(line, after);
        std::int64_t n = 0;
        if (!ParseInteger(countToken, n)) {
            ReadFailure(in_, "header count not an integer");
            return false;
        }
        count = n;
    }
    std::string& out = Pending();
    // The output is the caption, two blanks, the value in the long form, then the tail.
    out.append(line.substr(0, captionWidth));
    out += "  ";
    AppendLongReal(out, value);
    out.append(tail);
    WriteLine({});
    return !failed_;
}

bool NetworkCopy::CopyHeader(NetworkHeader& header) {
    header = NetworkHeader{};
    const std::string_view tagLine = TakeLine();
    if (failed_) return false;
    // Only the first 8 characters of the tag line name the version; 0 means unknown.
    version_ = NetworkVersionOfTag(tagLine.substr(0, 8));
    if (version_ == 0) {
        ReadFailure(in_, "not a valid version tag");
        return false;
    }
    header.version = version_;
    WriteLine(tagLine);
    // The caption is 40 characters wide at version 9 and 30 otherwise.
    const std::size_t caption = version_ == 9 ? 40 : 30;
    for (int entry = 1; entry <= 10; ++entry) {
        long long notes = 0;
        if (!RewriteHeaderEntry(caption, entry <= 9, header.value[static_cast<std::size_t>(entry)], notes)) {
            return false;
        }
        // A count of n note lines copies n + 1 lines as read.
        if (notes > 0) CopyLines(notes + 1);
    }
    // Entries 11..14 exist from version 6 and have no unit or count.
    if (version_ >= 6) {
        for (int entry = 11; entry <= 14; ++entry) {
            long long unused = 0;
            if (!RewriteHeaderEntry(caption, false, header.value[static_cast<std::size_t>(entry)], unused)) {
                return false;
            }
        }
    }
    MarkerSearch end(kEndOfApplication);
    for (;;) {
        // When the source runs out with a near miss seen, the failure names the nearly matching
        // line instead of the end.
        if (!failed_ && SourceEnded() && end.NearMiss()) {
            // The copy ends here: its refusal names the line that nearly matched.
            in_.line = end.MissLine(in_.line);
            ReadFailure(in_, end.Miss(kEndsEarly));
            return false;
        }
        const std::string_view line = TakeLine();
        if (failed_) return false;
        WriteLine(line);
        // Only the first 34 characters are compared with the marker.
        if (end.IsMarker(line.substr(0, 34), in_.line)) return !failed_;
    }
}

bool NetworkCopy::SourceEnded() const {
    // Whether the source has ended is judged by the index or by the byte position, whichever path
    // reads.
    return indexed_ ? next_ >= lines_->Count() : in_.pos >= in_.data.size();
}

RecordFlag NetworkCopy::RecordLineStart(std::string_view line, std::string_view& rest) {
    std::string& out = Pending();
    // Before version 6 the flag is the first five characters, written as read. Anything other than
    // " TRUE" or "FALSE" is Other.
    if (version_ < 6) {
        const std::string_view flag = line.substr(0, 5);
        rest = line.substr(flag.size());
        out.append(flag);
        if (flag == " TRUE") return RecordFlag::True;
        if (flag == "FALSE") return RecordFlag::False;
        return RecordFlag::Other;
    }
    std::size_t pos = 0;
    const std::string_view flag = NextToken(line, pos);
    rest = line.substr(pos);
    int value = 0;
    if (!ParseNetworkInt(flag, value)) {
        ReadFailure(in_, "flag not a 32-bit integer");
        return RecordFlag::Other;
    }
    out.append(flag);
    // From version 6, 1 is TRUE and any other integer is FALSE.
    return value == 1 ? RecordFlag::True : RecordFlag::False;
}

// Each token is written after one blank, so the line reads as the flag followed by " f1 f2 ...".
// Only the first `required` tokens are parsed; any others are copied as read.
bool NetworkCopy::RewriteRecordFields(std::string_view rest, int required, int* fields, bool link) {
    // The fields of a link record line: the type, the A node and the value count.
    constexpr int kType = 4, kANode = 5, kValueCount = 7;
    std::string& out = Pending();
    std::size_t pos = 0;
    int n = 0;
    for (std::string_view token = NextToken(rest, pos); !token.empty(); token = NextToken(rest, pos)) {
        if (n < required && !ParseNetworkInt(token, fields[n])) return false;
        out += ' ';
        // Only the value count of a link line may change. `n < required` ensures that the type and
        // A node before it were already parsed.
        const bool count = link && n == kValueCount && n < required;
        const int written = count ? WrittenValueCount(fields[kType], fields[kANode], fields[n]) : 0;
        // For example, type 2, A node 5, count 3 and a least count of 6 for type 2 write 6 in
        // place of 3.
        if (count && written != fields[n]) {
            out += std::to_string(written);
        } else {
            out.append(token);
        }
        ++n;
    }
    // With `required` 0 (a FALSE record) this is always true.
    return n >= required;
}

void NetworkCopy::LengthenLoadedLinks(const NetworkState& net) {
    for (std::size_t type = 0; type < linkValues_.size(); ++type) {
        // Every one of the eight types gets its least count.
        linkValues_[type] = LoadedLinkValueCount(net, static_cast<int>(type));
    }
}

int NetworkCopy::WrittenValueCount(int type, int aNode, int valueCount) const {
    // The count read is kept for a link without an A node, a type outside the table, or a negative
    // count.
    if (aNode < 1 || type < 0 || static_cast<std::size_t>(type) >= linkValues_.size() || valueCount < 0) {
        return valueCount;
    }
    return std::max(valueCount, linkValues_[static_cast<std::size_t>(type)]);
}

std::string_view NetworkCopy::TakeCodeLine(const LinkRecordLine& r) {
    // With no values in the source, nothing is taken and "0" is given.
    return r.valueCount >= 1 ? TakeLine() : std::string_view("0");
}

void NetworkCopy::CopyValuesBeforeVolumes(const LinkRecordLine& r) {
    const int c = r.valueCount;
    const int n = WrittenValueCount(r);
    const LinkVolumeSlots volumes = LoadedVolumeSlots(r.type, n);
    // `before` is the number of value slots ahead of the first volume, or the whole written count
    // when there are no volumes.
    const int before = volumes.count > 0 ? volumes.first - 1 : n;
    WriteLine(TakeCodeLine(r));
    // Values 2..min(c, before) are copied as read; a count below one copies nothing.
    CopyLines(std::min(c, before) - 1);
    // The zeros fill the slots the source lacks. For example, c = 1 and before = 3 write zeros for
    // values 2 and 3.
    for (int k = std::max(c, 1) + 1; k <= before; ++k) WriteValue(0);
    // The record's own values where its volumes stand.
    for (int k = std::max(before, 1) + 1; k <= c; ++k) (void)TakeLine();
}

bool NetworkCopy::NextRecordLine(RecordFlag& flag, int required, int* fields, bool link) {
    for (;;) {
        const std::string_view line = TakeLine();
        if (failed_) return false;
        std::string_view rest;
        // `mark` lets the flag that RecordLineStart appended be undone for an Other line.
        const std::size_t mark = Pending().size();
        flag = RecordLineStart(line, rest);
        if (failed_) return false;
        if (flag == RecordFlag::Other) {
            // Before version 1.06 a line whose flag is neither TRUE nor FALSE is passed over alone.
            Pending().resize(mark);
            WriteLine(line);
            continue;
        }
        // A FALSE record parses no fields; its tokens are only respaced.
        const bool ok = RewriteRecordFields(rest, flag == RecordFlag::True ? required : 0, fields, link);
        if (!ok) {
            // The node section's records have fewer fields than the link section's
            // in every version.
            const bool nodes = required == (version_ == 8 || version_ == 9 ? 8 : 6);
            const std::string what =
                nodes ? NodeRecordLineProblem(line, version_) : LinkRecordLineProblem(line, version_);
            ReadFailure(in_, what.empty() ? std::string_view("record line unreadable") : std::string_view(what));
        }
        WriteLine({});
        return ok && flag == RecordFlag::True && !failed_;
    }
}

bool NetworkCopy::NextNode(NodeRecordLine& r) {
    r = NodeRecordLine{};
    int f[8] = {};
    // With 6 fields, longitude and latitude stay 0 from the zeroed array.
    if (!NextRecordLine(r.flag, version_ == 8 || version_ == 9 ? 8 : 6, f, false)) return false;
    r.X = f[0];
    r.Y = f[1];
    r.number = f[3];
    r.type = f[4];
    r.valueCount = f[5];
    r.longitude = f[6];
    r.latitude = f[7];
    if (r.type < 0 || r.type > 255 || r.valueCount < 0 || r.valueCount > kMaxRecordValues) {
        // The message names the first check that failed.
        ReadFailure(in_, r.type < 0 || r.type > 255 ? "node type outside 0..255" : "value count outside 0..100");
        return false;
    }
    return true;
}

bool NetworkCopy::NextLink(LinkRecordLine& r) {
    r = LinkRecordLine{};
    int f[9] = {};
    // Before version 6 only 8 fields are parsed, so shapeCount stays 0.
    if (!NextRecordLine(r.flag, version_ >= 6 ? 9 : 8, f, true)) return false;
    r.AX = f[0];
    r.AY = f[1];
    r.BX = f[2];
    r.BY = f[3];
    r.type = f[4];
    r.ANode = f[5];
    r.BNode = f[6];
    r.valueCount = f[7];
    r.shapeCount = f[8];
    if (r.type < 0 || r.type > 255 || r.valueCount < 0 || r.valueCount > kMaxRecordValues || r.shapeCount < 0 ||
        r.shapeCount > kMaxShapePoints) {
        ReadFailure(in_, r.type < 0 || r.type > 255                                ? "link type outside 0..255"
                         : r.valueCount < 0 || r.valueCount > kMaxRecordValues ? "value count outside 0..100"
                                                                                : "shape points outside 0..19999");
        return false;
    }
    return true;
}

// ---- Stretches of the link section ----

void NetworkCopy::LinkRecordsAhead(std::vector<std::size_t>& starts, std::vector<int>& aNodes, std::size_t& end,
                                   std::size_t most) {
    starts.clear();
    aNodes.clear();
    // `end` starts at next_, so when no record is found, end == next_ and nothing is taken.
    end = next_;
    // Only the main indexed copy looks ahead; a stretch or a failed copy finds nothing.
    if (!indexed_ || failed_ || stretch_ != nullptr) return;
    const std::size_t count = lines_->Count();
    const int required = version_ >= 6 ? 9 : 8;
    std::size_t k = next_;
    while (starts.size() < most && k < count) {
        // A line that a copy passes over alone, or fails on, ends the stretches.
        int f[9] = {};
        // The line must have a TRUE flag and every required integer.
        if (LeadingRecordInts(lines_->Line(in_.data, k), version_, required, f) < required) return;
        const int type = f[4], values = f[7], shapes = required == 9 ? f[8] : 0;
        if (type < 0 || type > 255 || values < 0 || values > kMaxRecordValues || shapes < 0 ||
            shapes > kMaxShapePoints) {
            return;
        }
        // The record line, the label, the values (the code the first) and the shape points.
        const std::size_t after = k + 2 + static_cast<std::size_t>(values) + static_cast<std::size_t>(shapes);
        // A record whose lines run past the source's end is left to the copy itself.
        if (after > count) return;
        starts.push_back(k);
        aNodes.push_back(f[5]);
        k = after;
        end = k;
    }
}

// A stretch shares the whole copy's text, lines, version and least link counts. It writes into
// `text` and has no file and no holding.
NetworkCopy::NetworkCopy(Context& ctx, const NetworkCopy& whole, std::size_t line, std::string& text)
    : ctx_(ctx),
      version_(whole.version_),
      linkValues_(whole.linkValues_),
      closed_(true),
      indexed_(true),
      lines_(whole.lines_),
      next_(line),
      stretch_(&text) {
    in_.data = whole.in_.data;
    // Line index k means k lines were taken before it, so it doubles as the line count.
    in_.line = static_cast<std::int64_t>(line);
}

void NetworkCopy::Join(const NetworkCopy& stretch, std::string_view text) {
    if (failed_) return;
    // The held lines go first so the file keeps the source's order.
    WriteHeld();
    if (failed_) return;
    out_.Write(text);
    if (out_.Failed()) {
        WriteFailure();
        return;
    }
    // The whole copy goes on from where the stretch stopped.
    next_ = stretch.next_;
    in_.line = stretch.in_.line;
    // The stretch's kept failure is shown with the stretch's line, which in_ now holds.
    if (stretch.failed_) ReadFailure(in_, stretch.failure_);
}

// ---- Where a stretch of the node section begins ----

std::size_t NetworkCopy::NodeRecordLineFrom(std::size_t from, std::size_t until, bool& linkLine) const {
    linkLine = false;
    // Without an index there is nowhere to begin, so the answer is `until`.
    if (!indexed_) return until;
    until = std::min(until, lines_->Count());
    const int nodeFields = version_ == 8 || version_ == 9 ? 8 : 6;
    const int linkFields = version_ >= 6 ? 9 : 8;
    int f[9] = {};
    for (std::size_t k = from; k < until; ++k) {
        const int n = LeadingRecordInts(lines_->Line(in_.data, k), version_, linkFields, f);
        // A link line is checked first, since it carries more fields than a node line.
        if (n >= linkFields) {
            linkLine = true;
            return k;
        }
        // f[4] and f[5] are the node type and value count, checked as NextNode checks them.
        if (n >= nodeFields && f[4] >= 0 && f[4] <= 255 && f[5] >= 0 && f[5] <= kMaxRecordValues) return k;
    }
    return until;
}

void NetworkCopy::Abandon() {
    if (closed_) return;
    closed_ = true;
    // The held lines are dropped unwritten, and the target is discarded.
    holding_ = false;
    held_.clear();
    heldText_.clear();
    out_.Discard();
    in_.file.Close();
    pair_.file.Close();
}

bool NetworkCopy::Close() {
    if (closed_) return !failed_;
    closed_ = true;
    // Held lines are written before anything is released.
    WriteHeld();
    holding_ = false;
    // The source's lines and the held ones are done with: none stays while the
    // copy's owner goes on.
    lines_.reset();
    indexed_ = false;
    // Swapping with an empty vector frees the held lines' memory, not only their count.
    std::vector<HeldLine>().swap(held_);
    // The output is closed only when nothing failed; a failed close is reported with its error.
    if (!failed_ && out_.IsOpen() && !out_.Close()) WriteFailure();
    // After a failure the target is closed without a flush and removed if this copy created it.
    if (failed_) out_.Discard();
    in_.file.Close();
    pair_.file.Close();
    return !failed_;
}

}  // namespace kez
