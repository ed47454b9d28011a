/*
 * Reads the network file one line at a time, counts the lines taken, and passes the lines the
 * caller keeps to the sink. Open must be called first. Line, CopyLines, SkipLines, CopyHeader and
 * NextRecord all advance the same reader and counter, so the caller walks the header, node and
 * link sections in file order. Each failure goes through Malformed, which reports the source path
 * and the current line count. NextRecord leaves the parsed record's flag in flag_, and PutRecord
 * writes that flag in front of the integers.
 */
#include "model/network/network_line_copy.h"

#include "model/messages/file_detail.h"
#include "model/messages/step_guard.h"
#include "model/network/network_format.h"
#include "model/network/network_state.h"
#include "model/network/network_text.h"
#include "platform/files.h"

namespace kez {

NetworkLineCopy::NetworkLineCopy(const NetworkState& net, Sink put) : net_(net), put_(std::move(put)) {}

void NetworkLineCopy::Open(FileSystem& files) {
    source_ = files.Resolve(net_.NetworkFileName);
    if (!in_.Open(source_)) throw FileError(source_, "Cannot find " + source_);
}

void NetworkLineCopy::Malformed(std::string_view what) const {
    throw FileError(FileDetail(source_, line_, what), "Problem reading network file.");
}

std::string NetworkLineCopy::Line() {
    std::string line;
    // The counter goes up before the read, so a failed read reports the line after the last one
    // present.
    ++line_;
    if (!in_.ReadLine(line)) Malformed("the file ends early");
    return line;
}

void NetworkLineCopy::CopyLines(int count) {
    for (int i = 0; i < count; ++i) Put(Line());
}

void NetworkLineCopy::SkipLines(int count) {
    for (int i = 0; i < count; ++i) Line();
}

void NetworkLineCopy::CopyHeader(const std::function<void(std::string&)>& edit) {
    MarkerSearch end(kEndOfApplication);
    for (;;) {
        std::string line;
        ++line_;
        if (!in_.ReadLine(line)) {
            // MarkerSearch chooses the line to report; it must be stored in line_ before Malformed
            // reads it.
            line_ = end.MissLine(line_);
            Malformed(end.Miss("the file ends early"));
        }
        // The edit runs before both the output and the marker test, so the marker test sees the
        // edited line.
        edit(line);
        Put(line);
        if (end.IsMarker(line, line_)) return;
    }
}

// Versions 1.08 and 1.09 add two integers to a node record, giving 8 instead of 6.
int NetworkLineCopy::NodeFields() const { return 6 + (net_.NetworkIs108 || net_.NetworkIs109 ? 2 : 0); }

int NetworkLineCopy::LinkFields() const { return 8 + (net_.NetworkAtLeast106 ? 1 : 0); }

bool NetworkLineCopy::NextRecord(int fields, std::vector<int>& values) {
    for (;;) {
        const std::string line = Line();
        const NetworkRecordLine kind = ReadNetworkRecordLine(line, net_.NetworkAtLeast106, fields, values, flag_);
        if (kind == NetworkRecordLine::kMalformed) {
            // The node section's records have fewer fields than the link section's.
            const int version = net_.NetworkVersion;
            const std::string what = fields == NodeFields() ? NodeRecordLineProblem(line, version)
                                                            : LinkRecordLineProblem(line, version);
            // If either helper returns an empty text, a generic reason is used instead.
            Malformed(what.empty() ? std::string_view("record line unreadable") : std::string_view(what));
        }
        // A record line is not copied here: the caller writes it through PutRecord, possibly
        // changed. Every other line, including the section's end record, goes out as read.
        if (kind == NetworkRecordLine::kRecord) return true;
        Put(line);
        if (kind == NetworkRecordLine::kEnd) return false;
    }
}

void NetworkLineCopy::PutRecord(const std::vector<int>& values) {
    // Example: a flag followed by values {12, 7} gives the flag, a blank, "12", a blank, "7". With
    // no values the line is the flag alone.
    std::string text = flag_;
    for (const int v : values) {
        text += ' ';
        text += std::to_string(v);
    }
    Put(text);
}

// Unlike Line, reaching the end here is no error, and the lines are not counted.
void NetworkLineCopy::CopyRest() {
    std::string line;
    while (in_.ReadLine(line)) Put(line);
}

}  // namespace kez
