// The rate-file editors without their windows: the set spin edit's range and
// the file each set opens, changes dropped by a change of set, rows saved in
// the order shown (the hour adjustments' dragged rows), a file that exists
// but cannot be read named in a box, the cells that a run reads otherwise than
// written (an empty cell, a number it cannot read) shown in their columns,
// named, and written back as they stand, and no saved row with a value out of
// its column.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_folder.h"
#include "ui/rates/rate_editor.h"

namespace kez {
namespace {

struct EditorTest : fixture::ScratchProject {
    EditorTest() { ctx.run.ProjectFolder = project(); }
};

TEST(RateEditor, EachEditorStartsOnItsFirstSetAndOpensItsFile) {
    struct Case {
        RateKind kind;
        const char* form;
        const char* caption;
        int firstSet;
        const char* firstFile;  // the file of the first set
        std::size_t columns;
    };
    const Case cases[] = {
        {RateKind::Production, "PRatesDB", "PRatesN.txt", 1, "PRates1.txt", 11},
        {RateKind::HourRates, "HRatesDB", "HRatesN.txt", 1, "HRates1.txt", 16},
        {RateKind::HourAdjust, "HAdjustDB", "HAdjustN.txt", 0, "HAdjust.txt", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        EditorTest t;
        t.ctx.params.PurpName[1] = "Work";
        t.Write(t.project(), c.firstFile, "7\r\n");
        RateEditor editor(c.kind);
        ASSERT_EQ(RateEditorOf(c.form), c.kind);
        EXPECT_EQ(editor.Form(), c.form);
        EXPECT_EQ(editor.Caption(), c.caption);
        EXPECT_EQ(editor.MinSet(), c.firstSet);
        editor.Show(t.ctx);
        EXPECT_EQ(editor.Set(), c.firstSet);
        ASSERT_EQ(editor.Header().size(), c.columns);
        EXPECT_NE(editor.Header()[c.kind == RateKind::Production ? 3 : 0].find("Work"), std::string::npos);
        ASSERT_EQ(editor.Rows().size(), 1u);
        EXPECT_EQ(editor.Rows()[0][0].substr(0, 2), "7.");
        // Outside the range nothing changes.
        editor.ChangeSet(t.ctx, c.firstSet - 1);
        editor.ChangeSet(t.ctx, 11);
        EXPECT_EQ(editor.Set(), c.firstSet);
        EXPECT_EQ(editor.Rows()[0][0].substr(0, 2), "7.");
    }
    EXPECT_FALSE(RateEditorOf("OccupancyBox").has_value());
}

TEST(RateEditor, ChangingTheSetDropsUnsavedCellsAndTheSetStaysForTheNextShowing) {
    EditorTest t;
    t.Write(t.project(), "HAdjust3.txt", "1 2 3 4 5 6 7 8\r\n");
    RateEditor editor(RateKind::HourAdjust);
    editor.Show(t.ctx);
    editor.ChangeSet(t.ctx, 3);
    EXPECT_EQ(editor.Rows()[0][1], "2.0000");
    editor.EditCell(0, 1, "9");
    editor.ChangeSet(t.ctx, 4);
    editor.ChangeSet(t.ctx, 3);
    EXPECT_EQ(editor.Rows()[0][1], "2.0000");
    editor.EditCell(0, 1, "9");
    editor.Show(t.ctx);  // every showing reloads, on the set last chosen
    EXPECT_EQ(editor.Set(), 3);
    EXPECT_EQ(editor.Rows()[0][1], "2.0000");
    EXPECT_TRUE(t.host.messageBoxes.empty());
}

TEST(RateEditor, DraggedHourAdjustmentRowsAreSavedInTheOrderShown) {
    EditorTest t;
    t.Write(t.project(), "HAdjust2.txt", t.Lines({"1", "2", "3", "4"}));
    RateEditor editor(RateKind::HourAdjust);
    editor.Show(t.ctx);
    editor.ChangeSet(t.ctx, 2);
    ASSERT_EQ(editor.Rows().size(), 4u);
    editor.MoveRow(0, 2);  // 2 3 1 4
    editor.MoveRow(3, 0);  // 4 2 3 1
    editor.EditCell(1, 7, "0.5");
    ASSERT_TRUE(editor.Save(t.ctx));
    auto line = [&](const char* first, const char* last) {
        std::string text = std::string(10 - std::string(first).size(), ' ') + first;
        for (int c = 1; c < 7; ++c) text += std::string(4, ' ') + "0.0000";
        return text + std::string(10 - std::string(last).size(), ' ') + last + "\r\n";
    };
    EXPECT_EQ(t.Read(t.project(), "HAdjust2.txt"),
              line("4.0000", "0.0000") + line("2.0000", "0.5") + line("3.0000", "0.0000") + line("1.0000", "0.0000"));
}

TEST(RateEditor, OnlyHourAdjustmentRowsMove) {
    EditorTest t;
    t.Write(t.project(), "PRates1.txt", t.Lines({"1", "2"}));
    RateEditor editor(RateKind::Production);
    editor.Show(t.ctx);
    EXPECT_FALSE(editor.RowsMovable());
    editor.MoveRow(0, 1);
    EXPECT_EQ(editor.Rows()[0][0], "1.00");
    EXPECT_TRUE(RateEditor(RateKind::HourAdjust).RowsMovable());
}

TEST(RateEditor, AFileThatCannotBeReadIsNamedInABox) {
    EditorTest t;
    std::filesystem::create_directory(t.project() + "HRates5.txt");
    RateEditor editor(RateKind::HourRates);
    editor.Show(t.ctx);
    editor.ChangeSet(t.ctx, 5);
    ASSERT_EQ(t.host.messageBoxes.size(), 1u);
    EXPECT_NE(t.host.messageBoxes[0].text.find("HRates5.txt"), std::string::npos);
    EXPECT_EQ(t.host.messageBoxes[0].caption, "HRatesN.txt");
    // The grid shows one empty row.
    ASSERT_EQ(editor.Rows().size(), 1u);
    EXPECT_EQ(editor.Rows()[0], std::vector<std::string>(16));
}

// A pipe at a rate file's name (its open would wait for a writer and hold the
// window) or a link to a device ("/dev/null" read as an empty table) is named
// in the box for what it is, at once, and the grid shows one empty row. Each
// showing runs in a child process with a deadline, so that one that waits fails.
TEST(RateEditor, AnythingButAFileAtTheNameIsNamedInTheBoxWithoutWaiting) {
    const struct Row {
        const char* what;
        bool pipe;  // else a link to the null device
    } rows[] = {{"a pipe", true}, {"a character device", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EditorTest t;
        const std::string at = t.project() + "HRates5.txt";
        if (r.pipe) {
            ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
        } else {
            std::filesystem::create_symlink("/dev/null", at);
        }
        const fixture::Child child = fixture::InChildWithin(10, [&] {
            RateEditor editor(RateKind::HourRates);
            editor.Show(t.ctx);
            editor.ChangeSet(t.ctx, 5);
            const bool named = t.host.messageBoxes.size() == 1 &&
                               t.host.messageBoxes[0].text.find(at + ": is " + r.what + ", not a file") != std::string::npos;
            const bool empty = editor.Rows().size() == 1 && editor.Rows()[0] == std::vector<std::string>(16);
            return named && empty ? 0 : 1;
        });
        EXPECT_EQ(child, fixture::Child::Passed) << "the showing waited, or named no " << r.what;
    }
}


// A rate file whose cells a run reads otherwise than written.
struct OtherwiseCase {
    const char* what;
    RateKind kind;
    int set;
    const char* file;
    std::string text;
    std::size_t row;                 // the row of the cells below
    std::vector<std::string> shown;  // its first cells as the grid shows them
    std::string box;
};

// Opens the file's set, saves it unchanged, then changes the row's last value
// and saves again.
void ShowSaveAndChange(const OtherwiseCase& c) {
    EditorTest t;
    t.Write(t.project(), c.file, c.text);
    RateEditor editor(c.kind);
    editor.Show(t.ctx);
    editor.ChangeSet(t.ctx, c.set);
    ASSERT_GT(editor.Rows().size(), c.row);
    const std::vector<std::string>& row = editor.Rows()[c.row];
    EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + static_cast<long>(c.shown.size())), c.shown);
    ASSERT_EQ(t.host.messageBoxes.size(), 1u);
    EXPECT_EQ(t.host.messageBoxes[0].text, c.box);
    EXPECT_EQ(t.host.messageBoxes[0].caption, editor.Caption());

    // Nothing changed: the file stands as written.
    ASSERT_TRUE(editor.Save(t.ctx));
    EXPECT_EQ(t.Read(t.project(), c.file), c.text);

    // A value changed: read again, the grid shows that value and every other cell as before.
    RateRows expected = editor.Rows();
    const int last = RateColumns(c.kind) - 1;
    editor.EditCell(static_cast<int>(c.row), last, "8");
    ASSERT_TRUE(editor.Save(t.ctx));
    RateEditor again(c.kind);
    again.Show(t.ctx);
    again.ChangeSet(t.ctx, c.set);
    expected[c.row][static_cast<std::size_t>(last)] = again.Rows()[c.row][static_cast<std::size_t>(last)];
    EXPECT_EQ(again.Rows(), expected);
    EXPECT_EQ(std::stod(expected[c.row][static_cast<std::size_t>(last)]), 8.0);
}

// A file whose cells a run reads otherwise than written: each value stands in
// its own column, an empty cell as the 0 a run reads and a cell that holds no
// number as written, and one box names them in the words of a run. Save leaves
// the file as it stands; once the planner has changed a value, the file holds
// that value and every other cell as the grid showed it.
TEST(RateEditor, CellsARunReadsOtherwiseThanWrittenKeepTheirColumnsAndAreNamed) {
    const OtherwiseCase cases[] = {
        {"an empty cell between two TABs", RateKind::HourAdjust, 3, "HAdjust3.txt", "1 2\r\n5\t\t7\t\t9\r\n", 1,
         {"5.0000", "0.0000", "7.0000", "0.0000", "9.0000", "0.0000"},
         "HAdjust3.txt line 2 field 2: a field without a number was read as 0: 5<TAB><TAB>7<TAB><TAB>9 (and 1 more)"},
        {"a number out of range", RateKind::HourRates, 2, "HRates2.txt", "0.1\t1e999\t0.3\r\n", 0,
         {"0.1000", "1e999", "0.3000", "0.0000"},
         "HRates2.txt line 1 field 2: \"1e999\" is out of range: the grid shows it as written, and a run stops there"},
        {"no number", RateKind::Production, 3, "PRates3.txt", "1 3O 2 50 50\r\n2 1 3 4O 6O\r\n", 0,
         {"1.00", "3O", "2.0000", "50.00", "50.00", "0.00"},
         "PRates3.txt line 1 field 2: \"3O\" is not a number (and 2 more): the grid shows it as written, and a run "
         "stops there"},
    };
    for (const OtherwiseCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShowSaveAndChange(c);
    }
}

// A cell the planner empties keeps its place in the saved row, holding the 0 a
// run reads for an empty cell; a cell with a blank inside would be two cells to
// a run, and is named while nothing is written.
TEST(RateEditor, ASavedRowKeepsEveryValueInItsColumn) {
    EditorTest t;
    t.ctx.params.PurpName[3] = "School";
    const std::string text = "1 2 3 4 5 6 7 8\r\n";
    t.Write(t.project(), "HAdjust.txt", text);
    RateEditor editor(RateKind::HourAdjust);
    editor.Show(t.ctx);
    editor.EditCell(0, 1, "");
    editor.EditCell(0, 7, "");  // at the row's end: blanks read as 0 as well
    ASSERT_TRUE(editor.Save(t.ctx));
    const std::vector<std::string> shown = {"1.0000", "0.0000", "3.0000", "4.0000", "5.0000", "6.0000", "7.0000", ""};
    EXPECT_EQ(editor.Rows()[0], shown);  // the grid shows what was written
    RateEditor again(RateKind::HourAdjust);
    again.Show(t.ctx);
    ASSERT_EQ(again.Rows().size(), 1u);
    EXPECT_EQ(again.Rows()[0][1], "0.0000");
    EXPECT_EQ(again.Rows()[0][2], "3.0000");
    EXPECT_EQ(again.Rows()[0][7], "0.0000");
    EXPECT_TRUE(t.host.messageBoxes.empty());

    const std::string saved = t.Read(t.project(), "HAdjust.txt");
    again.EditCell(0, 2, "3 4");
    EXPECT_FALSE(again.Save(t.ctx));
    ASSERT_EQ(t.host.messageBoxes.size(), 1u);
    EXPECT_EQ(t.host.messageBoxes[0].text,
              "Not saved: row 1, column \"School\": \"3 4\" has a blank or TAB inside, where a run reads a new cell.");
    EXPECT_EQ(t.Read(t.project(), "HAdjust.txt"), saved);
}

}  // namespace
}  // namespace kez
