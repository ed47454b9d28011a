// The network copy kit: every network-format file a run writes is a copy of a
// network file, line for line, with some values replaced. The kit walks the source
// section by section while it writes the copy, and the writer in hand decides what
// each record becomes.
//
// What a copy changes even where nothing is replaced (the documented reformatting):
// - every line ends with CR LF;
// - header lines 1-10 (and 11-14 from version 1.06) have their value rewritten in
//   the long real form after the caption and two blanks; the rest of the line (unit,
//   counts) and every other header and application line are copied as read;
// - node and link record lines are rewritten with single blanks between their
//   fields (the flag keeps its form: " TRUE"/"FALSE" before version 1.06, the
//   integer from 1.06); a writer of loaded volumes has a link record too short
//   for them written with a greater value count (LengthenLoadedLinks);
// - attribute lines the writer takes as numbers are written back as the writer says
//   (long real, "0.0" for 0, or short real); a line that is not a number reads 0;
// - shape-point lines taken as points are written back as their integers (two,
//   four or five a line) with single blanks between them.
// Everything the writer copies (labels, codes, polygons) stays byte for byte.
//
// A paired input (the work copy that the averaging reads beside the new file) moves
// one line for every line of the source; its line and values can be read beside the
// source's. Reading and writing failures stop the run once, with a message that names
// the file; every later call then does nothing.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/network/network_format.h"
#include "model/network/network_lines.h"
#include "platform/positioned_io.h"
#include "platform/text_reader.h"

namespace kez {

struct Context;
class OutputFiles;

// An output file written through a buffer; every write is checked.
class BufferedOutput {
public:
    BufferedOutput() = default;
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;
    ~BufferedOutput();

    // Create the file, or write over it from its start as `how` says (a network or
    // report the user opens is written from its start; a work file may be written over
    // in place, and the close cuts it to what was written). False when it cannot be
    // created.
    bool Create(OutputFiles& outputs, const std::string& path, Overwrite how = Overwrite::Afresh);
    bool IsOpen() const { return fd_ >= 0; }
    void Write(std::string_view text) {
        if (text.size() >= kFlushSize) {
            WriteThrough(text);
            return;
        }
        buffer_.append(text);
        if (buffer_.size() >= kFlushSize) Flush();
    }
    void WriteLine(std::string_view line) {
        buffer_.append(line);
        buffer_.append("\r\n");
        if (buffer_.size() >= kFlushSize) Flush();
    }
    // The buffer itself, for writers that append numbers in place; call Written() after.
    std::string& Buffer() { return buffer_; }
    void Written() {
        if (buffer_.size() >= kFlushSize) Flush();
    }
    // Every byte written from now on is also appended to `text` (null: no longer).
    void Keep(std::string* text) { keep_ = text; }
    // Write the rest and close; false (errno the first error) when the file could
    // not be created or a write failed.
    bool Close();
    // Close and delete the file this object created (after a failure).
    void Discard();
    bool Failed() const { return failed_; }
    // The error (errno) of the first create, write or close that failed; 0 when none.
    int Error() const { return error_; }
    const std::string& Path() const { return path_; }

private:
    static constexpr std::size_t kFlushSize = 1 << 18;
    void Flush();
    // Mark the output failed; the first error is kept.
    void Fail(int error);
    // What the buffer holds, then `text` straight from where it is.
    void WriteThrough(std::string_view text);

    OutputFiles* outputs_ = nullptr;
    int fd_ = -1;
    bool cut_ = false;          // a regular file, cut to its length at the close
    std::size_t written_ = 0;   // the bytes in the file so far
    std::string path_;
    std::string buffer_;
    std::string* keep_ = nullptr;
    bool failed_ = false;
    int error_ = 0;
    bool created_ = false;
};

// The number forms of the written lines: the long real form (23 characters), the
// short real form (16) and the attribute form (the long form, "0.0" for 0).
void AppendLongReal(std::string& out, double x);
void AppendShortReal(std::string& out, double x);
void AppendAttributeValue(std::string& out, double x);

// Header values 1..14 of a network file (11..14 from version 1.06; 0 otherwise).
struct NetworkHeader {
    int version = 0;  // NetworkVersion of the file's tag
    std::array<double, 15> value{};
    double Scale() const { return value[5]; }
};

// One shape-point line: its integers (x, y, and from version 1.08 more).
struct ShapePointLine {
    std::array<int, 5> values{};
    int count = 0;
    int x() const { return values[0]; }
    int y() const { return values[1]; }
};

// The length of the polyline from (ax, ay) through the shape points to (bx, by),
// in network units.
double PolylineLength(int ax, int ay, const std::vector<ShapePointLine>& points, int bx, int by);

// The text of the pass's network file into `text`, when `path` (resolved) names
// it and the file still holds what the pass read (no hook library had its turn
// since); false otherwise, and the caller reads the file.
bool PassNetworkText(const Context& ctx, const std::string& path, std::string_view& text);

class NetworkCopy {
public:
    explicit NetworkCopy(Context& ctx) : ctx_(ctx) {}
    NetworkCopy(const NetworkCopy&) = delete;
    NetworkCopy& operator=(const NetworkCopy&) = delete;
    ~NetworkCopy();

    // Before Open: the copy takes the run's workers (MaxThreads). They find the
    // source's lines and read them as values (once for the pass's network text,
    // which keeps them), and format the target's lines in stretches joined in
    // order; the target's bytes are those of a copy without them. The written lines
    // are held, a quarter of a million at most, before they are formatted and
    // written, so a failed write is found there.
    // With MaxThreads 1 the copy is made as without workers.
    void UseWorkers() { workers_ = NetworkWorkerCount(ctx_) > 0; }
    // Before Open, for a copy of a text that another copy of the step may also
    // make: a copy that finds its source's lines takes those `kept` holds when
    // they are the source's, and finds them anew otherwise; `kept` then holds the
    // copy's lines for the next copy when `leave`, and none otherwise (the last
    // copy of the text takes them).
    void ShareLines(KeptNetworkLines& kept, bool leave) {
        shared_ = &kept;
        leaveLines_ = leave;
    }
    // Read `source` (and `paired`, when given) and create `target`. False, with the
    // run stopped, when a file cannot be read or created, or when the target is the
    // source itself.
    bool Open(const std::string& source, const std::string& target, const std::string& paired = {});
    // The same from a source in memory (`name` names it in messages).
    bool OpenText(std::string text, const std::string& name, const std::string& target);
    // The same from text the caller holds until Close (the file `name`, already read).
    bool OpenShared(std::string_view text, const std::string& name, const std::string& target);
    // Nothing has failed so far.
    bool Ok() const { return !failed_; }
    // The line of the source taken last (0 before the first).
    std::int64_t Line() const { return in_.line; }
    // The version tag line, the header and the application section up to and
    // including "END OF APPLICATION"; sets the layout of the records that follow.
    bool CopyHeader(NetworkHeader& header);
    int Version() const { return version_; }

    // The next record line of the node or link section, written back with single
    // blanks. True for a TRUE record (its fields in `r`); false at the FALSE record
    // that ends the section (written too) or after a failure (Ok() tells which).
    bool NextNode(NodeRecordLine& r);
    bool NextLink(LinkRecordLine& r);

    // Before the link section, for a writer that puts loaded volumes into the
    // links: every TRUE link record with an A node is written with at least the
    // value count that LoadedLinkValueCount gives its type in `net`, its record line
    // saying so. NextLink still gives the count read; the writer writes the values
    // up to WrittenValueCount, zeros for those the source lacks.
    void LengthenLoadedLinks(const NetworkState& net);
    // The value count written for link record `r` (the count read unless lengthened).
    int WrittenValueCount(const LinkRecordLine& r) const { return WrittenValueCount(r.type, r.ANode, r.valueCount); }
    // The code line (value 1) of link record `r`, taken from the source; "0" (what a
    // missing code reads as) when the record has no values, for a record written
    // lengthened.
    std::string_view TakeCodeLine(const LinkRecordLine& r);
    // The value lines of record `r`, as written, before its volumes
    // (LoadedVolumeSlots of its written count): copied as read, the code "0" and
    // zeros where the record has none; its own values where the volumes stand are
    // passed over. The caller writes the volumes.
    void CopyValuesBeforeVolumes(const LinkRecordLine& r);

    // Lines of the source. TakeLine passes one line on (the paired input passes its
    // own line, which PairLine then holds); CopyLine writes it unchanged.
    std::string_view TakeLine();
    std::string_view PairLine() const { return pairLine_; }
    void CopyLine() { WriteLine(TakeLine()); }
    void CopyLines(long long count);
    // Every line up to the end of the source.
    void CopyRest();
    void WriteLine(std::string_view line);

    // A value line as a number (0 when it is not one); `pair` gets the paired
    // input's value of the same line.
    double TakeValue(double* pair = nullptr);
    // Values first..last into values[first..last] (and pair[first..last]).
    void TakeValues(int first, int last, double* values, double* pair = nullptr);
    // One value line in the attribute form, the long form or the short form.
    void WriteValue(double x);
    void WriteLongReal(double x);
    void WriteShortReal(double x);

    // Shape-point lines as points (and, when asked, the lines as read, valid until
    // Close), and points written back.
    void TakeShapePoints(int count, std::vector<ShapePointLine>& points,
                         std::vector<std::string_view>* lines = nullptr);
    void WriteShapePoints(const std::vector<ShapePointLine>& points);

    // Close the files; false when anything failed (the run is then stopped and the
    // target deleted).
    bool Close();
    // Close the files and delete the unfinished target (a run stopped on the way).
    void Abandon();
    const std::string& TargetPath() const { return out_.Path(); }
    // The target's text is also appended to `text` as it is written.
    void KeepTarget(std::string* text) { out_.Keep(text); }

    // Stretches of the link section for the workers (only with the source's lines
    // indexed, a copy that uses workers). LinkRecordsAhead finds the TRUE link records
    // that follow, without taking them: the line index of each record line and its A
    // node (the index of the line after the last one into `end`), at most `most`. It stops before any
    // record that is not plainly a whole TRUE link record (the FALSE record, a line a
    // copy would fail on, a record whose lines the source lacks): the copy itself
    // takes it. Nothing for a copy without indexed lines.
    void LinkRecordsAhead(std::vector<std::size_t>& starts, std::vector<int>& aNodes, std::size_t& end,
                          std::size_t most);
    // The bytes of the source's lines from line index `from` to `to` (at most the
    // line count); 0 for a copy without indexed lines.
    std::size_t LinesBytes(std::size_t from, std::size_t to) const {
        if (!lines_ || from >= to || from >= lines_->Count()) return 0;
        const std::size_t end = to < lines_->Count() ? lines_->Start(to) : in_.data.size();
        return end - lines_->Start(from);
    }
    // A copy of the source's lines from line index `line`, written into `text` in
    // place of a file (the same bytes this copy would write for them). Its failures
    // are kept, not shown: Join shows them.
    NetworkCopy(Context& ctx, const NetworkCopy& whole, std::size_t line, std::string& text);
    // The stretch's lines written by this copy, which goes on after them; a stretch
    // that failed stops the run with its message and line.
    void Join(const NetworkCopy& stretch, std::string_view text);
    // The lines held so far formatted by the workers and written. Join does it
    // first; a caller that joins stretches from inside a call of the workers (where
    // they cannot be called again) does it before that call.
    void WriteHeldLines() { WriteHeld(); }
    // The bytes of the source text (0 before it is open).
    std::size_t SourceBytes() const { return in_.data.size(); }

    // The node records from here on copied by the run's workers (a copy that uses
    // workers, of a source long enough for them), in stretches of the source that
    // the calling thread joins in order; the bytes written are those of NextNode and
    // the copy of each record's lines. Each record's value line valueLine(r) (1 the
    // first value, 0 none; called on any thread) is written over with the value that
    // take(r, value) gives: take is called on the calling thread for every record in
    // order, and a record it refuses is left, with those after it, to the caller, who
    // goes on from it. So is anything unusual: the section's end, a record the copy
    // would fail on or pass over. False when the run stopped.
    bool CopyNodesOnWorkers(const std::function<int(const NodeRecordLine&)>& valueLine,
                            const std::function<bool(const NodeRecordLine&, double&)>& take);

private:
    struct Input {
        TextReader file;
        std::string_view data;
        std::size_t pos = 0;
        std::int64_t line = 0;  // lines taken so far
    };
    // A line held for the workers: a line of the source, text of the held lines,
    // or a number in one of the three forms.
    enum class HeldKind : unsigned char { Source, Text, Attribute, Long, Short };
    struct HeldLine {
        std::size_t offset = 0;
        std::size_t length = 0;
        double x = 0;
        HeldKind kind = HeldKind::Source;
    };
    bool OpenTarget(const std::string& target);
    void IndexSource();
    // Where the text of the line being written goes.
    std::string& Pending() {
        if (stretch_ != nullptr) return *stretch_;
        return holding_ ? heldText_ : out_.Buffer();
    }
    void HoldLine(std::string_view line);
    void WriteNumber(HeldKind kind, double x);
    static void AppendNumber(std::string& out, HeldKind kind, double x);
    // The held lines formatted by the workers and written in order.
    void WriteHeld();
    // A failure of the source (or its pair) at its current line, `what` telling what
    // of the line could not be read; of the target.
    void ReadFailure(const Input& in, std::string_view what);
    void WriteFailure();
    // The source has no line left to take.
    bool SourceEnded() const;
    bool RewriteHeaderEntry(std::size_t captionWidth, bool unit, double& value, long long& count);
    // Tokens of the rest of a record line written with single blanks; true when the
    // first `required` of them are integers (into fields).
    bool RewriteRecordFields(std::string_view rest, int required, int* fields, bool link);
    RecordFlag RecordLineStart(std::string_view line, std::string_view& rest);
    // The next record line, rewritten: true for a TRUE record, its first `required`
    // fields in `fields`; false at a FALSE record or a failure.
    bool NextRecordLine(RecordFlag& flag, int required, int* fields, bool link);
    int WrittenValueCount(int type, int aNode, int valueCount) const;

    Context& ctx_;
    Input in_, pair_;
    bool paired_ = false;
    std::string_view pairLine_;
    BufferedOutput out_;
    int version_ = 0;
    // The least value count of a written link record by type (LengthenLoadedLinks).
    std::array<int, 8> linkValues_{};
    bool failed_ = false;
    std::string failure_;  // what a stretch could not read, shown when it is joined
    bool closed_ = false;
    // With workers: the source's lines (and the next one to take), and the lines held.
    bool workers_ = false;
    bool indexed_ = false;
    std::shared_ptr<const NetworkLines> lines_;
    KeptNetworkLines* shared_ = nullptr;  // see ShareLines
    bool leaveLines_ = false;
    std::size_t next_ = 0;
    bool holding_ = false;
    std::vector<HeldLine> held_;
    std::string heldText_;
    std::size_t heldLineStart_ = 0;
    std::vector<std::string> heldParts_;
    // A stretch's text (null for a copy to a file).
    std::string* stretch_ = nullptr;

    // Stretches of the node section (network_copy_nodes.cpp).
    struct NodeStretch;
    // The first line from line index `from` before `until` that reads on its own as
    // a whole TRUE node record line (`until` when none): a stretch may begin there;
    // `linkLine` when that line reads as a link record line as well (the stretch is
    // most likely past the node section).
    std::size_t NodeRecordLineFrom(std::size_t from, std::size_t until, bool& linkLine) const;
    // The node records from line index `from` on that begin before line `until`,
    // copied into the stretch without their value lines valueLine(r).
    void CopyNodeStretch(std::size_t from, std::size_t until, const std::function<int(const NodeRecordLine&)>& valueLine,
                         NodeStretch& s) const;
};

}  // namespace kez
