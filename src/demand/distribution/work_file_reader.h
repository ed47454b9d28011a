// Reading a work file of the temporary or reports folder as a whole: every
// failed read raises FileError naming the file and the line, which the step
// boundary turns into the system's fatal error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "platform/text_reader.h"

namespace kez {

inline constexpr std::size_t kCodeLength = 8;

// A work file read as a whole; every failed read raises FileError naming the file and line.
class WorkFileReader {
public:
    WorkFileReader(Context& ctx, const std::string& folder, const std::string& name) : name_(name) {
        path_ = ctx.files.Resolve(folder, name);
        if (!in_.Open(path_)) throw FileError(path_, LoadMessage(ctx, 3) + name_);  // "Cannot find "
        unableText_ = LoadMessage(ctx, 119) + name_;                                 // "Unable to read file: "
    }

    // A fault of the line read last.
    [[noreturn]] void Fail(const std::string& text) const {
        throw FileError(path_, text + " (line " + std::to_string(line_) + ")");
    }
    // A fault of the file as a whole.
    [[noreturn]] void Refuse(const std::string& text) const { throw FileError(path_, text); }
    [[noreturn]] void Unreadable() const { Fail(unableText_); }

    // The next number, blanks and line ends before it passed over.
    double Real() {
        double value = 0;
        const TextReader::Status status = in_.ReadReal(value);
        line_ = in_.LineNumber();
        if (status != TextReader::Status::Ok) Unreadable();
        return value;
    }
    std::int64_t Integer() {
        std::int64_t value = 0;
        const TextReader::Status status = in_.ReadInteger(value);
        line_ = in_.LineNumber();
        if (status != TextReader::Status::Ok) Unreadable();
        return value;
    }
    // `count` characters of the current line.
    std::string Characters(std::size_t count) {
        line_ = in_.LineNumber();
        std::string text;
        for (char c = 0; text.size() < count; text.push_back(c)) {
            if (!in_.ReadChar(c)) Unreadable();
        }
        return text;
    }
    // The rest of the current line.
    std::string Line() {
        line_ = in_.LineNumber();
        std::string line;
        if (!in_.ReadLine(line)) Unreadable();
        return line;
    }
    void SkipRestOfLine() { in_.ReadLn(); }
    // Nothing but blanks and line ends is left.
    bool AtEnd() const {
        const std::string_view data = in_.Data();
        for (std::size_t k = in_.Position(); k < data.size(); ++k) {
            const char c = data[k];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
        }
        return true;
    }
    const std::string& Name() const { return name_; }

private:
    TextReader in_;
    std::string name_;
    std::string path_;
    std::string unableText_;
    std::int64_t line_ = 1;
};

}  // namespace kez
