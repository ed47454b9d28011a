// The highway network reader: version tag, header, entity classes, node section,
// link section and zone polygons, with the files written on the way and the
// completion of the tables after the read (zone numbering, penalties, through codes).
#include "model/network/network_reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/network/entity_classes.h"
#include "model/network/network_detail.h"
#include "model/network/network_files.h"
#include "model/network/network_format.h"
#include "model/network/network_lines.h"
#include "model/network/network_link_records.h"
#include "model/network/network_link_rules.h"
#include "model/network/network_node_records.h"
#include "model/pass_count.h"
#include "model/tables/label_tag.h"
#include "model/text/text_format.h"

namespace kez {

namespace {

constexpr std::string_view kProblemReading = "Problem reading network file.";
constexpr std::string_view kCannotWrite = "Cannot write file!";
// The detail of a network file that ends before its last section is complete.
constexpr std::string_view kEndsEarly = "the file ends early";
// At most this many characters of a failure's message and of its detail are shown: Cut keeps the
// first 50, so a 70-character detail loses its last 20.
constexpr std::size_t kFatalCut = 50;

std::string Cut(std::string_view s) { return std::string(s.substr(0, std::min(s.size(), kFatalCut))); }

// Nearest integer, halves to even; values beyond the integer range give 0.
long long RoundValue(double x) {
    // Non-finite values and magnitudes past 9e15 give 0 before any rounding, so RoundHalfEven only
    // sees values below about 2^53, where a double still holds each nearby integer; NaN or 1e20
    // therefore read as 0.
    if (!std::isfinite(x) || std::fabs(x) > 9.0e15) return 0;
    return RoundHalfEven(x);
}

// A rounded value outside the int range also gives 0: 3e9 rounds to 3000000000, fails the range
// test, and the header's start hour then becomes clock hour 0.
int RoundToInt(double x) {
    const long long r = RoundValue(x);
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min()) return 0;
    return static_cast<int>(r);
}

// A whole number in a piece of the start-time field (blanks around it allowed).
bool WholeNumber(std::string_view text, int& value) { return ParseNetworkInt(Trim(text), value); }

// One entry per centroid or external station, in reading order, for "NodeLabl.txt" written in
// FinishRead; `kind` picks the letter that starts its line.
struct ZoneLabel {
    std::string label;
    std::uint8_t kind = 0;  // 2, 6, 12 centroids (C, G, H), 5 external station (E)
};

// Reads one network file through the cursor f_ in the order Run calls the steps. Each step returns
// false only after its failure has been shown, with the work files and the network file closed, so
// a caller has nothing left to do but stop.
class NetworkReader {
public:
    // The cursor starts where the text reader stands, over the whole text the reader holds; net_
    // is the context's model network, which the read fills in place.
    NetworkReader(Context& ctx, TextReader& file)
        : ctx_(ctx), net_(ctx.model.network), file_(file), f_(file.Data(), file.Position()) {}

    // The steps in order: version and header, entity classes, nodes, links, polygons, then
    // FinishRead; the first step that fails ends the read.
    void Run();

private:
    // Reading steps.
    bool ReadVersionAndHeader();
    // Sets the clock start from a field "H", "H:M" or "H:M:S" (seconds are not read); false when
    // the hour or the minute is not a whole number.
    bool ReadStartTime(std::string_view field);
    bool ReadApplicationSection();
    bool ReadNodeSection();
    bool ReadLinkSection();
    bool ReadPolygonSection();
    // `codeFirst`: value 1 is the 8-character link code, not a number; `zoneWidths`: each value
    // whose ZoneAttributeWidths entry is above 0 is read as 8 characters of text and turned into a
    // number.
    bool ReadRecordAttributes(bool codeFirst, bool zoneWidths, int valueCount);
    // Enter a node record's node (numbers > 0): false when its number was met before.
    bool EnterNode(const NodeRecordLine& r);
    // Take the node records the workers read, then go on from where they end.
    bool TakeNodeRecords();
    // `formed`: the node's "Cycle.tmp" or "Zonal.tmp" line made already, or empty.
    bool ProcessNode(int n, int type, int valueCount, std::string_view formed = {});
    // Runs only after every section has been read: the checks and numbering that need all the
    // nodes and links together.
    void FinishRead();

    // Failures: close the open files and the network file, then show the message.
    bool Check();
    // The detail names the network file and, unless the number is the line, the line read.
    void Fail(std::string_view message, std::string_view detail, int number, bool numberIsLine = false) {
        // When the number is the line, the detail names no line (0), so the line is not shown
        // twice.
        FailAt(message, detail, number, numberIsLine ? 0 : f_.Line());
    }
    // The detail names the network file and `line` (none when 0).
    void FailAt(std::string_view message, std::string_view detail, int number, std::int64_t line);
    // A work file of the read that could not be created or written.
    void FailWriting(const std::string& file, int error);
    // Detail id 0 means the failure has no detail text.
    void FailByIdAt(std::uint16_t message, std::uint16_t detail, int number, std::int64_t line) {
        FailAt(LoadMessage(ctx_, message), detail ? LoadMessage(ctx_, detail) : std::string(), number, line);
    }
    // A failure of the record in hand: named by its record line, where its checks
    // are made once the whole record is read.
    void FailRecord(std::uint16_t message, std::uint16_t detail, int number) {
        // recordLine_ is the record line, not f_'s line, because the values after it have already
        // been read by the time the checks run.
        FailByIdAt(message, detail, number, recordLine_);
    }
    // After a line read from `from` (on line `line`) that must hold all its fields
    // itself: false, with the failure shown, when a field could not be read or the
    // reading ran on past the line's end; `problem` tells which field.
    template <class Problem>
    bool ReadWhole(std::size_t from, std::int64_t line, Problem problem);
    // The History line of a section ended by a flag other than 0 (from version 1.06
    // any flag but 1 is false): the record line begins at `from`.
    void NoteEndFlag(std::string_view section, std::size_t from);
    // The line goes out as the shown number, so the detail names the file alone.
    void FailAtLine(std::string_view detail) { Fail(kProblemReading, detail, static_cast<int>(f_.Line()), true); }
    bool Stopped() const { return ctx_.Stopped(); }

    // Value k (1 .. 100) of the record in hand; entry 0 is never filled by the reads.
    double& Value(int k) { return net_.AttributeValues[static_cast<std::size_t>(k)]; }

    Context& ctx_;
    NetworkState& net_;
    TextReader& file_;
    // Every read goes through this cursor; it is replaced with a new one where the workers'
    // results leave off (TakeNodeRecords, ReadLinkSection).
    NetworkCursor f_;
    NodeSectionFiles nodeFiles_;
    LinkSectionFiles linkFiles_;

    // Header values.
    double systemThroughPenalty_ = 0;
    double systemLeftPenalty_ = 0;
    double systemRightOKRedPenalty_ = 0;
    double systemRightNoRedPenalty_ = 0;
    double incomeOrAutos_ = 0;
    bool zonesUseIncome_ = true;
    double areaSizeValue_ = 0;

    // The line of the record in hand, and of its label: value i is on the line
    // labelLine_ + i (each value line is one line).
    std::int64_t recordLine_ = 0;
    // labelLine_ + k is the line of value k, so failures can name the value line that was refused.
    std::int64_t labelLine_ = 0;

    // The layout flags that DeriveLayoutFlags takes from the node and link entity classes.
    NetworkLayout rules_;
    std::vector<ZoneLabel> zoneLabels_;
    // 1 for each node number met, indexed by number; entry 0 is never set, and the table grows to
    // the highest number read.
    std::vector<std::uint8_t> nodeSeen_;
    // Shape-point positions of every link (1.08 and later), kept for the polygons.
    std::vector<std::size_t> shapeStart_;
    // Link l's shape-point positions are shapePositions_[shapeStart_[l - 1]] up to, not including,
    // shapePositions_[shapeStart_[l]]; shapeStart_ starts as {0} and gets one entry per stored
    // link.
    std::vector<VertexPoint> shapePositions_;
};

void NetworkReader::FailAt(std::string_view message, std::string_view detail, int number, std::int64_t line) {
    // Both work-file sets are closed before the message, and any name of a file that failed to
    // close is thrown away: the read is already failing.
    std::string unused;
    nodeFiles_.Close(ctx_, net_.LandUseData, unused);
    linkFiles_.Close(ctx_, unused);
    const std::string file = file_.FileName();
    file_.Close();
    // Only the detail that came in is cut; the record-flag text added below is never cut.
    std::string what = Cut(detail);
    if (net_.FlagEndLine != 0 && net_.FlagEndLine != line) {
        // A record flag ended a section early, and the read went on with the rest
        // of that section as the next one: the fault met is most likely that
        // flag's doing, which is named after it (the number stays with its text).
        if (number > 0) what += " " + std::to_string(number);
        std::string section = net_.FlagEndSection;
        for (char& c : section) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        what += "; record flag " + std::to_string(net_.FlagEndValue) + " on line " + std::to_string(net_.FlagEndLine) +
                " ended the " + section + " section";
        number = 0;
    }
    // The message is cut to 50 characters too.
    ShowFatalError(ctx_, Cut(message), FileDetail(file, line, what), number);
}

template <class Problem>
bool NetworkReader::ReadWhole(std::size_t from, std::int64_t line, Problem problem) {
    // The line count moved, so the fields were sought on later lines and the record line did not
    // hold them all.
    const bool ranOn = f_.Line() != line;
    if (f_.IoResult() == 0 && !ranOn) return true;
    // A fresh cursor rereads the record line from its start, so `problem` can find the field that
    // fails in the line as written.
    NetworkCursor at(file_.Data(), from, line);
    const std::string what = problem(at.ReadLine());
    // When the line as written shows no problem, Check decides: only an I/O error or the end of
    // the file fails there.
    if (what.empty()) return Check();
    // A number the line cannot hold is the read's I/O error; a line that ends
    // before its fields is refused as it stands, since every copy of the network
    // takes a record line, and a shape point, as one line.
    if (ranOn) {
        // A run-on line shows no number, since no I/O error code goes with it; otherwise the
        // cursor's I/O result is the number shown.
        FailAt(kProblemReading, what, 0, line);
    } else {
        FailAt(kProblemReading, what + ", IO error", f_.IoResult(), line);
    }
    return false;
}

void NetworkReader::NoteEndFlag(std::string_view section, std::size_t from) {
    // Before 1.06 no end flag is noted.
    if (!net_.NetworkAtLeast106) return;
    // The flag is the first integer of the record line, read again from where that line begins.
    NetworkCursor at(file_.Data(), from, recordLine_);
    const int flag = at.ReadInt();
    // Flag 0 is the usual end of a section and leaves no note.
    if (flag == 0) return;
    // Only the first flag end of the read is kept for FailAt's hint; each one still adds its own
    // History line.
    if (net_.FlagEndLine == 0) {
        net_.FlagEndLine = recordLine_;
        net_.FlagEndSection = section;
        net_.FlagEndValue = flag;
    }
    AddHistoryLine(ctx_, std::string(section) + " section ended by record flag " + std::to_string(flag) + ". " +
                             FileDetail(file_.FileName(), recordLine_, "a flag other than 1 ends the section"));
}

// A work file of the read that was not written; `error` is the error of the attempt.
void NotWritten(Context& ctx, const std::string& file, int error) {
    ShowFatalError(ctx, kCannotWrite, FileDetail(file, 0, WriteProblem(error)), 0);
}

// Callers pass errno taken straight after the failing open, close or write, so no other call has
// had a chance to change it.
void NetworkReader::FailWriting(const std::string& file, int error) {
    std::string unused;
    nodeFiles_.Close(ctx_, net_.LandUseData, unused);
    linkFiles_.Close(ctx_, unused);
    file_.Close();
    NotWritten(ctx_, file, error);
}

// Each section ends with its own record, so running into the file's end during a read is a failure
// here, just as an I/O error is.
bool NetworkReader::Check() {
    if (f_.IoResult() != 0) {
        Fail(kProblemReading, "IO error", f_.IoResult());
        return false;
    }
    if (f_.Eof()) {
        Fail(kProblemReading, kEndsEarly, 0);
        return false;
    }
    return true;
}

// Example: "7:30" gives hour 7 (the text before the first colon) and minute 30 (the text between
// it and any second colon); "7:30:15" also gives 7 and 30.
bool NetworkReader::ReadStartTime(std::string_view field) {
    int hour = 0;
    int minute = 0;
    const auto first = field.find(':');
    if (first == std::string_view::npos) {
        if (!WholeNumber(field, hour)) return false;
    } else {
        const std::string_view rest = field.substr(first + 1);
        const auto second = rest.find(':');
        if (!WholeNumber(field.substr(0, first), hour) || !WholeNumber(rest.substr(0, second), minute)) return false;
    }
    if (hour > 0 || minute > 0) {
        net_.ClockStartHour = hour;
        net_.ClockStartMinute = minute;
    }
    return true;
}

bool NetworkReader::ReadVersionAndHeader() {
    const std::string_view tag = f_.ReadText(8);
    const int version = NetworkVersionOfTag(tag);
    f_.ReadLn();
    if (!Check()) return false;
    if (version == 0) {
        FailByIdAt(265, 0, 0, 1);
        return false;
    }
    SetNetworkVersionFlags(net_, version);
    // Caption width of each header line: 40 characters in 1.09 files, otherwise 30.
    const std::size_t caption = net_.NetworkIs109 ? 40 : 30;

    // The first header field that could not be read, and its line, for the failure's detail.
    // A field missing from its line is read from the next: the header line is named,
    // as the line that ends before it (`missing`).
    std::string unreadField;
    std::int64_t unreadLine = 0;
    std::int64_t headerLine = 0;
    // Keeps only the first unread field of the header, and only once an I/O error has happened.
    // When the line count has moved, the field was sought past its own line, so the header line is
    // named, with the `missing` text.
    const auto note = [&](const char* field, const char* missing) {
        if (!unreadField.empty() || f_.IoResult() == 0) return;
        const bool ranOn = f_.Line() != headerLine;
        unreadField = ranOn ? missing : field;
        unreadLine = ranOn ? headerLine : f_.Line();
    };
    // Fails on a field noted earlier, naming its own line, and otherwise falls back to Check.
    const auto checkHeader = [&] {
        if (unreadField.empty()) return Check();
        FailAt(kProblemReading, unreadField + ", IO error", f_.IoResult(), unreadLine);
        return false;
    };

    double header[11] = {};
    std::int64_t incomeLine = 0;
    for (int line = 1; line <= 10; ++line) {
        // These lines are kept so later messages can point at the income, scale, start and end
        // header lines.
        if (line == 7) incomeLine = f_.Line();
        if (line == 5) net_.ScaleLine = f_.Line();
        if (line == 9) net_.StartHourLine = f_.Line();
        if (line == 10) net_.EndHourLine = f_.Line();
        headerLine = f_.Line();
        f_.ReadText(caption);
        header[line] = f_.ReadReal();
        note("header value not a number", "header line ends before its value");
        int count = 0;
        if (line < 10) {
            f_.ReadText(9);  // the unit
            count = f_.ReadInt();
        } else {
            (void)f_.ReadInt();
        }
        note("header count not an integer", "header line ends before its count");
        f_.ReadLn();
        if (!checkHeader()) return false;
        // A count of c skips c + 1 further lines (k = 0 .. c): 3 skips 4. A long long k lets k <=
        // count end even for the largest int, and Check stops the loop at the file's end.
        if (count > 0) {
            for (long long k = 0; k <= count; ++k) {
                f_.ReadLn();
                if (!Check()) return false;
            }
        }
    }
    systemThroughPenalty_ = header[1];
    systemLeftPenalty_ = header[2];
    systemRightOKRedPenalty_ = header[3];
    systemRightNoRedPenalty_ = header[4];
    net_.Scale = header[5];
    net_.SystemSpeed = header[6];
    incomeOrAutos_ = header[7];
    areaSizeValue_ = header[8];
    net_.HighwayStartHour = header[9];
    net_.HighwayEndHour = header[10];
    net_.ClockStartHour = RoundToInt(net_.HighwayStartHour);
    net_.ClockStartMinute = 0;

    if (net_.NetworkAtLeast106) {
        double extended[5] = {};
        for (int line = 11; line <= 35; ++line) {
            headerLine = f_.Line();
            f_.ReadText(line <= 15 ? caption : 30);
            if (line == 15) {
                const std::string_view marks = f_.ReadText(3);
                if (marks.size() >= 2 && marks[1] == 'T') {
                    const std::string_view field = f_.ReadText(10);
                    if (!ReadStartTime(field)) {
                        FailAtLine("Start time not a whole number, line");
                        return false;
                    }
                } else {
                    (void)f_.ReadReal();
                }
            } else {
                const double value = f_.ReadReal();
                if (line <= 14) extended[line - 10] = value;
            }
            note("header value not a number", "header line ends before its value");
            (void)f_.ReadInt();
            note("header integer not a whole number", "header line ends before its integer");
            f_.ReadLn();
            if ((line <= 15 || line == 35) && !checkHeader()) return false;
        }
        net_.BaseHVProportion = extended[1];
        net_.HeaderCoefficientB = extended[2];
        net_.NetworkLowryValueA = extended[3];
        net_.NetworkLowryValueB = extended[4];
    } else {
        // Before 1.06 these two values are 0; the Lowry values keep what they held before.
        net_.BaseHVProportion = 0;
        net_.HeaderCoefficientB = 0;
    }

    // A value beyond every integer is neither 0 nor 1 either.
    const long long income = std::fabs(incomeOrAutos_) < 2 ? RoundValue(incomeOrAutos_) : -1;
    if (income != 0 && income != 1) {
        FailByIdAt(266, 0, 0, incomeLine);
        return false;
    }
    // Header value 0 means the zones use income; 1 means they use autos.
    zonesUseIncome_ = income == 0;
    return true;
}

bool NetworkReader::ReadApplicationSection() {
    const auto nodeClasses = std::make_unique<TEntityClass>();
    const auto linkClasses = std::make_unique<TEntityClass>();
    int error = 0;
    nodeClasses->ReadClass(f_, net_.NetworkVersion, error);
    // The link classes are read only when the node classes were read without error.
    if (error == 0) linkClasses->ReadClass(f_, net_.NetworkVersion, error);
    if (error > 0) {
        // The reader names the failure rather than stopping without a word.
        Fail(kProblemReading, "Entity classes unreadable, line", static_cast<int>(f_.Line()), true);
        return false;
    }
    // Sets the network's class flags and rules_ from the two classes; the node and link sections
    // depend on both.
    DeriveLayoutFlags(*nodeClasses, *linkClasses, net_, rules_);

    // Lines are passed over, 34 characters each taken, until one is the end-of-application marker.
    MarkerSearch end(kEndOfApplication);
    for (;;) {
        const std::int64_t at = f_.Line();
        const bool marker = end.IsMarker(f_.ReadText(34), at);
        f_.ReadLn();
        // At the file's end, when the search met a line near the marker, the failure takes its
        // detail and line from the search rather than from the plain early end.
        if (f_.IoResult() == 0 && f_.Eof() && end.NearMiss()) {
            FailAt(kProblemReading, end.Miss(kEndsEarly), 0, end.MissLine(f_.Line()));
            return false;
        }
        if (!Check()) return false;
        if (marker) break;
    }
    std::string failed;
    // The node work files open only after the classes are read, so a failure in the classes leaves
    // none of them open.
    if (!nodeFiles_.Open(ctx_, failed)) {
        FailWriting(failed, errno);
        return false;
    }
    // Without the extended link class, the two extended header values are dropped even in a 1.06
    // file.
    if (!net_.LinkClassExtended) {
        net_.BaseHVProportion = 0;
        net_.HeaderCoefficientB = 0;
    }
    return true;
}

bool NetworkReader::ReadRecordAttributes(bool codeFirst, bool zoneWidths, int valueCount) {
    // Clears every value and the code, so a value missing from a short record reads as 0.
    net_.AttributeValues.fill(0.0);
    net_.CurLinkCode.clear();
    labelLine_ = f_.Line();
    net_.CurLabel = std::string(f_.ReadText(30));
    f_.ReadLn();
    if (!Check()) return false;
    for (int i = 1; i <= valueCount; ++i) {
        if (i == 1 && codeFirst) {
            // The code is read as text, padded to 8 characters.
            net_.CurLinkCode = PadRight(f_.ReadText(8), 8);
            f_.ReadLn();
        } else if (zoneWidths && net_.ZoneAttributeWidths[static_cast<std::size_t>(i)] > 0) {
            const std::string code = PadRight(f_.ReadText(8), 8);
            f_.ReadLn();
            Value(i) = String8ToDouble(code);
        } else {
            double x = 0;
            const std::int64_t at = f_.Line();
            const std::string_view text = f_.ReadLine();
            // A bad number line does not stop the read: the value becomes 0 and a note goes to the
            // History.
            if (!ConvertValueLine(text, x)) {
                x = 0;
                // The line is read as 0; the History names where and what, and in
                // the planner's network (not a later pass's work copy) it is what
                // the planner wrote read otherwise than written.
                const std::string finding =
                    "Bad numerical data in network file. " +
                    FileDetail(file_.FileName(), at,
                               "\"" + ControlsShown(Trim(text)) + "\" read as 0" + ControlCodeNote(Trim(text)));
                // In the planner's own network this is recorded as a finding; in a pass's work
                // copy, only as a reading warning.
                if (PlannersNetwork(ctx_)) {
                    AddReadOtherwiseFinding(ctx_, finding);
                } else {
                    AddReadingWarning(ctx_, finding);
                }
            }
            Value(i) = x;
        }
        if (!Check()) return false;
    }
    // A link record without value lines has a blank code.
    if (codeFirst) net_.CurLinkCode = PadRight(net_.CurLinkCode, 8);
    return true;
}

bool NetworkReader::ReadNodeSection() {
    net_.NodesRead = 0;
    net_.CentroidCount = 0;
    net_.ExternalCount = 0;
    net_.PATagCount = 0;
    net_.EmploymentTagCount = 0;
    net_.DistrictTagCount = 0;
    net_.ZoneCount = 0;
    net_.SeedTagFound = false;
    net_.SingleSeedTree = false;
    // Entry 0 of the node table stays as a blank record; nodes sit at their numbers.
    net_.NetworkNodes.assign(1, NodeRecord{});
    nodeSeen_.assign(1, 0);

    // Used at the section's end to store its length in bytes, the length the workers are given as
    // `expected` on the next read (TakeNodeRecords).
    const std::size_t sectionStart = f_.Position();
    // The workers read ahead; after TakeNodeRecords, f_ stands where the reading from the start
    // has to go on.
    if (NetworkWorkerCount(ctx_) > 0 && !TakeNodeRecords()) return false;
    NodeRecordLine r;
    for (;;) {
        // A section ends with its FALSE record, never with the end of the file.
        if (f_.Eof()) {
            Fail(kProblemReading, kEndsEarly, 0);
            return false;
        }
        const std::size_t from = f_.Position();
        recordLine_ = f_.Line();
        ReadNodeRecordLine(f_, net_, r);
        const auto nodeProblem = [&](std::string_view line) {
            return NodeRecordLineProblem(line, net_.NetworkVersion);
        };
        // Only a record flagged True must hold all its fields on its own line.
        if (r.flag == RecordFlag::True && !ReadWhole(from, recordLine_, nodeProblem)) {
            return false;
        }
        // Before 1.06 a record whose flag is not True is not checked for an error or the file's
        // end.
        if (r.flag == RecordFlag::True || net_.NetworkAtLeast106) {
            if (!Check()) return false;
        }
        if (r.flag == RecordFlag::False) {
            NoteEndFlag("Node", from);
            f_.ReadLn();
            net_.LastNodeSectionBytes = f_.Position() - sectionStart;
            break;
        }
        // A record whose flag is neither True nor False: only its record line is passed over, and
        // reading goes on with the next line.
        if (r.flag == RecordFlag::Other) {
            f_.ReadLn();
            continue;
        }
        if (r.number > kMaxNodeNumber) {
            FailRecord(267, 53, kMaxNodeNumber);
            return false;
        }
        if (r.valueCount < 0 || r.valueCount > kMaxRecordValues) {
            FailAtLine("Value count outside 0..100, line");
            return false;
        }
        if (r.type < 0 || r.type > 255) {
            FailAtLine("Node type outside 0..255, line");
            return false;
        }
        f_.ReadLn();
        // The node is entered before its values are read, so a repeated number fails before any
        // value line.
        if (!EnterNode(r)) return false;
        if (!ReadRecordAttributes(false, r.type == 2 || r.type == 6, r.valueCount)) return false;
        // Records numbered 0 or below are read through but never processed.
        if (r.number > 0) {
            if (!ProcessNode(r.number, r.type, r.valueCount)) return false;
        }
    }

    net_.NetworkDistrictCount = net_.DistrictTagCount;
    net_.NetworkCentroidCount = net_.CentroidCount;
    net_.NetworkZoneCount = net_.ZoneCount;
    // Node numbers run 1 .. NodeCount: every number up to the highest read must be there.
    for (std::size_t k = 1; k < nodeSeen_.size(); ++k) {
        if (!nodeSeen_[k]) {
            // Named at the record that ended the section.
            FailAt(kProblemReading, "Node number missing:", static_cast<int>(k), recordLine_);
            return false;
        }
    }
    // A network without a centroid is refused (message 275).
    if (net_.CentroidCount == 0) {
        FailRecord(275, 0, 0);
        return false;
    }
    std::string failed;
    // Closing the node files takes LandUseData, which district tags may have set during the
    // section.
    if (!nodeFiles_.Close(ctx_, net_.LandUseData, failed)) {
        FailWriting(failed, errno);
        return false;
    }
    return !Stopped();
}

bool NetworkReader::EnterNode(const NodeRecordLine& r) {
    const int n = r.number;
    if (n <= 0) return true;
    const auto index = static_cast<std::size_t>(n);
    // Both tables grow to the node's number, so nodes may come in any order.
    if (index >= net_.NetworkNodes.size()) {
        net_.NetworkNodes.resize(index + 1);
        nodeSeen_.resize(index + 1, 0);
    }
    if (nodeSeen_[index]) {
        Fail(kProblemReading, "Node number repeated, line", static_cast<int>(recordLine_), true);
        return false;
    }
    nodeSeen_[index] = 1;
    net_.NodesRead += 1;
    // NodeCount is the count of distinct numbers read; it equals the highest number only once the
    // missing-number check in ReadNodeSection passes.
    net_.NodeCount = net_.NodesRead;
    NodeRecord& node = net_.NetworkNodes[index];
    node.X = r.X;
    node.Y = r.Y;
    node.NodeType = static_cast<std::uint8_t>(r.type);
    node.longitude = r.longitude;
    node.latitude = r.latitude;
    // Polygon data and area values are reset, since ProcessNode and ReadPolygonSection set them
    // for only some node types.
    node.Vertices.clear();
    node.VerticesLongLat.clear();
    node.VertexCount = 0;
    node.AreaWeight = 0;
    node.ProdTime = 0;
    node.AttrTime = 0;
    return true;
}

bool NetworkReader::TakeNodeRecords() {
    NodeRecords nodes;
    const std::string_view text = file_.Data();
    // The previous read's node-section length tells the workers how much of the text to split.
    if (!nodes.Read(ctx_, net_, rules_, text, f_.Position(), f_.Line(), net_.LastNodeSectionBytes)) return false;
    for (std::size_t k = 0; k < nodes.Count(); ++k) {
        const NodeRecordRead& e = nodes.Record(k);
        const NodeRecordLine& r = e.record;
        // The lines that the record's messages name.
        recordLine_ = e.line;
        labelLine_ = e.line + 1;
        if (!EnterNode(r)) return false;
        net_.AttributeValues.fill(0.0);
        // Values go to entries 1 .. valueCount; entry 0 and the rest stay 0, as
        // ReadRecordAttributes leaves them.
        std::copy_n(nodes.Values(k), r.valueCount, net_.AttributeValues.begin() + 1);
        net_.CurLinkCode.clear();
        net_.CurLabel.assign(e.label);
        // f_ is moved past the record, so a failure in ProcessNode names the line the reading from
        // the start would be on.
        f_ = NetworkCursor(text, e.next, e.nextLine);
        // The line the worker formed is passed on, and ProcessNode writes it without building it
        // again.
        if (r.number > 0 && !ProcessNode(r.number, r.type, r.valueCount, nodes.Formed(k))) return false;
    }
    const ChainStop resume = nodes.Resume();
    // Resume is the start of the last record the workers read, left for the loop to read, or the
    // section's start when none was taken.
    f_ = NetworkCursor(text, resume.at, resume.line);
    return true;
}

bool NetworkReader::ProcessNode(int n, int type, int valueCount, std::string_view formed) {
    NodeRecord& node = net_.NetworkNodes[static_cast<std::size_t>(n)];
    std::string line;
    switch (type) {
        case 0:
            // Type 0 is refused; the count of nodes read so far is the shown number.
            FailRecord(270, 10, net_.NodesRead);
            return false;
        case 1: {
            if (net_.LinkClassExtended) {
                // With the extended link class an intersection's area weight and its production
                // and attraction times are values 8, 9 and 10.
                node.AreaWeight = Value(8);
                node.ProdTime = Value(9);
                node.AttrTime = Value(10);
            }
            if (formed.empty()) AppendCycleLine(line, n, net_);
            nodeFiles_.Cycle.WriteLine(formed.empty() ? std::string_view(line) : formed);
            // "IntLabl" line: the label padded to 30, a blank, the node number 8 wide; unlabelled
            // intersections have no line.
            if (!net_.CurLabel.empty()) {
                line = PadRight(net_.CurLabel, 30);
                line += ' ';
                AppendIntWidth(line, n, 8);
                nodeFiles_.IntLabl.WriteLine(line);
            }
            PenaltyRecord& p = node.Penalties;
            // Each penalty is the node's own value plus the header's system penalty; a negative
            // sum is refused in FinishRead. Value 6 is not used here.
            p.ThroughPenalty = Value(1) + systemThroughPenalty_;
            p.LeftPenalty = Value(2) + systemLeftPenalty_;
            p.RightOKRedPenalty = Value(3) + systemRightOKRedPenalty_;
            p.RightNoRedPenalty = Value(4) + systemRightNoRedPenalty_;
            p.Signalized = Value(5) > 0;
            p.UTurnPermit = Value(7) > 0;
            return true;
        }
        case 2:
        case 6: {
            // Centroids are numbered in reading order; ZoneCount also counts external stations, so
            // the zone limit covers both.
            net_.CentroidCount += 1;
            node.CentroidNumber = net_.CentroidCount;
            net_.ZoneCount += 1;
            if (net_.ZoneCount > kMaxZones) {
                FailRecord(268, 53, kMaxZones);
                return false;
            }
            net_.ZoneNodeIndex[static_cast<std::size_t>(net_.CentroidCount - 1)] = n;
            // Type 6 takes value 9 as intrazonal time when ZoneAttributeNotIncome is set; every
            // other centroid takes value 6.
            net_.ZoneIntrazonalTime[static_cast<std::size_t>(net_.CentroidCount - 1)] =
                (type == 6 && net_.ZoneAttributeNotIncome) ? Value(9) : Value(6);
            // Both centroid types are stored as type 2.
            node.NodeType = 2;
            std::uint8_t kind = 2;
            if (net_.ZoneAttributeNotIncome) {
                // Value 10 here was read as 8-character text; when that text starts with 'S' the
                // centroid is labelled as kind 12.
                kind = type == 6 ? 6 : (DoubleToString8(Value(10))[0] == 'S' ? 12 : 2);
            } else {
                kind = type == 6 ? 12 : 2;
            }
            zoneLabels_.push_back({net_.CurLabel, kind});
            // Values 13 to 20 are cleared before the Zonal line, as the workers clear them before
            // forming it.
            if (type == 6 && !rules_.ExternalClassWide) {
                for (int k = 13; k <= 20; ++k) Value(k) = 0;
            }
            if (formed.empty()) AppendZonalLine(line, net_, node.X, node.Y);
            nodeFiles_.Zonal.WriteLine(formed.empty() ? std::string_view(line) : formed);
            return true;
        }
        case 3:
            // A later seed node takes the place of an earlier one; a single seed tree only when
            // value 1 is exactly 1.
            net_.SeedNode = n;
            ShowStatus(ctx_, 269);
            net_.SingleSeedTree = Value(1) == 1;
            net_.SeedTagFound = true;
            return true;
        case 4:
            if (net_.LinkClassExtended) {
                node.AreaWeight = Value(1);
                node.ProdTime = Value(2);
                node.AttrTime = Value(3);
            }
            return true;
        case 5:
            // Each external station needs a place in the external limit and in the zone limit as
            // well.
            net_.ExternalCount += 1;
            if (net_.ExternalCount > kMaxExternals) {
                FailRecord(271, 53, kMaxExternals);
                return false;
            }
            net_.ZoneCount += 1;
            if (net_.ZoneCount > kMaxZones) {
                FailRecord(272, 53, kMaxZones);
                return false;
            }
            // External stations sit in their own stretch of ZoneNodeIndex, from kExternalCells on;
            // FinishRead later copies them after the centroids.
            net_.ZoneNodeIndex[static_cast<std::size_t>(kExternalCells - 1 + net_.ExternalCount)] = n;
            // A record with fewer than 9 values has them shifted before the External line is made
            // from them.
            if (valueCount < 9) ShiftShortRecordValues(net_);
            AppendExternalLine(line, net_, rules_);
            nodeFiles_.External.WriteLine(line);
            zoneLabels_.push_back({net_.CurLabel, 5});
            node.NodeType = 2;
            return true;
        case 7:
            net_.PATagCount += 1;
            if (net_.PATagCount > kMaxZones) {
                FailRecord(273, 53, kMaxZones);
                return false;
            }
            net_.ZoneNodeIndex[static_cast<std::size_t>(kPATagCells - 1 + net_.PATagCount)] = n;
            // A tag record with fewer than 8 values has them shifted before its line is made.
            if (valueCount < 8) ShiftShortRecordValues(net_);
            AppendTagLine(line, net_, rules_);
            nodeFiles_.Tag.WriteLine(line);
            return true;
        case 8:
            net_.DistrictTagCount += 1;
            if (net_.DistrictTagCount > kMaxZones) {
                FailRecord(274, 53, kMaxZones);
                return false;
            }
            // A district tag with more than 5 values marks the network as holding land-use data.
            if (valueCount > 5) net_.LandUseData = true;
            net_.ZoneNodeIndex[static_cast<std::size_t>(kDistrictCells - 1 + net_.DistrictTagCount)] = n;
            nodeFiles_.DistLabl.WriteLine(net_.CurLabel);
            // "Demogr.tmp" line: values 1 to 6, each after a blank.
            for (int k = 1; k <= 6; ++k) {
                line += ' ';
                AppendReal(line, Value(k));
            }
            nodeFiles_.Demogr.WriteLine(line);
            return true;
        case 9:
            net_.EmploymentTagCount += 1;
            if (net_.EmploymentTagCount > kMaxZones) {
                FailRecord(411, 0, 0);
                return false;
            }
            net_.EmploymentTagNodes.push_back(n);
            // "Constrt.tmp" line: values 1 to 11, each 16 wide after a blank.
            for (int k = 1; k <= 11; ++k) {
                line += ' ';
                AppendReal16(line, Value(k));
            }
            nodeFiles_.Constrt.WriteLine(line);
            return true;
        case 10:
            // Type 10 is stored as type 4 with no area weight or times.
            node.NodeType = 4;
            node.AreaWeight = 0;
            node.ProdTime = 0;
            node.AttrTime = 0;
            return true;
        // Any other type is entered and its values read, and nothing more.
        default:
            return true;
    }
}

bool NetworkReader::ReadLinkSection() {
    std::string failed;
    const bool firstPass = FirstPass(ctx_);
    // The files open with `firstPass`, which decides whether "Bidirect.tmp" and "GrdTime1.tmp" are
    // written.
    if (!linkFiles_.Open(ctx_, firstPass, failed)) {
        FailWriting(failed, errno);
        return false;
    }
    net_.LinksRead = 0;
    net_.RefusedLinkCode = {};
    net_.UnknownControlLetter = {};
    net_.ValuesNotCarried = {};
    net_.LinkTimeSlots = LinkTimeSlotsOfRun(ctx_);
    net_.NetworkLinks.clear();
    // A link record takes at least about 60 characters of the file.
    net_.NetworkLinks.reserve(std::min<std::size_t>(kMaxLinks + 1, file_.Data().size() / 60 + 2));
    // Entry 0 is a blank link with time vectors of full length, so links sit at their numbers 1 ..
    // LinksRead.
    net_.NetworkLinks.emplace_back();
    net_.NetworkLinks[0].TimeAB.assign(static_cast<std::size_t>(net_.LinkTimeSlots), 0.0);
    net_.NetworkLinks[0].TimeBA.assign(static_cast<std::size_t>(net_.LinkTimeSlots), 0.0);
    net_.DistrictLinkCount = 0;
    shapeStart_.assign(1, 0);
    shapePositions_.clear();
    const bool positions = net_.NetworkIs108 || net_.NetworkIs109;
    std::vector<ShapePointRecord> shapes;
    const LinkContext link{ctx_, net_, rules_, firstPass};
    LinkLines lines;
    if (NetworkWorkerCount(ctx_) > 0) {
        // The workers add links, file lines and shape positions to these same tables and files,
        // and the loop goes on from the resume point they give.
        LinkSectionRead read{net_, rules_, linkFiles_, firstPass, shapeStart_, shapePositions_};
        LinkSectionResume resume;
        if (!ReadLinkRecordsOnWorkers(ctx_, read, file_.Data(), f_.Position(), f_.Line(), resume)) return false;
        f_ = NetworkCursor(file_.Data(), resume.position, resume.line);
    }

    LinkRecordLine r;
    for (;;) {
        // A section ends with its FALSE record, never with the end of the file.
        if (f_.Eof()) {
            Fail(kProblemReading, kEndsEarly, 0);
            return false;
        }
        const std::size_t from = f_.Position();
        recordLine_ = f_.Line();
        ReadLinkRecordLine(f_, net_, r);
        const auto linkProblem = [&](std::string_view line) {
            return LinkRecordLineProblem(line, net_.NetworkVersion);
        };
        if (r.flag == RecordFlag::True && !ReadWhole(from, recordLine_, linkProblem)) {
            return false;
        }
        if (r.flag == RecordFlag::True || net_.NetworkAtLeast106) {
            if (!Check()) return false;
        }
        // A False record notes its flag and ends the section; any other flag that is not True
        // passes over its record line alone.
        if (r.flag != RecordFlag::True) {
            if (r.flag == RecordFlag::False) NoteEndFlag("Link", from);
            f_.ReadLn();
            if (r.flag == RecordFlag::Other) continue;
            // From version 1.06 the zone polygons follow: the file goes on.
            if (net_.NetworkAtLeast106 && f_.Eof()) {
                Fail(kProblemReading, kEndsEarly, 0);
                return false;
            }
            break;
        }
        if (r.valueCount < 0 || r.valueCount > kMaxRecordValues) {
            FailAtLine("Value count outside 0..100, line");
            return false;
        }
        if (r.shapeCount < 0 || r.shapeCount > kMaxShapePoints) {
            FailAtLine("Shape points outside 0..19999, line");
            return false;
        }
        if (r.type < 0 || r.type > 255) {
            FailAtLine("Link type outside 0..255, line");
            return false;
        }
        // Only records with an A node of 1 or more become links; the others are read through,
        // values and shape points included, but get no number and add no line.
        const bool stored = r.ANode >= 1;
        if (stored && (r.ANode > net_.NodeCount || r.BNode < 1 || r.BNode > net_.NodeCount)) {
            FailAtLine("Link end is not a node, line");
            return false;
        }
        f_.ReadLn();
        if (stored) {
            net_.LinksRead += 1;
            net_.LinkCount = net_.LinksRead;
            // On overflow LinkCount goes back to the last link stored before the failure is shown.
            if (net_.LinksRead > kMaxLinks) {
                net_.LinkCount = net_.LinksRead - 1;
                FailRecord(276, 53, kMaxLinks);
                return false;
            }
            LinkRecord& rec = net_.NetworkLinks.emplace_back();
            rec.TimeAB.assign(static_cast<std::size_t>(net_.LinkTimeSlots), 0.0);
            rec.TimeBA.assign(static_cast<std::size_t>(net_.LinkTimeSlots), 0.0);
            rec.ANode = r.ANode;
            rec.BNode = r.BNode;
            rec.LinkType = static_cast<std::uint8_t>(r.type);
        }
        // Type 9 never carries a text code, even when codes are text.
        if (!ReadRecordAttributes(rules_.LinkCodeIsText && r.type != 9, false, r.valueCount)) return false;
        // Shape points sit at 1 .. shapeCount; entry 0 is never filled.
        shapes.resize(static_cast<std::size_t>(r.shapeCount) + 2);
        for (int k = 1; k <= r.shapeCount; ++k) {
            ShapePointRecord& p = shapes[static_cast<std::size_t>(k)];
            const std::size_t at = f_.Position();
            const std::int64_t line = f_.Line();
            p.x = f_.ReadInt();
            p.y = f_.ReadInt();
            // 1.08 and 1.09 shape points also hold a longitude and a latitude.
            if (positions) {
                p.longitude = f_.ReadInt();
                p.lat = f_.ReadInt();
            }
            const auto shapeProblem = [&](std::string_view text) {
                return ShapePointLineProblem(text, net_.NetworkVersion);
            };
            if (!ReadWhole(at, line, shapeProblem)) {
                return false;
            }
            if (!Check()) return false;
            f_.ReadLn();
        }
        // Every stored link adds its end to shapeStart_, even when no positions are kept, so
        // shapeStart_[l] stays in step with link l.
        if (stored && positions) {
            for (int k = 1; k <= r.shapeCount; ++k) {
                const ShapePointRecord& p = shapes[static_cast<std::size_t>(k)];
                shapePositions_.push_back({p.longitude, p.lat});
            }
            shapeStart_.push_back(shapePositions_.size());
        } else if (stored) {
            shapeStart_.push_back(shapePositions_.size());
        }
        // Label tags 2 and 3 mark select links even on records that are not stored; only stored
        // links get a "LinkLabl" line, numbered by LinksRead.
        if (!net_.CurLabel.empty()) {
            const int tag = LabelTagCode(net_.CurLabel);
            if (tag == 2 || tag == 3) net_.SelectLinksPresent = true;
            if (stored) {
                std::string line = PadRight(net_.CurLabel, 30);
                line += ' ';
                AppendIntWidth(line, net_.LinksRead, 8);
                linkFiles_.LinkLabl.WriteLine(line);
            }
        }
        if (!stored) continue;
        LinkRecord& rec = net_.NetworkLinks.back();
        rec.NShapes = r.shapeCount;
        LinkFailure failure;
        const bool processed = ProcessLink(link, rec, net_.LinksRead, r.type,
                                           LinkValues{net_.AttributeValues, net_.CurLinkCode, net_.CurLabel}, shapes,
                                           lines, failure);
        // The counts are taken into the network and reset before the lines are written, so each
        // link's counts are added once.
        net_.MeteredRampsPresent = net_.MeteredRampsPresent || lines.meteredRamps;
        net_.DistrictLinkCount += lines.districtLinks;
        lines.meteredRamps = false;
        lines.districtLinks = 0;
        // Written even when processing failed: a failed link has added no line.
        WriteLinkLines(linkFiles_, lines);
        if (!processed) {
            // Named at the header line it names, else at the line of the value
            // refused, else at the record line.
            FailAt(LoadMessage(ctx_, failure.message),
                   failure.detailPrefix + (failure.detail ? LoadMessage(ctx_, failure.detail) : std::string()) +
                       failure.detailSuffix,
                   failure.number,
                   failure.line > 0 ? failure.line : failure.value > 0 ? labelLine_ + failure.value : recordLine_);
            return false;
        }
        // The code is value 1, on the line after the label.
        TakeLinkCodeNotes(lines, net_.LinksRead, labelLine_ + 1, net_.CurLabel, net_.RefusedLinkCode,
                          net_.UnknownControlLetter);
        TakeValuesNotCarried(r.type, r.valueCount, net_.LinksRead, labelLine_, net_.CurLabel, net_.ValuesNotCarried);
        if (Stopped()) return false;
    }

    if (!linkFiles_.Close(ctx_, failed)) {
        FailWriting(failed, errno);
        return false;
    }
    // Select links stay marked only when the Select parameter is 'Y'.
    net_.SelectLinksPresent = net_.SelectLinksPresent && ctx_.params.Select == 'Y';
    return true;
}

bool NetworkReader::ReadPolygonSection() {
    // Networks with a version below 4 have no polygon section.
    if (net_.NetworkVersion < 4) return true;
    for (int k = 0; k < 3; ++k) {
        if (!f_.Eof()) f_.ReadLn();
    }
    const bool positions = net_.NetworkIs108 || net_.NetworkIs109;
    // Key: the A node in the high 32 bits, the B node in the low; A = 12, B = 7 gives (12 << 32) |
    // 7.
    std::unordered_map<std::uint64_t, int> firstLinkOf;  // (A, B) -> first link, built when needed
    bool mapBuilt = false;
    // The first field that could not be read, for the failure's detail.
    const char* unreadField = nullptr;
    // Keeps the name of the first field that failed, for failUnread's detail.
    const auto readField = [&](const char* name) {
        const int value = f_.ReadInt();
        if (unreadField == nullptr && f_.IoResult() != 0) unreadField = name;
        return value;
    };
    const auto failUnread = [&] {
        Fail(kProblemReading, std::string(unreadField) + " not an integer, IO error", f_.IoResult());
        return false;
    };
    while (!f_.Eof()) {
        const int zoneNode = readField("polygon zone node");
        // A zone node of 0, read without error, ends the section; the end of the file ends it too.
        if (zoneNode == 0 && f_.IoResult() == 0) break;
        for (int k = 0; k < 8; ++k) (void)readField("polygon unused field");
        const int count = readField("polygon vertex count c");
        // From 1.07 a flag follows; flag 1 means one more line after the vertices.
        const int extraLine = net_.NetworkAtLeast107 ? readField("polygon flag f") : 0;
        if (f_.IoResult() != 0) return failUnread();
        if (zoneNode > net_.NodeCount) {
            FailAtLine("Polygon node is not a node, line");
            return false;
        }
        if (count < 0) {
            FailAtLine("Polygon vertex count negative, line");
            return false;
        }
        f_.ReadLn();
        vertexarray vertices;
        vertexarray longLat;
        for (int i = 0; i < count; ++i) {
            if (f_.Eof()) {
                Fail(kProblemReading, kEndsEarly, 0);
                return false;
            }
            const int ref = readField("vertex reference r");
            VertexPoint v{readField("vertex x"), readField("vertex y")};
            VertexPoint position{};
            // A vertex naming a node takes that node's longitude and latitude as its position.
            if (ref >= 1) {
                if (ref > net_.NodeCount) {
                    FailAtLine("Polygon node is not a node, line");
                    return false;
                }
                const NodeRecord& at = net_.NetworkNodes[static_cast<std::size_t>(ref)];
                position = {at.longitude, at.latitude};
            } else {
                const int a = readField("vertex A node");
                const int b = readField("vertex B node");
                const int shape = readField("vertex shape index k");
                for (int k = 0; k < 4; ++k) (void)readField("vertex unused field");
                // Otherwise the position is shape point `shape` (counted from 0) of the A to B
                // link; with no such link, or one without shape points, it stays 0, 0.
                if (positions) {
                    if (!mapBuilt) {
                        // Filled from the last link to the first, so the lowest-numbered link of
                        // each A, B pair is the one kept.
                        for (int l = net_.LinksRead; l >= 1; --l) {
                            const LinkRecord& lr = net_.NetworkLinks[static_cast<std::size_t>(l)];
                            firstLinkOf[(static_cast<std::uint64_t>(static_cast<std::uint32_t>(lr.ANode)) << 32) |
                                        static_cast<std::uint32_t>(lr.BNode)] = l;
                        }
                        mapBuilt = true;
                    }
                    const auto it = firstLinkOf.find((static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
                                                     static_cast<std::uint32_t>(b));
                    if (it != firstLinkOf.end()) {
                        const auto l = static_cast<std::size_t>(it->second);
                        const int shapesOfLink = net_.NetworkLinks[l].NShapes;
                        if (shapesOfLink > 0) {
                            if (shape < 0 || shape >= shapesOfLink) {
                                FailAtLine("Polygon vertex outside its link, line");
                                return false;
                            }
                            // Example: link 5 with 3 shape points and shape = 2 takes
                            // shapePositions_[shapeStart_[4] + 2], its last point.
                            position = shapePositions_[shapeStart_[l - 1] + static_cast<std::size_t>(shape)];
                        }
                    }
                }
            }
            if (f_.IoResult() != 0) return failUnread();
            f_.ReadLn();
            vertices.push_back(v);
            // Positions are kept only from 1.07; before that each vertex gets an empty point.
            longLat.push_back(net_.NetworkAtLeast107 ? position : VertexPoint{});
        }
        if (extraLine == 1) f_.ReadLn();
        // Polygons of a negative zone node are read through and dropped.
        if (zoneNode > 0) {
            NodeRecord& node = net_.NetworkNodes[static_cast<std::size_t>(zoneNode)];
            node.VertexCount = count;
            node.Vertices = std::move(vertices);
            node.VerticesLongLat = std::move(longLat);
        }
    }
    return true;
}

void NetworkReader::FinishRead() {
    // The pass's network stays in memory for the pass's copies of it (PassNetworkText).
    if (&file_ != &ctx_.model.network.NetworkFile) file_.Close();
    // Swapping with empty vectors frees the shape positions, which are not needed after the
    // polygons.
    std::vector<VertexPoint>().swap(shapePositions_);
    std::vector<std::size_t>().swap(shapeStart_);
    if (net_.LinksRead == 0) {
        // "There are no links!": the file read, and where its records ended.
        ShowFatalError(ctx_, LoadMessage(ctx_, 280), NetworkDetail(ctx_, "no link record was read"), 0);
        return;
    }
    // Land-use data counts only when the DoLandUse parameter is 'Y'.
    net_.LandUseData = net_.LandUseData && ctx_.params.DoLandUse == 'Y';
    AddHistoryLine(ctx_, LoadMessage(ctx_, net_.LandUseData ? 422 : 423));
    NoteNetworkPeriodPastMidnight(ctx_);
    NoteUnknownControlLetters(ctx_);
    NoteValuesNotCarried(ctx_);
    if (!WriteControlFile(ctx_, areaSizeValue_, zonesUseIncome_)) {
        const int error = errno;
        NotWritten(ctx_, ProjectFilePath(ctx_, "KezContl.txt"), error);
        return;
    }
    const std::string temp = TempFolder(ctx_);
    // The count file written as "GrdCountO1.tmp" goes on as "GrdCount1.tmp".
    if (!ctx_.outputs.Rename(temp + "GrdCountO1.tmp", temp + "GrdCount1.tmp")) {
        const int error = errno;
        NotWritten(ctx_, temp + "GrdCount1.tmp", error);
        return;
    }
    // "NodeLabl.txt": the centroids in reading order, then the external stations.
    WorkFile labels;
    const std::string reports = ReportsFolder(ctx_);
    if (!labels.Create(ctx_.outputs, ctx_.files.Resolve(reports, "NodeLabl.txt"))) {
        const int error = errno;
        NotWritten(ctx_, labels.Path(), error);
        return;
    }
    // Two passes: the centroids in reading order, then the external stations.
    for (const bool externals : {false, true}) {
        for (const ZoneLabel& z : zoneLabels_) {
            if ((z.kind == 5) != externals) continue;
            const char letter = z.kind == 5 ? 'E' : z.kind == 6 ? 'G' : z.kind == 12 ? 'H' : 'C';
            std::string line(1, letter);
            line += ' ';
            line += z.label;
            labels.WriteLine(line);
        }
    }
    if (!labels.Close()) {
        const int error = errno;
        NotWritten(ctx_, labels.Path(), error);
        return;
    }

    // The external stations become the zones after the centroids.
    for (int k = 1; k <= net_.ExternalCount; ++k) {
        net_.CentroidCount += 1;
        if (net_.CentroidCount > kMaxZones) {
            ShowFatalErrorById(ctx_, 257, 53, kMaxZones);
            return;
        }
        const int node = net_.ZoneNodeIndex[static_cast<std::size_t>(kExternalCells - 1 + k)];
        net_.ZoneNodeIndex[static_cast<std::size_t>(net_.CentroidCount - 1)] = node;
        net_.NetworkNodes[static_cast<std::size_t>(node)].CentroidNumber = net_.CentroidCount;
        net_.ZoneIntrazonalTime[static_cast<std::size_t>(net_.CentroidCount - 1)] = 0;
    }

    // Only intersections are checked; centroids and external stations were stored as type 2. The
    // first negative penalty, taken in the order through, left, right on red, right without red,
    // picks message 258 to 261.
    for (int n = 1; n <= net_.NodesRead; ++n) {
        const NodeRecord& node = net_.NetworkNodes[static_cast<std::size_t>(n)];
        if (node.NodeType != 1) continue;
        const PenaltyRecord& p = node.Penalties;
        const std::uint16_t message = p.ThroughPenalty < 0      ? 258
                                      : p.LeftPenalty < 0       ? 259
                                      : p.RightOKRedPenalty < 0 ? 260
                                      : p.RightNoRedPenalty < 0 ? 261
                                                                : 0;
        if (message != 0) {
            ShowNetworkFatalErrorById(ctx_, message, 10, n);
            return;
        }
    }

    // A through code still 0 comes from the ends' positions: 1 when the X values match, 2 when the
    // Y values match, else 3 or 4 by the sign of the slope. Example: A at (0, 0), B at (10, 5)
    // gives (0 - 5) / (10 - 0) = -0.5, so 4.
    for (int l = 1; l <= net_.LinksRead; ++l) {
        LinkRecord& link = net_.NetworkLinks[static_cast<std::size_t>(l)];
        if (link.ThroughCode != 0) continue;
        const NodeRecord& a = net_.NetworkNodes[static_cast<std::size_t>(link.ANode)];
        const NodeRecord& b = net_.NetworkNodes[static_cast<std::size_t>(link.BNode)];
        if (a.X == b.X) {
            link.ThroughCode = 1;
        } else if (a.Y == b.Y) {
            link.ThroughCode = 2;
        } else {
            const double slope = (static_cast<double>(a.Y) - b.Y) / (static_cast<double>(b.X) - a.X);
            link.ThroughCode = slope > 0 ? 3 : 4;
        }
    }
    net_.NetworkNodes.resize(static_cast<std::size_t>(net_.NodeCount) + 1);
}

void NetworkReader::Run() {
    // Clear the properties of the previous read.
    net_.LandUseData = false;
    net_.ExternalClassExtended = false;
    net_.FunctionalClassPresent = false;
    net_.MeteredRampsPresent = false;
    net_.ZoneClassExtended = false;
    net_.SelectLinksPresent = false;
    net_.ZoneAttributeNotIncome = false;
    net_.DistrictAttributePresent = false;
    net_.LinkClassExtended = false;
    net_.LinkClassWide = false;
    net_.CapacityChangePresent = false;
    net_.FlagEndLine = 0;
    net_.FlagEndSection.clear();
    net_.FlagEndValue = 0;
    // -1 until the node and link sections set them.
    net_.NodeCount = -1;
    net_.LinkCount = -1;
    const double valTime = ctx_.params.ValTimeLU;
    // Example: AutoCostRate 0.2 and ValTimeLU 10 give 1.02; a ValTimeLU of 0 gives 1.
    net_.LinkTimeFactor = valTime != 0 ? 1 + ctx_.params.AutoCostRate / valTime : 1;
    net_.ZoneNodeIndex.assign(kZoneNodeIndexCells, 0);
    net_.ZoneIntrazonalTime.assign(kMaxZones, 0.0);
    net_.EmploymentTagNodes.clear();
    net_.ZoneAttributeWidths.fill(0);
    net_.LinkClassesRead.fill(false);
    // A run already stopped closes the file without reading.
    if (Stopped()) {
        file_.Close();
        return;
    }
    if (!ReadVersionAndHeader()) return;
    if (!ReadApplicationSection()) return;
    if (!ReadNodeSection()) return;
    if (!ReadLinkSection()) return;
    // Marks the functional class of each link not of type 3; the second bound keeps l within the
    // links stored.
    for (int l = 1; l <= net_.LinkCount && l < static_cast<int>(net_.NetworkLinks.size()); ++l) {
        const LinkRecord& link = net_.NetworkLinks[static_cast<std::size_t>(l)];
        if (link.LinkType != 3) net_.LinkClassesRead[static_cast<std::size_t>(link.FunctionalClass)] = true;
    }
    if (!ReadPolygonSection()) return;
    FinishRead();
}

}  // namespace

void ReadNetworkFile(Context& ctx, TextReader& file) {
    // The name is kept before the read, so it is set even when the read fails.
    ctx.model.network.NetworkFileName = file.FileName();
    NetworkReader reader(ctx, file);
    reader.Run();
}

void ReadNetworkFile(Context& ctx) { ReadNetworkFile(ctx, ctx.model.network.NetworkFile); }

void ReadNetworkFile(Context& ctx, const std::string& path) {
    TextReader& file = ctx.model.network.NetworkFile;
    // The path is resolved first, and an open failure names that resolved path as its detail.
    const std::string resolved = ctx.files.Resolve(path);
    // The file's turn and its line records are reset for the file about to be opened, before the
    // attempt to open it.
    ctx.model.network.NetworkFileTurn = ctx.run.LibraryHookTurns;
    ctx.model.network.NetworkFileLines = {};
    if (!file.Open(resolved)) {
        file.Close();
        ShowFatalError(ctx, kProblemReading, resolved, 0);
        return;
    }
    ReadNetworkFile(ctx, file);
}

}  // namespace kez
