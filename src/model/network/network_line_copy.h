// The line copier of the network file read at the pass: a writer of a network-format
// report ("Result.dta", "HResult.dta") walks the source's header, node and link
// sections through it and decides for every record what goes out; the lines it
// passes on go to the writer's output as they are decided, each as read unless the
// writer changes it. Record lines are written back as their flag and integers with
// single blanks. A missing source stops with FileError "Cannot find <path>", a
// source that ends too early or holds a malformed record number with "Problem
// reading network file." and a detail that names the file, the line and what is
// wrong there (the FileError's file is that detail).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_reader.h"

namespace kez {

class FileSystem;
struct NetworkState;

class NetworkLineCopy {
public:
    // Where every line goes (without its line end).
    using Sink = std::function<void(std::string_view)>;

    NetworkLineCopy(const NetworkState& net, Sink put);

    // Open the network file of `net` (its name resolved in `files`).
    void Open(FileSystem& files);
    const std::string& Source() const { return source_; }
    // The line just taken cannot be read: `what` says why.
    [[noreturn]] void Malformed(std::string_view what = "line unreadable") const;

    // The next line; Malformed at the end of the file.
    std::string Line();
    void Put(std::string_view line) { put_(line); }
    void CopyLines(int count);
    void SkipLines(int count);
    // The header and application lines, each through `edit` before it goes out, up to
    // and including "END OF APPLICATION".
    void CopyHeader(const std::function<void(std::string&)>& edit);
    // The integers of a node record (6; 8 in versions 1.08 and 1.09) and of a link
    // record (8; 9 from version 1.06, the last the shape-point count).
    int NodeFields() const;
    int LinkFields() const;
    // The next record of a section into `values`, passing over (and copying)
    // old-format lines that are no record; false at the record that ends the
    // section, which is copied. The record itself is not written: PutRecord does.
    bool NextRecord(int fields, std::vector<int>& values);
    // A record line of the record in hand with `values`.
    void PutRecord(const std::vector<int>& values);
    // Every line up to the end of the source.
    void CopyRest();

private:
    const NetworkState& net_;
    Sink put_;
    std::string source_;
    std::string flag_;  // of the record in hand
    std::int64_t line_ = 0;  // lines taken
    TextReader in_;
};

}  // namespace kez
