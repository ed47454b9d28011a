// A text's length and a 64-bit sum of its bytes, by which the record of
// set-aside links (set_aside_record.h) tells the texts a file written in place
// may hold apart, and each of its lines from a damaged one. Not a safeguard
// against anyone who means harm: two texts with one length and sum are taken
// for one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kez {

struct TextSum {
    std::uint64_t length = 0;
    std::uint64_t sum = 0;
    bool operator==(const TextSum&) const = default;
};

// The sum of a text given in pieces, as of the whole text.
class TextSummer {
public:
    void Add(std::string_view piece);
    TextSum Done() const;

private:
    void Word(std::uint64_t word);

    std::uint64_t state_ = 0x27D4EB2F165667C5ull;
    std::uint64_t pending_ = 0;  // the bytes of a word not yet whole
    unsigned pendingBytes_ = 0;
    std::uint64_t length_ = 0;
};

TextSum SumOf(std::string_view text);

// What the regular file at `path` holds (a link not followed, a pipe never
// waited on); none when it cannot be read, or is no regular file.
std::optional<TextSum> SumOfFileAt(const std::string& path);

// A sum as 16 lower-case hexadecimal digits, and back (none when `text` is not
// that).
std::string SumText(std::uint64_t sum);
std::optional<std::uint64_t> SumFromText(std::string_view text);

}  // namespace kez
