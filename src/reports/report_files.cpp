// File handling shared by the reports.
#include "reports/report_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "platform/line_scan.h"
#include "platform/positioned_io.h"
#include "platform/text_reader.h"

namespace kez {

// The whole file is read through its resolved path. TakeLine moves `pos` past each line and its
// line end, so an empty file gives no lines.
std::vector<std::string> ReadReportLines(Context& ctx, const std::string& path) {
    const std::string real = ctx.files.Resolve(path);
    TextReader in;
    if (!in.Open(real)) throw FileError(path, "Cannot find " + path);
    std::vector<std::string> lines;
    const std::string_view data = in.Data();
    std::size_t pos = 0;
    std::int64_t line = 1;
    while (pos < data.size()) lines.emplace_back(TakeLine(data, pos, line));
    return lines;
}

// The views point into `line`, so they are only valid while that string lives. Scanning stops at
// the first empty token.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    std::int64_t n = 0;
    while (true) {
        // Only this line: TakeToken passes line ends, which a single line has none of.
        const std::string_view t = TakeToken(line, pos, n);
        if (t.empty()) break;
        out.push_back(t);
    }
    return out;
}

// A token that ParseReal rejects but ParseInteger accepts still counts as a number, converted to
// double.
double RealOf(std::string_view token, const std::string& path) {
    double v = 0;
    if (!ParseReal(token, v)) {
        std::int64_t i = 0;
        if (!ParseInteger(token, i)) throw FileError(path, "Problem reading " + path);
        v = static_cast<double>(i);
    }
    return v;
}

std::int64_t IntegerOf(std::string_view token, const std::string& path) {
    std::int64_t v = 0;
    if (!ParseInteger(token, v)) throw FileError(path, "Problem reading " + path);
    return v;
}

// Only the first `count` tokens are read; any tokens after them are ignored.
std::vector<double> NumbersOf(std::string_view line, std::size_t count, const std::string& path) {
    const std::vector<std::string_view> t = Tokens(line);
    if (t.size() < count) throw FileError(path, "Unexpected end of " + path);
    std::vector<double> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = RealOf(t[i], path);
    return out;
}

std::string IntervalFileName(const Context& ctx, const std::string& stem, int k, const std::string& ext) {
    return ctx.run.DynamicRun ? stem + std::to_string(k) + ext : stem + ext;
}

std::string NumberedFileName(const std::string& stem, int k, const std::string& ext) {
    return k > 0 ? stem + std::to_string(k) + ext : stem + ext;
}

// For example, "Main St" at width 10 becomes "Main St" plus three blanks, and a 12-character text
// is cut to its first 10 characters.
std::string Fit(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, width));
    s.resize(width, ' ');
    return s;
}

// Text longer than `width` is returned whole: "123456" at width 4 stays "123456".
std::string RightAlign(std::string_view text, std::size_t width) {
    if (text.size() >= width) return std::string(text);
    return std::string(width - text.size(), ' ') + std::string(text);
}

std::string FormatInteger(std::int64_t value, int width) {
    return RightAlign(std::to_string(value), static_cast<std::size_t>(width));
}

// In append mode the path is resolved first and the file is kept if an error occurs. Otherwise the
// file is written over at the path as given and removed if the writer is destroyed before Close.
ReportWriter::ReportWriter(Context& ctx, std::string path, bool append) : ctx_(ctx), path_(std::move(path)) {
    keepOnFailure_ = append;
    if (append) path_ = ctx.files.Resolve(path_);
    bool cut = false;
    fd_ = append ? ctx.outputs.OpenToAppend(path_) : ctx.outputs.OpenToWriteOver(path_, Overwrite::Afresh, cut);
    if (fd_ < 0) throw WriteFailure(path_, "Cannot write file!", errno);
}

ReportWriter::~ReportWriter() {
    if (closed_) return;
    if (fd_ >= 0) ctx_.outputs.Close(fd_);
    if (!keepOnFailure_) ctx_.outputs.Remove(path_);
}

// Lines build up in memory and are written once the buffer reaches 65536 bytes; Text adds to the
// same buffer without a line end.
void ReportWriter::Line(std::string_view text) {
    buffer_.append(text);
    buffer_.append("\r\n");
    if (buffer_.size() >= (1u << 16)) Flush();
}

void ReportWriter::Flush() {
    std::size_t written = 0;
    const int error = WriteFully(fd_, buffer_.data(), buffer_.size(), written);
    // The buffer is emptied even when the write fails, so a second Flush does not write the same
    // bytes again.
    buffer_.clear();
    if (error != 0) throw WriteFailure(path_, "Cannot write file!", error);
}

void ReportWriter::Close() {
    Flush();
    // fd_ is set to -1 before the close, so if Close throws, the destructor does not close the
    // descriptor again. closed_ stays false, though, so the destructor still removes the file.
    const int fd = fd_;
    fd_ = -1;
    if (const int error = ctx_.outputs.Close(fd); error != 0) throw WriteFailure(path_, "Cannot write file!", error);
    closed_ = true;
}

Rewrite::Rewrite(Context& ctx, const std::string& target, const std::string& work)
    : ctx_(ctx), target_(target), writer_(ctx, work) {}

// The writer is closed first so that all buffered lines are in the work file before it takes the
// target's name.
void Rewrite::Commit() {
    writer_.Close();
    // The work file takes the target's name in one step (through a symbolic link,
    // the file it leads to).
    const std::string real = ctx_.files.Resolve(target_);
    if (!ctx_.outputs.Rename(writer_.Path(), real)) throw FileError(target_, "Cannot rename " + writer_.Path());
}

}  // namespace kez
