// The binary-to-text table conversion: labels, origin lists of the path
// workers, transit zone factors, and the rows streamed out in zone order.
#include "model/tables/table_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/tables/od_rows.h"
#include "platform/file_replacement.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

constexpr std::uint16_t kCannotCascadeTable = 589;
constexpr const char* kFileConvertCaption = "File Convert";
constexpr std::size_t kLabelLength = 30;
constexpr std::size_t kLabelKindLength = 2;  // the kind in front of each label of "nodelabl.txt"
constexpr int kFieldWidth = 10;
// More workers than any processor count; a longer chain of origin lists is refused.
constexpr int kMaxWorkers = 1024;

bool DestinationFolder(const Context& ctx, int destination, std::string& folder) {
    const ParameterStore& p = ctx.params;
    switch (destination) {
        case kCascadeDestination: folder = p.CascadeDirectory; break;
        case kAddVTripsDestination:
            folder = p.AddVTripsPlace == 'A' ? p.AddVTripsDirectory : p.CascadeDirectory;
            break;
        case kProjectDestination: folder = ctx.run.ProjectFolder; break;
        case kReportsDestination: folder = ReportsFolder(ctx); break;
        case kAddXTimesDestination:
            folder = p.AddXTimesDirectory.empty() ? p.CascadeDirectory : p.AddXTimesDirectory;
            break;
        case kTemporaryDestination: folder = TempFolder(ctx); break;
        default: return false;
    }
    folder = ProjectFolderPath(ctx, folder);
    return true;
}

// The first blank-delimited item of a line as a number.
bool FirstNumber(const std::string& line, double& value) {
    TextReader r = TextReader::FromString(line);
    return r.ReadReal(value) == TextReader::Status::Ok;
}

bool FirstInteger(const std::string& line, std::int64_t& value) {
    TextReader r = TextReader::FromString(line);
    return r.ReadInteger(value) == TextReader::Status::Ok;
}

class TableConversion {
public:
    // `forTool`: the conversion tools' form, which neither looks at nor raises RunStopped.
    TableConversion(Context& ctx, const std::string& source, bool perWorker, int interval, bool forTool)
        : ctx_(ctx), source_(source), perWorker_(perWorker), interval_(interval), forTool_(forTool) {}

    ~TableConversion() {
        if (out_ != nullptr) std::fclose(out_);
    }

    // True when the whole table was written.
    bool Run(const std::string& target, int destination) {
        RunSteps(target, destination);
        return !failed_;
    }

private:
    void RunSteps(const std::string& target, int destination) {
        classLetter_ = ClassLetter();
        if (!ReadLabels()) return Fail();
        if (TransitTable()) {
            // The transit table is one whole table of the period.
            transit_ = true;
            perWorker_ = false;
            interval_ = 0;
            if (!ReadZoneFactors()) return Fail();
        }
        if (perWorker_ && !ReadOriginLists()) return Fail();
        if (!CreateOutput(target, destination)) return Fail();
        if (!WriteHeader()) return Fail();
        if (!OpenTables()) return Fail();
        if (!WriteValues()) return;
        if (!Put("END OF TABLES\r\n")) return Fail();
        const bool closed = std::fclose(out_) == 0;
        out_ = nullptr;
        // Only a whole table takes the target's name.
        if (!closed || !output_->Commit()) {
            Refuse("Cannot write", outPath_);
            Fail();
        }
    }

    // The message names the file at fault and what is wrong with it. The target
    // keeps what it held: the text written so far goes with the work file.
    void Fail() {
        failed_ = true;
        if (forTool_) {
            std::string text = LoadMessage(ctx_, kCannotCascadeTable);
            if (!detail_.empty()) text += "\n" + detail_;
            ShowMessageBox(ctx_, text, kFileConvertCaption);
        } else {
            ShowFatalError(ctx_, LoadMessage(ctx_, kCannotCascadeTable), detail_, 0);
        }
        if (out_ != nullptr) std::fclose(out_);
        out_ = nullptr;
        if (output_) output_->Abandon();
    }

    // The transit trip table is the source whose file name holds "TranTrip": the
    // name alone decides, never the folders it lies in (a project copied into a
    // folder "TranTrip" converts its tables as any other copy).
    bool TransitTable() const {
        return std::filesystem::path(source_).filename().string().find("TranTrip") != std::string::npos;
    }

    // The character in front of the 4-character extension when it is a capital letter, else '-'.
    char ClassLetter() const {
        if (source_.size() < 5) return '-';
        const char c = source_[source_.size() - 5];
        return (c >= 'A' && c <= 'Z') ? c : '-';
    }

    std::string IntervalPart() const { return interval_ != 0 ? std::to_string(interval_) : std::string(); }

    // Note why the conversion cannot go on; false, for the caller to return.
    bool Refuse(std::string why, const std::string& path) {
        detail_ = std::move(why) + " " + path;
        return false;
    }

    bool ReadLabels() {
        TextReader f;
        const std::string path = ctx_.files.Resolve(ReportsFolder(ctx_), "nodelabl.txt");
        if (!f.Open(path)) return Refuse("Cannot find", path);
        std::string line;
        while (f.ReadLine(line)) {
            const std::string label = line.size() > kLabelKindLength ? line.substr(kLabelKindLength, kLabelLength) : "";
            labels_.push_back(label);
        }
        n_ = static_cast<int>(labels_.size());
        if (n_ < 1 || n_ > kMaxZones) return Refuse("No zone labels in", path);
        // Rows are rows of N values, whatever ZoneCount holds.
        b_ = RecordsPerRowFor(n_);
        return true;
    }

    // "splits.tmp": the first number of line z is zone z's factor.
    bool ReadZoneFactors() {
        TextReader f;
        const std::string path = ctx_.files.Resolve(TempFolder(ctx_), "splits.tmp");
        if (!f.Open(path)) return Refuse("Cannot find", path);
        factors_.assign(n_ + 1, 0.0);
        std::string line;
        for (int z = 1; z <= n_; ++z) {
            if (!f.ReadLine(line) || !FirstNumber(line, factors_[z])) {
                return Refuse("Cannot read line " + std::to_string(z) + " of", path);
            }
        }
        return true;
    }

    // "paththread" w letter (interval) ".tmp": the origins of worker w in the
    // order of its rows. Every zone 1..N must be listed exactly once.
    bool ReadOriginLists() {
        origin_.assign(n_ + 1, {-1, 0});
        int total = 0;
        for (int w = 0; total < n_; ++w) {
            const std::string name = "paththread" + std::to_string(w) + classLetter_ + IntervalPart() + ".tmp";
            const std::string path = ctx_.files.Resolve(TempFolder(ctx_), name);
            if (w >= kMaxWorkers) return Refuse("Too many origin lists, up to", path);
            TextReader f;
            if (!f.Open(path)) return Refuse("Cannot find", path);
            int rows = 0;
            std::string line;
            while (f.ReadLine(line)) {
                if (line.find_first_not_of(" \t") == std::string::npos) continue;
                std::int64_t zone = 0;
                if (!FirstInteger(line, zone) || zone < 1 || zone > n_ || origin_[zone].first >= 0) {
                    return Refuse("Not a list of origin zones:", path);
                }
                origin_[zone] = {w, ++rows};
            }
            pieceRows_.push_back(rows);
            total += rows;
        }
        return true;
    }

    bool CreateOutput(const std::string& target, int destination) {
        std::string folder;
        if (!DestinationFolder(ctx_, destination, folder)) return Refuse("No destination folder for", target);
        outPath_ = ctx_.files.Resolve(folder, target);
        output_.emplace(ctx_.outputs, outPath_);
        out_ = output_->OpenWork();
        if (out_ == nullptr) return Refuse("Cannot write", outPath_);
        outBuffer_.resize(1 << 20);
        std::setvbuf(out_, outBuffer_.data(), _IOFBF, outBuffer_.size());
        return true;
    }

    bool Put(std::string_view text) {
        if (std::fwrite(text.data(), 1, text.size(), out_) == text.size()) return true;
        return Refuse("Cannot write", outPath_);
    }

    bool WriteHeader() {
        std::string header;
        for (const std::string& label : labels_) header += label + "\r\n";
        header += "END OF ROWS";
        if (ctx_.params.CascadeClass != '-' && ctx_.params.CascadeClass != '\0') {
            header += ' ';
            header += ctx_.params.CascadeClass;
        }
        header += "\r\n";
        for (const std::string& label : labels_) header += label + "\r\n";
        header += "END OF COLUMNS\r\n";
        return Put(header) && (std::fflush(out_) == 0 || Refuse("Cannot write", outPath_));
    }

    bool OpenTables() {
        const std::size_t dot = source_.size() >= 4 ? source_.size() - 4 : 0;
        const std::string extension = source_.substr(dot);
        std::string path;
        try {
            if (perWorker_) {
                // "HighDisA.bin" has the pieces "HighDis" w "A" (interval) ".bin".
                std::string stem = source_.substr(0, dot);
                if (!stem.empty() && (stem.back() == classLetter_ || stem.back() == '-')) stem.pop_back();
                for (std::size_t w = 0; w < pieceRows_.size(); ++w) {
                    ODRowFile piece;
                    path = ctx_.files.Resolve(stem + std::to_string(w) + classLetter_ + IntervalPart() + extension);
                    piece.OpenReadOnly(path);
                    const std::int64_t needed = static_cast<std::int64_t>(pieceRows_[w]) * b_ * kRecordBytes;
                    if (piece.SizeInBytes() < needed) return Refuse("Fewer rows than its origin list in", path);
                    pieces_.push_back(std::move(piece));
                }
                return true;
            }
            path = ctx_.files.Resolve(interval_ != 0 ? source_.substr(0, dot) + IntervalPart() + extension : source_);
            table_.OpenReadOnly(path);
            // Only a complete table of N zones is converted.
            const std::int64_t size = table_.SizeInBytes();
            if (size % kRecordBytes == 0 && size / kRecordBytes == TableRecordsFor(n_)) return true;
            return Refuse("Not a table of " + std::to_string(n_) + " zones:", path);
        } catch (const FileError&) {
            return Refuse("Cannot find", path);
        }
    }

    // Row `zone` of the table in zone order into row[1..N].
    void ReadZoneRow(int zone, std::vector<double>& row) {
        if (perWorker_) {
            const auto [worker, k] = origin_[zone];
            pieces_[worker].ReadRow(row, k, b_, n_);
        } else {
            table_.ReadRow(row, zone, b_, n_);
        }
    }

    // A stop in the middle leaves the target as it was.
    void AbandonValues() {
        failed_ = true;
        std::fclose(out_);
        out_ = nullptr;
        output_->Abandon();
    }

    bool WriteValues() {
        std::vector<double> row(n_ + 1, 0.0);
        try {
            if (transit_) {
                // Cell (i, j) of the text is cell (j, i) of the table times both zones' factors.
                std::vector<float> whole(static_cast<std::size_t>(n_) * n_);
                for (int r = 1; r <= n_; ++r) {
                    ReadZoneRow(r, row);
                    if (!forTool_ && ctx_.Stopped()) {
                        AbandonValues();
                        return false;
                    }
                    for (int c = 1; c <= n_; ++c) whole[Cell(r, c)] = static_cast<float>(row[c]);
                }
                for (int i = 1; i <= n_; ++i) {
                    for (int j = 1; j <= n_; ++j) {
                        row[j] = static_cast<double>(whole[Cell(j, i)]) * factors_[i] * factors_[j];
                    }
                    if (!PutRow(row)) {
                        Fail();
                        return false;
                    }
                }
                return true;
            }
            for (int r = 1; r <= n_; ++r) {
                ReadZoneRow(r, row);
                if (!forTool_ && ctx_.Stopped()) {
                    AbandonValues();
                    return false;
                }
                if (!PutRow(row)) {
                    Fail();
                    return false;
                }
            }
            return true;
        } catch (const FileError& e) {
            detail_ = e.what();
            Fail();
            return false;
        }
    }

    // Index of (r, c) in the whole table of the transit transpose.
    std::size_t Cell(int r, int c) const {
        return static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(c - 1);
    }

    bool PutRow(const std::vector<double>& row) {
        line_.clear();
        for (int c = 1; c <= n_; ++c) {
            line_ += ' ';
            line_ += FormatTableValue(row[c]);
        }
        line_ += "\r\n";
        return Put(line_);
    }

    Context& ctx_;
    std::string source_;
    bool perWorker_;
    int interval_;
    bool forTool_;
    bool failed_ = false;
    bool transit_ = false;
    char classLetter_ = '-';
    std::vector<std::string> labels_;
    int n_ = 0;
    int b_ = 1;
    std::vector<double> factors_;
    std::vector<std::pair<int, int>> origin_;  // zone -> (worker, row of the worker's piece)
    std::vector<int> pieceRows_;
    std::vector<ODRowFile> pieces_;
    ODRowFile table_;
    std::optional<FileReplacement> output_;  // the work file of the target, until the whole table is written
    std::vector<char> outBuffer_;  // declared before out_: outlives the stream
    std::FILE* out_ = nullptr;
    std::string line_;
    std::string outPath_;
    std::string detail_;  // what the failure message names
};

}  // namespace

namespace {

// The value in fixed notation with 24 decimals, without trailing zeros or a
// trailing point; "-0" is "0".
std::string ExactText(double value) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.24f", value);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

}  // namespace

std::string FormatTableValue(double value) {
    constexpr int width = kFieldWidth;
    constexpr auto fieldWidth = static_cast<std::size_t>(width);
    auto noSignificantDigit = [&](const std::string& text) {
        return std::isfinite(value) && value != 0 && text.find_first_of("123456789") == std::string::npos;
    };
    std::string s = ExactText(value);
    if (s.size() > fieldWidth) {
        // Too long: rounded to the decimals that fit (the text a cut gives when
        // the cut digits are below a half), never cut, which could change the
        // magnitude or drop every significant digit.
        const auto integral = static_cast<int>(std::min(s.find('.'), s.size()));
        char buf[400];
        for (int decimals = std::max(0, width - integral - 1); decimals >= 0; --decimals) {
            std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
            s = buf;
            if (s.size() <= fieldWidth) break;  // rounding up may add an integral digit
        }
    }
    if (s.size() > fieldWidth || noSignificantDigit(s)) {
        // The most digits of the scientific form that fit.
        char buf[32];
        for (int digits = 4; digits >= 0; --digits) {
            std::snprintf(buf, sizeof buf, "%.*E", digits, value);
            s = buf;
            if (s.size() <= fieldWidth) break;
        }
    }
    return std::string(fieldWidth - std::min(s.size(), fieldWidth), ' ') + s;
}

void ConvertBinaryTable(Context& ctx, const std::string& source, const std::string& target, int destination,
                        bool perWorker, int interval) {
    if (ctx.Stopped()) return;
    TableConversion conversion(ctx, source, perWorker, interval, false);
    conversion.Run(target, destination);
}

bool ConvertTableFile(Context& ctx, const std::string& source, const std::string& target, int destination,
                      bool perWorker, int interval) {
    TableConversion conversion(ctx, source, perWorker, interval, true);
    return conversion.Run(target, destination);
}

}  // namespace kez
