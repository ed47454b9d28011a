// Reading text the way the model's readers do: free-form numbers across blanks,
// TABs and line ends (LF-only and CR LF), lines, characters and line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_reader.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

TEST(TextReader, FreeFormNumbersCrossLineEnds) {
    for (const char* text : {"1 2\n\n  3\t\n4.5e1\t-6\n+7", "1 2\r\n\r\n  3\t\r\n4.5e1\t-6\r\n+7\r\n",
                             "1 2\r\r  3\t\r4.5e1\t-6\r+7"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        TextReader f = TextReader::FromString(text);
        int a = 0, b = 0, c = 0;
        double d = 0, e = 0, g = 0;
        ASSERT_EQ(f.ReadInteger(a), TextReader::Status::Ok);
        ASSERT_EQ(f.ReadInteger(b), TextReader::Status::Ok);
        ASSERT_EQ(f.ReadInteger(c), TextReader::Status::Ok);
        ASSERT_EQ(f.ReadReal(d), TextReader::Status::Ok);
        ASSERT_EQ(f.ReadReal(e), TextReader::Status::Ok);
        ASSERT_EQ(f.ReadReal(g), TextReader::Status::Ok);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 2);
        EXPECT_EQ(c, 3);
        EXPECT_EQ(d, 45);
        EXPECT_EQ(e, -6);
        EXPECT_EQ(g, 7);
        EXPECT_EQ(f.ReadInteger(a), TextReader::Status::End);
    }
}

TEST(TextReader, BadNumbersAreRefused) {
    struct Case {
        const char* text;
        bool asInteger;
        TextReader::Status status;
        double value;
    };
    const Case cases[] = {
        {"12abc", true, TextReader::Status::Bad, 0},      {"1.5", true, TextReader::Status::Bad, 0},
        {"3000000000", true, TextReader::Status::Bad, 0}, {"-", true, TextReader::Status::Bad, 0},
        {"--5", true, TextReader::Status::Bad, 0},        {"+-5", true, TextReader::Status::Bad, 0},
        {"-+5", true, TextReader::Status::Bad, 0},        {"-5", true, TextReader::Status::Ok, -5},
        {"1e999", false, TextReader::Status::Bad, 0},     {"1e-999", false, TextReader::Status::Ok, 0},
        {"12.", false, TextReader::Status::Ok, 12},       {".5", false, TextReader::Status::Ok, 0.5},
        {"1,5", false, TextReader::Status::Bad, 0},       {"   \r\n  ", false, TextReader::Status::End, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextReader f = TextReader::FromString(c.text);
        if (c.asInteger) {
            int v = -1;
            EXPECT_EQ(f.ReadInteger(v), c.status);
            EXPECT_EQ(v, c.value);
        } else {
            double v = -1;
            EXPECT_EQ(f.ReadReal(v), c.status);
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(TextReader, LinesWithEitherLineEnd) {
    TextReader f = TextReader::FromString("first\r\nsecond\n\nlast");
    std::vector<std::string> lines;
    std::string line;
    while (f.ReadLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", "last"}));
    EXPECT_EQ(f.LineNumber(), 4);
    EXPECT_TRUE(f.Eof());
}

// The byte-order mark some editors write first is no part of the first line,
// whether the text comes from a file or from memory; one later in the text is kept.
TEST(TextReader, ALeadingByteOrderMarkIsPassedOver) {
    fixture::ScratchFolder folder;
    const std::string text = "\xEF\xBB\xBF" "12 x\r\n\xEF\xBB\xBF\r\n";
    TextReader readers[2];
    ASSERT_TRUE(readers[0].Open(folder.Write("Table.txt", text)));
    readers[1] = TextReader::FromString(text);
    for (TextReader& f : readers) {
        int v = 0;
        EXPECT_EQ(f.ReadInteger(v), TextReader::Status::Ok);
        EXPECT_EQ(v, 12);
        std::string line;
        ASSERT_TRUE(f.ReadLine(line));
        EXPECT_EQ(line, " x");
        ASSERT_TRUE(f.ReadLine(line));
        EXPECT_EQ(line, "\xEF\xBB\xBF");
    }
    std::string bare = "\xEF\xBB\xBF";
    DropByteOrderMark(bare);
    EXPECT_EQ(bare, "");
}

TEST(TextReader, CharactersStopAtTheLineEnd) {
    TextReader f = TextReader::FromString("ab\r\nc");
    char ch = 0;
    EXPECT_TRUE(f.ReadChar(ch));
    EXPECT_EQ(ch, 'a');
    EXPECT_EQ(f.PeekChar(), 'b');
    EXPECT_TRUE(f.ReadChar(ch));
    EXPECT_TRUE(f.Eoln());
    EXPECT_FALSE(f.ReadChar(ch));
    EXPECT_EQ(f.PeekChar(), -1);
    f.ReadLn();
    EXPECT_TRUE(f.ReadChar(ch));
    EXPECT_EQ(ch, 'c');
    EXPECT_TRUE(f.Eoln());
    EXPECT_TRUE(f.Eof());
}

TEST(TextReader, OpensAFileWholeAndRefusesOneItCannotRead) {
    fixture::ScratchFolder folder;
    const std::string file = folder.Write("Table.txt", "5 6\r\n");
    TextReader f;
    ASSERT_TRUE(f.Open(file));
    int v = 0;
    EXPECT_EQ(f.ReadInteger(v), TextReader::Status::Ok);
    EXPECT_EQ(v, 5);
    TextReader missing;
    EXPECT_FALSE(missing.Open(folder.Path("Missing.txt")));
    EXPECT_FALSE(missing.IsOpen());
    // A folder of the file's name opens but cannot be read: refused, not read as an empty file.
    folder.SubFolder("Town.dta");
    TextReader folderNamed;
    EXPECT_FALSE(folderNamed.Open(folder.Path("Town.dta")));
    EXPECT_FALSE(folderNamed.IsOpen());
}

}  // namespace
}  // namespace kez
