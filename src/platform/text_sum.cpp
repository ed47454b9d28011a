/*
 * Reduces a text, given whole or in pieces, to its byte count and a 64-bit mixed sum. Add packs
 * the bytes into little-endian 64-bit words and folds each whole word into state_ through Word.
 * Bytes of an unfinished word wait in pending_ across calls, so any split of the text gives the
 * sum of the whole. Done adds the length and any partial word to a copy of the state and leaves
 * the summer unchanged. SumOfFileAt feeds a file through a summer block by block, and SumText and
 * SumFromText turn a sum into 16 hex digits and back.
 */
#include "platform/text_sum.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kez {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;

// `by` must lie in 1..63, because a shift by 64 is undefined; the only caller passes 31.
constexpr std::uint64_t RotateLeft(std::uint64_t value, unsigned by) { return (value << by) | (value >> (64 - by)); }

// Each bit of the result hangs on each bit of `value`.
constexpr std::uint64_t Spread(std::uint64_t value) {
    value ^= value >> 33;
    value *= kPrime2;
    value ^= value >> 29;
    value *= kPrime3;
    return value ^ (value >> 32);
}

}  // namespace

void TextSummer::Word(std::uint64_t word) {
    state_ += word * kPrime2;
    state_ = RotateLeft(state_, 31) * kPrime1;
}

void TextSummer::Add(std::string_view piece) {
    const char* at = piece.data();
    std::size_t left = piece.size();
    length_ += left;
    // The bytes a word began with last time first, then whole words, in the
    // order of the text (little-endian, whatever the machine).
    while (left > 0 && pendingBytes_ > 0) {
        // The k-th waiting byte fills bits 8k to 8k+7: after a piece "abc", the first byte of the
        // next piece lands in bits 24 to 31.
        pending_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(*at)) << (8 * pendingBytes_);
        ++at;
        --left;
        if (++pendingBytes_ == 8) {
            Word(pending_);
            pending_ = 0;
            pendingBytes_ = 0;
        }
    }
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t word = 0;
        for (unsigned k = 0; k < 8; ++k) {
            word |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[k])) << (8 * k);
        }
        Word(word);
    }
    for (; left > 0; ++at, --left) {
        pending_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(*at)) << (8 * pendingBytes_);
        ++pendingBytes_;
    }
}

TextSum TextSummer::Done() const {
    std::uint64_t state = state_ ^ (length_ * kPrime3);
    if (pendingBytes_ > 0) {
        // XOR-ing in the byte count keeps a partial word apart from the same bytes followed by
        // zero bytes ("ab" as 2 bytes, "ab\0" as 3).
        state += (pending_ ^ pendingBytes_) * kPrime2;
        state = RotateLeft(state, 31) * kPrime1;
    }
    return TextSum{length_, Spread(state)};
}

TextSum SumOf(std::string_view text) {
    TextSummer summer;
    summer.Add(text);
    return summer.Done();
}

std::optional<TextSum> SumOfFileAt(const std::string& path) {
    // O_NOFOLLOW makes the open fail when the name is a symbolic link, and O_NONBLOCK keeps the
    // open of a FIFO from waiting for a writer; the fstat below then refuses anything but a
    // regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<TextSum> sum;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        TextSummer summer;
        char block[1 << 16];
        for (;;) {
            const ssize_t got = ::read(fd, block, sizeof block);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            // The sum is set only at end of file, so a read error returns none rather than the sum
            // of a prefix.
            if (got == 0) {
                sum = summer.Done();
                break;
            }
            summer.Add(std::string_view(block, static_cast<std::size_t>(got)));
        }
    }
    ::close(fd);
    return sum;
}

std::string SumText(std::uint64_t sum) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    // The lowest four bits go into the last character, so 0x1f becomes "000000000000001f".
    for (int k = 15; k >= 0; --k, sum >>= 4) text[static_cast<std::size_t>(k)] = kDigits[sum & 0xF];
    return text;
}

std::optional<std::uint64_t> SumFromText(std::string_view text) {
    if (text.size() != 16) return std::nullopt;
    std::uint64_t sum = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        // Only lower-case digits are taken, as SumText writes them; "1F" fails.
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return std::nullopt;
        sum = (sum << 4) | static_cast<std::uint64_t>(digit);
    }
    return sum;
}

}  // namespace kez
