// File handling shared by the reports: whole-file input that names the file when
// it is missing, interval file names, fixed-width fields, and the rewrite of a
// result file through a work file (written, original deleted, work file renamed).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kez {

struct Context;

// Every line of a file, line ends removed (CR LF, LF or CR). A missing or
// unreadable file is a FileError naming it.
std::vector<std::string> ReadReportLines(Context& ctx, const std::string& path);
// The blank-delimited tokens of a line.
std::vector<std::string_view> Tokens(std::string_view line);
// A number of a token: the token as a real, FileError "Problem reading" when it is none.
double RealOf(std::string_view token, const std::string& path);
std::int64_t IntegerOf(std::string_view token, const std::string& path);
// `count` numbers at the start of a line; FileError when the line holds fewer.
std::vector<double> NumbersOf(std::string_view line, std::size_t count, const std::string& path);

// stem + k + ext in a time-interval run, stem + ext otherwise.
std::string IntervalFileName(const Context& ctx, const std::string& stem, int k, const std::string& ext);
// stem + k + ext for k > 0, stem + ext for k = 0.
std::string NumberedFileName(const std::string& stem, int k, const std::string& ext);

// `text` cut or filled with blanks on the right to `width` characters.
std::string Fit(std::string_view text, std::size_t width);
// `text` right-aligned in `width` characters (never cut).
std::string RightAlign(std::string_view text, std::size_t width);
// An integer right-aligned in `width` characters.
std::string FormatInteger(std::int64_t value, int width);

// A report file written line by line with CR LF line ends, buffered. Created at
// `path`; Close() flushes and fails with FileError. When the writer is destroyed
// without Close (an error on the way), the file is deleted.
class ReportWriter {
public:
    ReportWriter(Context& ctx, std::string path, bool append = false);
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    void Line(std::string_view text = {});
    void Text(std::string_view text) { buffer_.append(text); }
    void Close();
    const std::string& Path() const { return path_; }

private:
    void Flush();
    Context& ctx_;
    std::string path_;
    int fd_ = -1;
    std::string buffer_;
    bool closed_ = false;
    bool keepOnFailure_ = false;
};

// The rewrite of `target` through the work file `work` in the same folder: lines go
// to the work file; Commit() deletes the target and gives the work file its name.
// Without Commit the work file is deleted and the target stays as it was.
class Rewrite {
public:
    Rewrite(Context& ctx, const std::string& target, const std::string& work);
    void Line(std::string_view text = {}) { writer_.Line(text); }
    void Text(std::string_view text) { writer_.Text(text); }
    void Commit();

private:
    Context& ctx_;
    std::string target_;
    ReportWriter writer_;
};

}  // namespace kez
