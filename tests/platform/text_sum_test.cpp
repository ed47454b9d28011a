// The length and sum of a text, by which the record of set-aside links tells
// the texts a file written in place may hold apart: the same for a text
// however it comes in pieces (a file read in blocks, a line written whole),
// another for a text one byte apart or one NUL longer, and a file's that of
// what it holds.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_sum.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

TEST(TextSum, ATextsSumIsTheSameHoweverItComesInPieces) {
    std::string text;
    for (int k = 0; k < 41; ++k) text += static_cast<char>('a' + k % 26);
    const TextSum whole = SumOf(text);
    EXPECT_EQ(whole.length, text.size());
    for (std::size_t first = 0; first <= text.size(); ++first) {
        for (std::size_t second = first; second <= text.size(); second += 3) {
            TextSummer summer;
            summer.Add(std::string_view(text).substr(0, first));
            summer.Add(std::string_view(text).substr(first, second - first));
            summer.Add(std::string_view(text).substr(second));
            ASSERT_EQ(summer.Done(), whole) << "pieces at " << first << " and " << second;
        }
    }
}

TEST(TextSum, TextsOneByteApartHaveOtherSums) {
    const std::string text = "the planner's measures\r\n";
    const TextSum sum = SumOf(text);
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::string changed = text;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        EXPECT_NE(SumOf(changed).sum, sum.sum) << "byte " << at;
    }
    // The room reserved for a longer text reads as NULs after the planner's.
    EXPECT_NE(SumOf(text + std::string(1, '\0')), sum);
    EXPECT_NE(SumOf(std::string(8, '\0')).sum, SumOf(std::string(16, '\0')).sum);
}

TEST(TextSum, AFilesSumIsThatOfWhatItHoldsAndItsTextReadsBack) {
    fixture::ScratchFolder scratch;
    std::string text;
    for (int line = 0; text.size() < 200000; ++line) text += "line " + std::to_string(line) + "\r\n";
    fixture::WriteFile(scratch.Path("Measures.txt"), text);
    EXPECT_EQ(SumOfFileAt(scratch.Path("Measures.txt")), SumOf(text));
    EXPECT_EQ(SumOfFileAt(scratch.Path("missing.txt")), std::nullopt);
    EXPECT_EQ(SumOfFileAt(scratch.Folder()), std::nullopt);
    const std::uint64_t sum = SumOf(text).sum;
    EXPECT_EQ(SumFromText(SumText(sum)), sum);
    EXPECT_EQ(SumFromText("0123456789ABCDEF"), std::nullopt);
    EXPECT_EQ(SumFromText("0123456789abcde"), std::nullopt);
}

}  // namespace
}  // namespace kez
