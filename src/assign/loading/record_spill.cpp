// The text of the select-link and ground-count record lines, and those of a
// loading worker by origin, in memory or spilled to a file.
#include "assign/loading/record_spill.h"

#include <cerrno>
#include <cstdio>
#include <initializer_list>

#include "model/messages/step_guard.h"
#include "platform/output_files.h"
#include "model/network/network_files.h"
#include "model/text/text_format.h"

namespace kez {

// An empty list still gets the end-mark line, so the head is then that single line.
void AppendRecordHead(std::string& out, const std::vector<int>& links) {
    for (const int link : links) {
        AppendIntWidth(out, link, 8);
        out += "\r\n";
    }
    out += "   32001000\r\n";
}

void AppendRecordLine(std::string& out, const RecordLine& r, bool longForm) {
    // Each of the five leading fields is followed by one blank, so the trips field starts right
    // after a blank.
    for (const int field : {r.link, r.direction, r.origin, r.destination, r.later}) {
        AppendInt(out, field);
        out += ' ';
    }
    if (longForm) {
        AppendReal(out, r.trips);
    } else {
        // Ground-count trips take a fixed 11-character field with 7 decimals, whereas select-link
        // trips use the long real form.
        out += FormatFixed(r.trips, 11, 7);
    }
    // The three trailing fields are each preceded by a blank, so no blank stands before the CR LF.
    for (const int field : {r.slice, r.interval, r.vehicleClass}) {
        out += ' ';
        AppendInt(out, field);
    }
    out += "\r\n";
}

RecordSpill::~RecordSpill() { Discard(); }

void RecordSpill::EndOrigin(int origin) {
    // An origin that produced no lines files no block, so NextBlock never yields it.
    if (select_.empty() && ground_.empty()) return;
    // The block records the byte counts, and the select lines are appended before the ground
    // lines; TakeBlock relies on that order to split them back apart.
    blocks_.push_back({origin, select_.size(), ground_.size()});
    data_ += select_;
    data_ += ground_;
    select_.clear();
    ground_.clear();
    // The limit is checked only after a whole origin, so memory can exceed it by one origin's
    // lines.
    if (data_.size() >= limit_) Spill();
}

void RecordSpill::Spill() {
    // The file is opened only at the first spill; from then on spilled_ makes Read take every
    // block from the file, so everything filed later must reach it too.
    if (file_ == nullptr) {
        spillPath_ = spillPathOf_();
        file_ = outputs_.OpenStream(spillPath_, OutputFiles::Stream::WriteAndRead);
        if (file_ == nullptr) throw WriteFailure(spillPath_, "Cannot write file!", errno);
        spilled_ = true;
    }
    if (!data_.empty() && std::fwrite(data_.data(), 1, data_.size(), file_) != data_.size()) {
        throw WriteFailure(spillPath_, "Cannot write file!", errno);
    }
    data_.clear();
}

void RecordSpill::Finish() {
    if (!spilled_) return;
    // This writes the tail still held in data_, and the rewind then lets reads start at the first
    // block.
    Spill();
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
        throw WriteFailure(spillPath_, "Cannot write file!", errno);
    }
}

bool RecordSpill::NextBlock(int& origin) const {
    // NextBlock does not advance; only TakeBlock moves to the next block.
    if (next_ >= blocks_.size()) return false;
    origin = blocks_[next_].origin;
    return true;
}

void RecordSpill::Read(std::string& out, std::size_t n) {
    if (!spilled_) {
        // Blocks lie back to back, so a running offset is enough. For blocks {3, 10, 4} and {7, 6,
        // 0}, the reads take bytes 0..10, 10..14, 14..20 and then 20..20.
        out.assign(data_, offset_, n);
        offset_ += n;
        return;
    }
    out.resize(n);
    // A short read throws FileError.
    if (n != 0 && std::fread(out.data(), 1, n, file_) != n) throw FileError(spillPath_, "Problem reading " + spillPath_);
}

void RecordSpill::TakeBlock(std::string& select, std::string& ground) {
    const Block& b = blocks_[next_++];
    Read(select, b.selectBytes);
    Read(ground, b.groundBytes);
}

// This is also called by the destructor, so the spill file is removed with the object. Because
// file_ is nulled, a second call does nothing.
void RecordSpill::Discard() {
    if (file_ != nullptr) {
        outputs_.CloseStream(file_);
        file_ = nullptr;
        outputs_.Remove(spillPath_);
    }
}

}  // namespace kez
