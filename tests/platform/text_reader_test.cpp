// Reading text the way the model's readers do: free-form numbers across blanks,
// TABs and line ends (LF-only and CR LF), lines, characters and line ends.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "platform/text_reader.h"
#include "support/child_process.h"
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

// What a number's text reads as, to the last bit, when the general conversion
// reads it (the reader takes a shorter way to most numbers of the files).
bool SameAsGeneralConversion(const std::string& text) {
    std::string_view number = text;
    if (number[0] == '+') number.remove_prefix(1);
    double expected = 0;
    std::from_chars(number.data(), number.data() + number.size(), expected);
    double read = -1;
    if (!ParseReal(text, read)) return false;
    return std::memcmp(&read, &expected, sizeof read) == 0;
}

TEST(ParseReal, EveryNumberReadsAsTheCorrectlyRoundedDouble) {
    const char* const hard[] = {
        "0", "-0", "-0.0", "+0.0", "0.0", "1", "-1", "+1.5", "12.", ".5", "0.1", "0.3", "-0.7",
        "1.80000000000000E+0003", "2.33335273524316E+0000", "-1.2345600E-0003", "5.1993000E+0001",
        "9007199254740992",      // 2^53: the largest mantissa taken the short way
        "9007199254740993",      // 2^53 + 1: a tie, rounded to even by the general conversion
        "9007199254740995", "18014398509481985", "1234567890123456789", "12345678901234567890",
        "1e22", "1e23", "1e-22", "1e-23", "9999999999999999e22", "123456789e-22", "123456789e-30",
        "0.000000000000000000000000001", "1.0000000000000000000001", "0.12345678901234567890",
        "00000000000000000000000001.5", "1.5000000000000000000000000", "179769313486231570000e288",
        "1.7976931348623157E+308", "2.2250738585072014E-308", "4.9406564584124654E-324", "5e-324",
        "2.4703282292062328E-324", "1e-400", "0e999999", "-1e-400", "3.0000000000000004", "0.30000000000000004",
        "7.2057594037927933e16", "4503599627370496.5", "4503599627370497.5", "1E+0000", "1e+22", "1E-0022",
    };
    for (const char* text : hard) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(SameAsGeneralConversion(text));
    }
    // Random doubles as the files write them (every precision of the scientific
    // form, fixed notation, the shortest form) and random digit strings with random
    // exponents around the range taken the short way.
    std::mt19937_64 random(20261214);
    char text[512];
    for (int k = 0; k < 20000; ++k) {
        std::uint64_t bits = random();
        double x = 0;
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x)) continue;
        if (k % 2 == 0) x = std::ldexp(std::fmod(x, 1.0) + 0.5, static_cast<int>(random() % 200) - 100);
        const int precision = static_cast<int>(random() % 18);
        std::snprintf(text, sizeof text, "%.*E", precision, x);
        ASSERT_TRUE(SameAsGeneralConversion(text)) << text;
        std::snprintf(text, sizeof text, "%.17g", x);
        ASSERT_TRUE(SameAsGeneralConversion(text)) << text;
        if (std::fabs(x) < 1e20 && std::fabs(x) > 1e-20) {
            std::snprintf(text, sizeof text, "%.*f", precision, x);
            ASSERT_TRUE(SameAsGeneralConversion(text)) << text;
        }
        const int length = 1 + static_cast<int>(random() % 22);
        std::string digits;
        for (int d = 0; d < length; ++d) digits += static_cast<char>('0' + random() % 10);
        const int point = static_cast<int>(random() % static_cast<std::uint64_t>(length + 1));
        digits.insert(static_cast<std::size_t>(point), ".");
        digits += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
        ASSERT_TRUE(SameAsGeneralConversion(digits)) << digits;
    }
}

// A number is whole as it is written, digit by digit, once its exponent has
// moved its point: not by the Double it reads as, which cannot tell a fraction
// far below the units from none.
TEST(ParseWholeNumber, AWholeNumberInAnyFormIsWholeAndAFractionIsNot) {
    const struct {
        const char* text;
        bool whole;
        double value;
    } cases[] = {
        {"10", true, 10},
        {"10.0", true, 10},
        {"+10.", true, 10},
        {"1e1", true, 10},
        {"1.00000000000000E+0001", true, 10},
        {"0.1e2", true, 10},
        {"100e-1", true, 10},
        {"-2.50e1", true, -25},
        {"-0.0", true, 0},
        {"0e-99999", true, 0},
        {"2147483648.000", true, 2147483648.0},
        {"2.5", false, 0},
        {"1.05e1", false, 0},
        {"10.00000000000000001", false, 0},
        {"1e-99999", false, 0},
        {".5", false, 0},
        {"1e400", false, 0},  // beyond a Double: no number
        {"ten", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        double value = -1;
        EXPECT_EQ(ParseWholeNumber(c.text, value), c.whole) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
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

// An input is read from a regular file only: a pipe (which no one writes: its
// open would wait for a writer, and a Ctrl-C could not end that wait), a device
// (a terminal would hold the read, "/dev/zero" never end it, "/dev/null" pass
// for an empty file), a socket or a folder at the name, or behind a link there,
// is refused at once and said for what it is. Each open runs in a child process
// with a deadline, so that one that waits fails rather than holds the test.
TEST(TextReader, RefusesAnythingButARegularFileWithoutWaiting) {
    namespace fs = std::filesystem;
    struct Row {
        const char* what;
        std::function<bool(const std::string& at, const std::string& scratch)> make;  // false: cannot be made here
        const char* notAFile;  // "" for a file that reads
    };
    const auto pipe = [](const std::string& at, const std::string&) { return ::mkfifo(at.c_str(), 0644) == 0; };
    const Row rows[] = {
        {"a file",
         [](const std::string& at, const std::string&) {
             fixture::WriteFile(at, "5 6\r\n");
             return true;
         },
         ""},
        {"a link to a file",
         [](const std::string& at, const std::string& scratch) {
             fixture::WriteFile(scratch + "behind", "5 6\r\n");
             fs::create_symlink(scratch + "behind", at);
             return true;
         },
         ""},
        {"a pipe", pipe, "a pipe"},
        {"a link to a pipe",
         [&pipe](const std::string& at, const std::string& scratch) {
             fs::create_symlink(scratch + "behind", at);
             return pipe(scratch + "behind", scratch);
         },
         "a pipe"},
        {"a link to the null device",
         [](const std::string& at, const std::string&) {
             fs::create_symlink("/dev/null", at);
             return fs::is_character_file("/dev/null");
         },
         "a character device"},
        {"a socket",
         [](const std::string& at, const std::string&) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             if (at.size() >= sizeof address.sun_path) return false;
             at.copy(address.sun_path, at.size());
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             if (fd >= 0) ::close(fd);
             return bound;
         },
         "a socket"},
        {"a folder", [](const std::string& at, const std::string&) { return fs::create_directory(at); }, "a folder"},
    };
    std::vector<std::string> skipped;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fixture::ScratchFolder folder;
        const std::string at = folder.Path("Town.dta");
        if (!row.make(at, folder.Folder())) {
            skipped.push_back(row.what);
            continue;
        }
        const bool file = std::string(row.notAFile).empty();
        const fixture::Child child = fixture::InChildWithin(10, [&] {
            TextReader f;
            const bool opened = f.Open(at);
            int v = 0;
            if (file) return opened && f.ReadInteger(v) == TextReader::Status::Ok && v == 5 && f.NotAFile().empty() ? 0 : 1;
            return !opened && !f.IsOpen() && f.NotAFile() == row.notAFile ? 0 : 1;
        });
        EXPECT_EQ(child, fixture::Child::Passed) << "the open waited, or read or refused it otherwise";
        // Nothing was made of it: a pipe stays a pipe.
        EXPECT_EQ(fs::is_fifo(at), std::string(row.notAFile) == "a pipe");
    }
    for (const std::string& row : skipped) std::cout << "[  SKIPPED ROW ] " << row << ": cannot be made here\n";
}

}  // namespace
}  // namespace kez
