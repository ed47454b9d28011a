// Reading and writing the rate tables of the grid editors.
#include "ui/rates/rate_tables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "params/parameter_questions.h"
#include "platform/input_open.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

constexpr std::size_t kFieldWidth = 10;
constexpr std::size_t kMaxValueLength = 64;
constexpr char kEndOfFileMark = 26;

// The column's decimals and precision (integer digits that still show fixed).
struct ColumnFormat {
    int decimals;
    int precision;
};

ColumnFormat FormatOf(RateKind kind, int column) {
    switch (kind) {
        case RateKind::Production:
            if (column == 0) return {2, 7};
            if (column == 1) return {3, 6};
            if (column == 2) return {4, 7};
            return {2, 6};
        case RateKind::HourRates: return {4, 9};
        case RateKind::HourAdjust: return {4, 6};
    }
    return {2, 6};
}

std::string Caption(RateKind kind) {
    switch (kind) {
        case RateKind::Production: return "PRatesN.txt";
        case RateKind::HourRates: return "HRatesN.txt";
        case RateKind::HourAdjust: return "HAdjustN.txt";
    }
    return {};
}

// A reader of rate text: values separated by blanks and line ends.
class RateText {
public:
    explicit RateText(const std::string& text) : s_(text) {}

    bool Eof() const { return pos_ >= s_.size(); }
    // Blanks and TABs, then CR, LF, character 26 or the end, end a line.
    bool Eoln() {
        std::size_t p = pos_;
        while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\t')) ++p;
        return p >= s_.size() || s_[p] == '\r' || s_[p] == '\n' || s_[p] == kEndOfFileMark;
    }
    void SkipLine() {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
        if (pos_ < s_.size()) ++pos_;
    }
    // The next value after blanks and line ends; 0 at the end. False when the
    // text there is no number (the reader stands right after it).
    bool Read(double& value) {
        while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= ' ') ++pos_;
        value = 0;
        if (Eof()) return true;
        const std::size_t start = pos_;
        while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) > ' ' && pos_ - start < kMaxValueLength) ++pos_;
        const std::string token = s_.substr(start, pos_ - start);
        char* end = nullptr;
        value = std::strtod(token.c_str(), &end);
        const bool ok = end == token.c_str() + token.size() && token.find_first_not_of("+-.0123456789eE") == std::string::npos;
        if (!ok || !std::isfinite(value)) {
            value = 0;
            return false;
        }
        return true;
    }

private:
    const std::string& s_;
    std::size_t pos_ = 0;
};

}  // namespace

int RateColumns(RateKind kind) {
    switch (kind) {
        case RateKind::Production: return 11;
        case RateKind::HourRates: return 16;
        case RateKind::HourAdjust: return 8;
    }
    return 0;
}

std::vector<std::string> RateHeader(RateKind kind, const ParameterStore& params) {
    std::vector<std::string> header;
    if (kind == RateKind::Production) header = {"Income", "Autos/HH", "Total Trips"};
    for (int p = 1; p <= 8; ++p) {
        const std::string& name = params.PurpName[static_cast<std::size_t>(p)];
        switch (kind) {
            case RateKind::Production: header.push_back("%" + name); break;
            case RateKind::HourRates:
                header.push_back("PtoA " + name);
                header.push_back("AtoP " + name);
                break;
            case RateKind::HourAdjust: header.push_back(name); break;
        }
    }
    return header;
}

std::string RateFileName(RateKind kind, int set) {
    switch (kind) {
        case RateKind::Production: return std::string("PRates") + ParameterSetCharacter(set) + ".txt";
        case RateKind::HourRates: return std::string("HRates") + ParameterSetCharacter(set) + ".txt";
        case RateKind::HourAdjust:
            return set <= 0 ? std::string("HAdjust.txt") : std::string("HAdjust") + ParameterSetCharacter(set) + ".txt";
    }
    return {};
}

std::string RateCellText(RateKind kind, int column, double value) {
    const ColumnFormat f = FormatOf(kind, column);
    char buf[512];
    const double magnitude = std::fabs(value);
    if (magnitude >= std::pow(10.0, f.precision)) {
        std::snprintf(buf, sizeof buf, "%.*E", f.precision - 1, value);
    } else {
        std::snprintf(buf, sizeof buf, "%.*f", f.decimals, value);
    }
    return buf;
}

std::vector<std::vector<double>> ReadRateText(RateKind kind, const std::string& text) {
    RateText in(text);
    std::vector<std::vector<double>> rows;
    const int columns = RateColumns(kind);
    do {
        std::vector<double> row(static_cast<std::size_t>(columns), 0.0);
        int c = 0;
        bool bad = false;
        if (kind == RateKind::Production) {
            // The first three values may come from the next lines.
            for (; c < 3 && !bad; ++c) bad = !in.Read(row[static_cast<std::size_t>(c)]);
        }
        for (; c < columns && !bad && !in.Eoln(); ++c) bad = !in.Read(row[static_cast<std::size_t>(c)]);
        // A bad value ends the row; what follows it on its line is the next row.
        if (!bad) in.SkipLine();
        rows.push_back(std::move(row));
    } while (!in.Eof());
    return rows;
}

bool LoadRateFile(Context& ctx, RateKind kind, int set, RateRows& rows) {
    const std::string path = ctx.files.Resolve(ProjectFilePath(ctx, RateFileName(kind, set)));
    rows.clear();
    std::error_code notFound;
    // A missing file is no error; anything else of that name that cannot be read is.
    if (!ctx.files.Exists(path) && !std::filesystem::exists(path, notFound)) {
        rows.emplace_back(static_cast<std::size_t>(RateColumns(kind)));
        return true;
    }
    // Read as the run reads it: a folder, a pipe or a device of that name is
    // refused (never waited on) and named.
    TextReader reader;
    if (!reader.Open(path)) {
        rows.emplace_back(static_cast<std::size_t>(RateColumns(kind)));
        const std::string& what = reader.NotAFile();
        ShowMessageBox(ctx, "Cannot read " + path + (what.empty() ? std::string() : ": " + NotAFileDetail(what)),
                       Caption(kind));
        return false;
    }
    const std::string text = reader.TakeData();
    for (const std::vector<double>& values : ReadRateText(kind, text)) {
        std::vector<std::string> cells;
        for (std::size_t c = 0; c < values.size(); ++c) cells.push_back(RateCellText(kind, static_cast<int>(c), values[c]));
        rows.push_back(std::move(cells));
    }
    return true;
}

bool SaveRateFile(Context& ctx, RateKind kind, int set, const RateRows& rows) {
    const std::string target = ctx.files.Resolve(ProjectFilePath(ctx, RateFileName(kind, set)));
    const std::string work = target + ".saving";
    std::string text;
    for (const std::vector<std::string>& row : rows) {
        for (const std::string& cell : row) {
            // A cell of ten characters or more keeps a blank before it, so it reads back as typed.
            if (cell.size() >= kFieldWidth) text += ' ';
            else text.append(kFieldWidth - cell.size(), ' ');
            text += cell;
        }
        text += "\r\n";
    }
    bool written = false;
    if (std::FILE* out = ctx.outputs.OpenStream(work, OutputFiles::Stream::Write)) {
        written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        written = std::fclose(out) == 0 && written;
    }
    if (!written || !ctx.outputs.Rename(work, target)) {
        ctx.outputs.Remove(work);
        ShowMessageBox(ctx, "Cannot write " + target, Caption(kind));
        return false;
    }
    return true;
}

}  // namespace kez
