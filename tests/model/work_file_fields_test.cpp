// Work-file lines read field by field: a real right after an integer, the number forms
// the writers use, what is not a number, and the failures that name the file.
#include "model/tables/work_file_fields.h"

#include <gtest/gtest.h>

#include "model/context.h"
#include "model/tables/held_work_texts.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

TEST(WorkFileFields, FieldsEndWhereTheirNumberEnds) {
    struct Case {
        const char* line;
        const char* fields;  // 'i' an integer, 'r' a real, 'c' a character
        std::vector<double> values;
        bool ok;
    };
    const Case cases[] = {
        {"3-6.0E+0002", "ir", {3, -600}, true},
        {"2 0  4.44000000000000E+0002", "iir", {2, 0, 444}, true},
        {"8 3 5 1800.0 0.0", "iiirr", {8, 3, 5, 1800, 0}, true},
        {"7 -1.5000000E+0000 25", "iri", {7, -1.5, 25}, true},
        {"+4 1e-400", "ir", {4, 0}, true},  // below the smallest Double reads 0
        {"1.5", "i", {}, false},            // a real where an integer belongs
        {"12x 3", "ii", {12}, false},
        {"5", "ii", {5}, false},            // the line ends first
        {"1 1E+400", "ir", {1}, false},     // an overflow is not a number
        {"1 .E5", "ir", {1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FieldLine line(c.line);
        std::vector<double> got;
        bool ok = true;
        for (const char* f = c.fields; *f != '\0' && ok; ++f) {
            if (*f == 'i') {
                int v = 0;
                ok = line.Int(v);
                if (ok) got.push_back(v);
            } else {
                double v = 0;
                ok = line.Real(v);
                if (ok) got.push_back(v);
            }
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(got, c.values);
    }
}

TEST(WorkFileFields, CharactersAfterTheNumbersAsTheyStand) {
    FieldLine line("9 4 5 1800.0 EU");
    int n = 0;
    double x = 0;
    ASSERT_TRUE(line.Int(n) && line.Int(n) && line.Int(n) && line.Real(x));
    EXPECT_EQ(line.Char(), ' ');  // the separating character
    EXPECT_EQ(line.Char(), 'E');
    EXPECT_EQ(line.Char(), 'U');
    EXPECT_EQ(line.Char(), ' ');  // past the end of the line
    EXPECT_TRUE(line.AtEnd());
}

TEST(WorkFileFields, MissingAndBadFilesStopTheRunNamingTheFile) {
    fixture::ScratchProject p;
    WorkFileLines optional(p.ctx);
    EXPECT_FALSE(optional.Open(p.temp() + "None.tmp", false));
    EXPECT_FALSE(p.ctx.Stopped());

    WorkFileLines required(p.ctx);
    EXPECT_FALSE(required.Open(p.temp() + "None.tmp", true));
    EXPECT_EQ(p.LastError(), "Cannot find \n\r" + p.temp() + "None.tmp");

    p.ctx.run.RunStopped = false;
    p.Write(p.temp(), "Bad.tmp", "1 2\r\n\r\n3 x\r\n");
    WorkFileLines file(p.ctx);
    ASSERT_TRUE(file.Open(p.temp() + "Bad.tmp", true));
    FieldLine line;
    int a = 0;
    int b = 0;
    ASSERT_TRUE(file.Next(line) && line.Int(a) && line.Int(b));
    ASSERT_TRUE(file.Next(line));  // the blank line is passed over
    ASSERT_TRUE(line.Int(a));
    EXPECT_FALSE(line.Int(b));
    EXPECT_FALSE(file.Fail());
    EXPECT_EQ(p.LastError(), "Problem reading work file.\n\r" + p.temp() + "Bad.tmp 3");
    EXPECT_FALSE(file.Next(line));
}


// A reader that keeps a work file's text takes the buffer the file was read into,
// so that the text is never held twice; a text kept in memory stays kept and the
// reader gets its own copy.
TEST(WorkFileFields, TakingTheTextOfAReadFileMovesItsBuffer) {
    fixture::ScratchProject p;
    const std::string text = "1 2\r\n3 4\r\n" + std::string(100000, ' ') + "\r\n";
    p.Write(p.temp(), "Rows.tmp", text);
    WorkFileLines file(p.ctx);
    ASSERT_TRUE(file.Open(p.temp() + "Rows.tmp", true));
    const char* read = file.Text().data();
    const std::string taken = file.TakeText();
    EXPECT_EQ(taken, text);
    EXPECT_EQ(taken.data(), read);
    EXPECT_TRUE(file.Text().empty());

    const std::string path = p.ctx.files.Resolve(p.temp() + "Rows.tmp");
    HoldWorkText(p.ctx, path, "5 6\r\n");
    ASSERT_TRUE(file.Open(p.temp() + "Rows.tmp", true));
    EXPECT_EQ(file.TakeText(), "5 6\r\n");
    ASSERT_NE(HeldText(p.ctx, path), nullptr);
    EXPECT_EQ(*HeldText(p.ctx, path), "5 6\r\n");
}

}  // namespace
}  // namespace kez
