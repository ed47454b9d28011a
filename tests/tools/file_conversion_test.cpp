// The file conversion tool and its automatic list: the entries "Add >>" builds,
// their reading back, what "Do One File Now" and the list convert (with
// recording converters), the stop flag, and OK's storing of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/scratch_folder.h"
#include "tools/conversion_list.h"
#include "tools/file_conversions.h"
#include "ui/file_convert/file_convert_tool.h"

namespace kez {
namespace {

// Interval digits appear only when `dynamic` is set and the item takes an interval: AddDistance
// never gets them, while HighDis gets the class before the interval. Select-type items append
// [Zeros|NoZeros,decimals,minimum] with four decimals. 123456.789012 is expected to show as
// 123456.7900.
TEST(ConversionList, AddBuildsTheEntryOfEachItem) {
    struct Case {
        int item;
        char classChar;
        int interval;
        bool dynamic;
        SelectOptions options;
        const char* entry;
    };
    const SelectOptions none;
    const Case cases[] = {
        {0, 'B', 4, false, none, "HighDisB.txt"},
        {0, '-', 3, true, none, "HighDis-3.txt"},
        {1, 'B', 3, true, none, "TranDis.txt"},
        {2, '-', 3, true, none, "AutoTrip3.txt"},
        {3, '-', 12, true, none, "Table12.txt"},
        {3, '-', 12, false, none, "Table.txt"},
        {4, '-', 1, false, {false, 1, 0.0}, "SelectL.txt[Zeros,1,0.0000]"},
        {5, '-', 12, true, {true, 2, 0.5}, "SelMatrixL12.txt[NoZeros,2,0.5000]"},
        {6, '-', 2, true, {true, 4, 123456.789012}, "GroundL2.txt[NoZeros,4,123456.7900]"},
        {7, '-', 2, false, {false, 3, -0.25}, "AddSelMatrix.txt[Zeros,3,-0.2500]"},
        {8, '-', 5, true, none, "AddTranTrip.txt"},
        {9, '-', 5, true, none, "TrdMdTrp5.txt"},
        {13, '-', 5, true, none, "SeventhMdTrp5.txt"},
        {14, '-', 5, false, none, "EighthMdTrp.txt"},
        {15, '-', 5, true, none, "AddDistance.txt"},
        {15, 'C', 5, true, none, "AddDistanceC.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConversionEntry(c.item, c.classChar, c.interval, c.dynamic, c.options), c.entry) << c.entry;
    }
}

// A round trip for every item, both with and without `dynamic`. The interval reads back as 7 only
// for dynamic entries of items that take one, and as 0 otherwise. The class is checked only for
// Skim and Distance kinds, the options only for Select.
TEST(ConversionList, EveryEntryReadsBackAsItsItem) {
    const SelectOptions options{true, 3, 2.5};
    for (int item = 0; item < kConversionItemCount; ++item) {
        for (bool dynamic : {false, true}) {
            const std::string entry = ConversionEntry(item, 'B', 7, dynamic, options);
            const ParsedEntry parsed = ParseConversionEntry(entry);
            EXPECT_EQ(parsed.item, item) << entry;
            const ConversionItem& it = ConversionItems()[static_cast<std::size_t>(item)];
            EXPECT_EQ(parsed.interval, dynamic && it.takesInterval ? 7 : 0) << entry;
            if (it.kind == ConversionKind::Skim || it.kind == ConversionKind::Distance) {
                EXPECT_EQ(parsed.classChar, 'B') << entry;
            }
            if (it.kind == ConversionKind::Select) {
                EXPECT_TRUE(parsed.options.NoZeros);
                EXPECT_EQ(parsed.options.decimals, 3);
                EXPECT_DOUBLE_EQ(parsed.options.minimum, 2.5);
            }
        }
    }
}

// An unknown prefix gives item -1, and the other fields are then skipped. Options that do not
// parse still leave the item recognized, with optionsReadable false.
TEST(ConversionList, EntriesTypedByHandAreReadAsTheListReadsThem) {
    struct Case {
        const char* entry;
        int item;
        char classChar;
        int interval;
        bool readable;
    };
    const Case cases[] = {
        {"HighDisB12.txt", 0, 'B', 12, true},
        {"AddDistance.txt", 15, '-', 0, true},
        {"Tables.txt", 3, '-', 0, true},            // no digits after the stem
        {"table.txt", -1, '-', 0, true},            // prefixes are case-sensitive
        {"Notes.txt", -1, '-', 0, true},
        {"SelectL.txt", 4, '-', 0, true},           // no options: the defaults
        {"SelectL.txt[NoZeros,x,1]", 4, '-', 0, false},
        {"SelectL.txt[NoZeros,1", 4, '-', 0, false},
    };
    for (const Case& c : cases) {
        const ParsedEntry parsed = ParseConversionEntry(c.entry);
        EXPECT_EQ(parsed.item, c.item) << c.entry;
        if (c.item < 0) continue;
        EXPECT_EQ(parsed.classChar, c.classChar) << c.entry;
        EXPECT_EQ(parsed.interval, c.interval) << c.entry;
        EXPECT_EQ(parsed.optionsReadable, c.readable) << c.entry;
    }
    // An entry without brackets gets all-zero options: Zeros, 0 decimals, minimum 0.
    const ParsedEntry plain = ParseConversionEntry("SelectL.txt");
    EXPECT_FALSE(plain.options.NoZeros);
    EXPECT_EQ(plain.options.decimals, 0);
    EXPECT_EQ(plain.options.minimum, 0.0);
}

// Converters that record their calls and answer as told.
struct Recorder {
    std::vector<std::string> calls;
    // A call fails when it contains any of these substrings. The empty string "" matches every
    // call.
    std::vector<std::string> failing;  // calls answered false
    std::function<void(const std::string&)> onCall;

    // The call is recorded and onCall runs before the answer is chosen, so a failing call is still
    // listed, and onCall can stop the run in the middle of a conversion.
    bool Answer(const std::string& call) {
        calls.push_back(call);
        if (onCall) onCall(call);
        for (const std::string& f : failing)
            if (call.find(f) != std::string::npos) return false;
        return true;
    }

    // The returned converters capture `this` and `p` by reference, so both the Recorder and the
    // project must outlive them. Source paths are written relative to reports/ or temp/, so the
    // expected strings do not depend on where the scratch folder lies; targets are left as given.
    FileConverters Converters(const fixture::ScratchProject& p) {
        FileConverters c;
        auto local = [&p](const std::string& path) {
            if (path.rfind(p.reports(), 0) == 0) return "reports/" + path.substr(p.reports().size());
            if (path.rfind(p.temp(), 0) == 0) return "temp/" + path.substr(p.temp().size());
            return path;
        };
        c.ConvertTable = [this, local](Context&, const std::string& source, const std::string& target, bool perWorker,
                                       int interval) {
            // Written as "table <source> > <target>", plus " skim" for per-worker sources, plus "
            // k" and the interval.
            return Answer("table " + local(source) + " > " + target + (perWorker ? " skim" : "") + " k" +
                          std::to_string(interval));
        };
        c.ConvertSelect = [this, local](Context&, const SelectConversion& s) {
            // std::to_string prints six decimals, and the first four characters are kept: 0.5
            // becomes "0.50", 1 becomes "1.00".
            return Answer("select " + local(s.source) + (s.AddSelMatrix ? " add" : "") +
                          (s.options.NoZeros ? " nozeros" : "") + " d" + std::to_string(s.options.decimals) + " min" +
                          std::to_string(s.options.minimum).substr(0, 4) + " k" + std::to_string(s.interval));
        };
        c.WriteAddDistance = [this](Context&, char classChar) {
            return Answer(std::string("distance ") + classChar);
        };
        return c;
    }
};

// Entries fill slots 1 onward; slot 0 is left untouched.
void SetList(Context& ctx, const std::vector<std::string>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) ctx.params.FileConversionStrings[i + 1] = entries[i];
}

// In an interval run each entry converts with the interval its name carries, and items that take
// no interval convert with k0 without ending the list. HighDis is the only per-worker (skim)
// source. AutoTrip, TranTrip and Ground are read from temp, the rest from reports. Notes.txt adds
// no call.
TEST(AutomaticConversions, EveryPrefixConvertsWithItsEntrysInterval) {
    fixture::ScratchProject p;
    p.ctx.params.DoDynamics = 'Y';
    Recorder r;
    SetList(p.ctx, {"HighDisT2.txt", "TranDis.txt", "AutoTrip3.txt", "Table12.txt", "SelectL4.txt[NoZeros,2,0.5000]",
                    "SelMatrixL5.txt[Zeros,1,0.0000]", "GroundL6.txt[Zeros,3,1.0000]",
                    "AddSelMatrix7.txt[NoZeros,4,0.0000]", "AddTranTrip.txt", "TrdMdTrp1.txt", "FourthMdTrp1.txt",
                    "FifthMdTrp1.txt", "SixthMdTrp1.txt", "SeventhMdTrp1.txt", "EighthMdTrp2.txt", "AddDistanceC.txt",
                    "AddDistance.txt", "Notes.txt"});
    RunAutoConversions(p.ctx, r.Converters(p));
    const std::vector<std::string> expected = {
        "table reports/HighDisT.bin > HighDisT2.txt skim k2",
        "table reports/TranDis.bin > TranDis.txt k0",
        "table temp/AutoTrip.tmp > AutoTrip3.txt k3",
        "table reports/Table.bin > Table12.txt k12",
        "select reports/Select.txt nozeros d2 min0.50 k4",
        "select reports/SelMatrix.txt d1 min0.00 k5",
        "select temp/Ground.tmp d3 min1.00 k6",
        "select reports/SelMatrix.txt add nozeros d4 min0.00 k7",
        "table temp/TranTrip.tmp > AddTranTrip.txt k0",
        "table reports/TrdMdTrp.bin > TrdMdTrp1.txt k1",
        "table reports/FourthMdTrp.bin > FourthMdTrp1.txt k1",
        "table reports/FifthMdTrp.bin > FifthMdTrp1.txt k1",
        "table reports/SixthMdTrp.bin > SixthMdTrp1.txt k1",
        "table reports/SeventhMdTrp.bin > SeventhMdTrp1.txt k1",
        "table reports/EighthMdTrp.bin > EighthMdTrp2.txt k2",
        "distance C",
        "distance -",
    };
    EXPECT_EQ(r.calls, expected);
    EXPECT_FALSE(p.ctx.Stopped());
}

// In a single-period run the list converts the period files, whatever interval an entry names.
TEST(AutomaticConversions, APeriodRunConvertsThePeriodFiles) {
    fixture::ScratchProject p;
    p.ctx.params.DoDynamics = 'N';
    Recorder r;
    SetList(p.ctx, {"HighDisB.txt", "Table12.txt", "SelectL3.txt[NoZeros,1,0.0000]"});
    RunAutoConversions(p.ctx, r.Converters(p));
    const std::vector<std::string> expected = {
        "table reports/HighDisB.bin > HighDis.txt skim k0",
        "table reports/Table.bin > Table.txt k0",
        "select reports/Select.txt nozeros d1 min0.00 k0",
    };
    EXPECT_EQ(r.calls, expected);
}

// Table.bin and the distance converter are made to fail. The entry with unreadable options fails
// without any converter call, which leaves three calls: Table, distance and TranDis.
TEST(AutomaticConversions, AFailedEntryIsNamedInTheHistoryAndTheListGoesOn) {
    fixture::ScratchProject p;
    p.ctx.params.DoDynamics = 'N';
    Recorder r;
    r.failing = {"Table.bin", "distance"};
    SetList(p.ctx, {"Table.txt", "AddDistance.txt", "SelectL.txt[NoZeros,x,0]", "TranDis.txt"});
    RunAutoConversions(p.ctx, r.Converters(p));
    EXPECT_EQ(r.calls.size(), 3u);  // the unreadable options convert nothing
    EXPECT_EQ(r.calls.back(), "table reports/TranDis.bin > TranDis.txt k0");
    EXPECT_FALSE(p.ctx.Stopped());  // the run that ended well stays so
    const std::vector<std::string>& h = p.host.historyLines;
    for (const char* entry : {"Table.txt", "AddDistance.txt", "SelectL.txt[NoZeros,x,0]"}) {
        EXPECT_NE(std::find(h.begin(), h.end(), std::string("Automatic conversion failed: ") + entry), h.end())
            << entry;
    }
    // Exactly one "failed" line per failed entry, with no extra summary line.
    EXPECT_EQ(std::count_if(h.begin(), h.end(), [](const std::string& l) { return l.find("failed") != l.npos; }), 3);
    // Kept for the Run command's status, apart from the stop flag, with the project folder.
    const std::string folder = p.ctx.run.ProjectFolder;
    const std::vector<std::string> failed = {"Table.txt (" + folder + ")", "AddDistance.txt (" + folder + ")",
                                             "SelectL.txt[NoZeros,x,0] (" + folder + ")"};
    EXPECT_EQ(p.ctx.run.FailedConversions, failed);
}

// An entry that names no conversion makes nothing: it fails as a conversion does,
// named in the History and kept for the Run command's status, and the list goes
// on. In an interval run one after a period entry is not reached: the list ends
// there, and nothing failed.
TEST(AutomaticConversions, AnEntryThatNamesNoConversionFails) {
    struct Case {
        const char* name;
        char dynamics;
        std::vector<std::string> list;
        std::vector<std::string> calls;
        std::vector<std::string> failed;  // the entries named as failed
    };
    // In the interval run NoSuchTable.txt fails, then the period entry Table.txt ends the list, so
    // Notes.txt is never tried. In the third case the list ends at its first entry, before the
    // unknown one.
    const std::vector<Case> cases = {
        {"period run", 'N', {"NoSuchTable.txt", "TranDis.txt"}, {"table reports/TranDis.bin > TranDis.txt k0"},
         {"NoSuchTable.txt"}},
        {"interval run", 'Y', {"Table2.txt", "NoSuchTable.txt", "Table.txt", "Notes.txt"},
         {"table reports/Table.bin > Table2.txt k2"}, {"NoSuchTable.txt"}},
        {"after a period entry", 'Y', {"Table.txt", "NoSuchTable.txt"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::ScratchProject p;
        p.ctx.params.DoDynamics = c.dynamics;
        Recorder r;
        SetList(p.ctx, c.list);
        RunAutoConversions(p.ctx, r.Converters(p));
        EXPECT_EQ(r.calls, c.calls);
        EXPECT_FALSE(p.ctx.Stopped());
        std::vector<std::string> lines, kept;
        for (const std::string& entry : c.failed) {
            // The message quotes the entry's first four characters, for example "NoSu".
            lines.push_back("Automatic conversion failed: " + entry + " names no conversion (none begins \"" +
                            entry.substr(0, 4) + "\")");
            kept.push_back(entry + ", which names no conversion (" + p.ctx.run.ProjectFolder + ")");
        }
        std::vector<std::string> failures;
        for (const std::string& line : p.host.historyLines) {
            if (line.find("failed") != std::string::npos) failures.push_back(line);
        }
        EXPECT_EQ(failures, lines);
        EXPECT_EQ(p.ctx.run.FailedConversions, kept);
    }
}

TEST(AutomaticConversions, AListEndsAtAPeriodEntryOfAnIntervalRunOrAtAStop) {
    {
        fixture::ScratchProject p;
        p.ctx.params.DoDynamics = 'Y';
        Recorder r;
        SetList(p.ctx, {"Table3.txt", "Table.txt", "TranDis.txt"});
        RunAutoConversions(p.ctx, r.Converters(p));
        EXPECT_EQ(r.calls, std::vector<std::string>{"table reports/Table.bin > Table3.txt k3"});
        EXPECT_EQ(p.host.historyLines.back(), "Automatic conversions end at the period entry Table.txt");
        EXPECT_FALSE(p.ctx.Stopped());
    }
    {
        fixture::ScratchProject p;
        p.ctx.params.DoDynamics = 'N';
        Recorder r;
        // The user presses Stop while the second entry converts.
        r.onCall = [&](const std::string& call) {
            if (call.find("TranDis") != std::string::npos) p.ctx.StopRun();
        };
        SetList(p.ctx, {"Table.txt", "TranDis.txt", "AutoTrip.txt"});
        RunAutoConversions(p.ctx, r.Converters(p));
        EXPECT_EQ(r.calls.size(), 2u);
        EXPECT_TRUE(p.ctx.Stopped());
        EXPECT_EQ(p.host.historyLines.back(), "Automatic conversions stopped before AutoTrip.txt");
    }
}

// A zone-spreading run writes no select-link pair matrix: its conversions (the
// sample's list has two) are passed over with one History line saying why, and
// no failure line or box; the other entries convert as in any run.
TEST(AutomaticConversions, AZoneSpreadingRunPassesOverThePairMatrixEntries) {
    // Only SelMatrixL and AddSelMatrix are pair-matrix entries. SelectL converts in both runs.
    const std::vector<std::string> list = {"HighDis-.txt", "SelectL.txt[NoZeros,1,0.0000]",
                                           "SelMatrixL.txt[Zeros,2,0.0000]", "AddSelMatrix.txt[Zeros,2,0.0000]",
                                           "AddDistance.txt"};
    for (const char spread : {'N', 'Y'}) {
        SCOPED_TRACE(std::string("ZoneSpread ") + spread);
        fixture::ScratchProject p;
        p.ctx.params.DoDynamics = 'N';
        p.ctx.params.ZoneSpread = spread;
        Recorder r;
        SetList(p.ctx, list);
        RunAutoConversions(p.ctx, r.Converters(p));
        std::vector<std::string> expected = {"table reports/HighDis-.bin > HighDis.txt skim k0",
                                             "select reports/Select.txt nozeros d1 min0.00 k0"};
        if (spread == 'N') {
            expected.push_back("select reports/SelMatrix.txt d2 min0.00 k0");
            expected.push_back("select reports/SelMatrix.txt add d2 min0.00 k0");
        }
        expected.push_back("distance -");
        EXPECT_EQ(r.calls, expected);
        const std::vector<std::string> lines =
            spread == 'Y' ? std::vector<std::string>{"Automatic conversions passed over SelMatrixL.txt[Zeros,2,0.0000], "
                                                     "AddSelMatrix.txt[Zeros,2,0.0000]: a zone-spreading run writes "
                                                     "no select-link matrix."}
                          : std::vector<std::string>{};
        // With 'N' the History stays empty; with 'Y' it holds exactly the single line naming both
        // skipped entries, separated by a comma.
        EXPECT_EQ(p.host.historyLines, lines);
    }
}

// The program's converters name a missing interval record file or distance table.
TEST(AutomaticConversions, AMissingSourceIsNamedInTheConvertersBox) {
    // Only the period Select.txt exists, so the interval entry needs Select3.txt and finds none.
    // The boxes follow list order: the distance failure comes first.
    fixture::ScratchProject p;
    p.ctx.params.DoDynamics = 'Y';
    p.Write(p.reports(), "NodeLabl.txt", p.Lines({"C Zone 1"}));
    p.Write(p.reports(), "LinkLabl.txt", p.Lines({fixture::LinkLabelLine("Main", 1)}));
    p.Write(p.reports(), "Select.txt", p.Lines({"1", "32001000"}));
    SetList(p.ctx, {"AddDistanceC.txt", "SelectL3.txt[NoZeros,1,0.0000]"});
    RunAutoConversions(p.ctx, ProgramConverters());
    ASSERT_EQ(p.host.messageBoxes.size(), 2u);
    EXPECT_EQ(p.host.messageBoxes[0].text, "Cannot find DistanceC.txt");
    EXPECT_EQ(p.host.messageBoxes[1].text, "Cannot find Select3.txt");
    EXPECT_EQ(p.host.messageBoxes[1].caption, "File Convert");
    EXPECT_EQ(p.host.historyLines.back(), "Automatic conversion failed: SelectL3.txt[NoZeros,1,0.0000]");
    // A missing source fails the entry but raises no stop.
    EXPECT_FALSE(p.ctx.Stopped());
}

// The tool reads its choices from ctx.conversionTool. ConversionThirdModeClass 1 picks the class
// 'T' here, as the expected calls show. The negative minimum shows up as min0.00 in the select
// call.
TEST(FileConvertTool, DoOneFileNowConvertsAtOnceAndLeavesTheStopFlagAlone) {
    struct Case {
        char dynamics;
        int selection;
        const char* call;
    };
    const Case cases[] = {
        {'N', 0, "table reports/HighDisT.bin > HighDis.txt skim k0"},
        {'Y', 0, "table reports/HighDisT.bin > HighDisT3.txt skim k3"},
        {'Y', 8, "table temp/TranTrip.tmp > AddTranTrip.txt k0"},
        {'Y', 6, "select temp/Ground.tmp nozeros d1 min0.00 k3"},  // a negative minimum counts as 0
        {'N', 15, "distance T"},
    };
    for (const Case& c : cases) {
        fixture::ScratchProject p;
        p.ctx.params.DoDynamics = c.dynamics;
        p.ctx.params.NumberOfIntervals = 4;
        p.ctx.params.ClassList[2] = 'T';
        p.ctx.conversionTool->ConversionSelection = c.selection;
        p.ctx.conversionTool->ConversionInterval = 3;
        p.ctx.conversionTool->ConversionThirdModeClass = 1;
        p.ctx.conversionTool->ConversionMinimumValue = -2;
        // Success leaves a stop that was already set in place, so Stopped() stays true after
        // DoOneFileNow.
        p.ctx.StopRun();  // a Stop the user pressed in the run
        FileConvertTool tool;
        tool.Show(p.ctx);
        Recorder r;
        EXPECT_TRUE(tool.DoOneFileNow(p.ctx, r.Converters(p)));
        EXPECT_EQ(r.calls, std::vector<std::string>{c.call}) << c.call;
        EXPECT_TRUE(p.ctx.Stopped());
        ASSERT_EQ(p.host.messageBoxes.size(), 1u);
        EXPECT_EQ(p.host.messageBoxes[0].text, "File created.");
        EXPECT_EQ(p.host.messageBoxes[0].caption, "File Convert");

        // A failure shows no "File created." and raises no stop.
        p.ctx.run.RunStopped = false;
        // The empty substring makes every call fail, so the box count stays at 1.
        r.failing = {""};
        EXPECT_FALSE(tool.DoOneFileNow(p.ctx, r.Converters(p)));
        EXPECT_FALSE(p.ctx.Stopped());
        EXPECT_EQ(p.host.messageBoxes.size(), 1u);
    }
}

TEST(FileConvertTool, ShowFillsTheControlsFromTheSettings) {
    fixture::ScratchProject p;
    p.ctx.params.ClassList[2] = 'T';
    p.ctx.params.ClassList[3] = '-';
    p.ctx.params.ClassList[5] = 'B';
    p.ctx.params.DoDynamics = 'Y';
    p.ctx.params.NumberOfIntervals = 6;
    p.ctx.params.TransitInterval = 4;
    // A class index beyond the list falls back to item 0. The items appear as "-", "T", "B", and
    // not in ClassList slot order.
    p.ctx.conversionTool->ConversionThirdModeClass = 5;  // beyond the list: its first item
    p.ctx.params.FileConversionStrings[3] = "Table2.txt";
    p.ctx.params.FileConversionStrings[7] = "TranDis.txt";
    FileConvertTool tool;
    tool.Show(p.ctx);
    EXPECT_EQ(tool.classItems, (std::vector<std::string>{"-", "T", "B"}));
    EXPECT_EQ(tool.classItem, 0);
    EXPECT_EQ(tool.interval, 4);  // no interval chosen yet: the transit interval
    EXPECT_TRUE(tool.intervalEnabled);
    EXPECT_EQ(tool.intervalMaximum, 6);
    // In a fresh project the options default to "1.", 1 decimal and zeros removed.
    EXPECT_EQ(tool.minimumText, "1.");
    EXPECT_EQ(tool.decimals, 1);
    EXPECT_TRUE(tool.removeZeros);
    // Only filled slots are shown, in slot order (3, then 7), with the empty ones skipped.
    EXPECT_EQ(tool.list, (std::vector<std::string>{"Table2.txt", "TranDis.txt"}));
    EXPECT_EQ(FileConvertTool::ItemCaptions()[2], "AutoTrip.tmp to AutoTrip.txt (\"Add\" formal)");
}

TEST(FileConvertTool, OkStoresTheFirstHundredEntriesAndRemovalLeavesAnEmptyLastSlot) {
    fixture::ScratchProject p;
    p.ctx.params.DoDynamics = 'N';
    FileConvertTool tool;
    tool.Show(p.ctx);
    tool.selection = 3;
    // Item 3 in a period run adds "Table.txt" each time, for 103 identical entries.
    for (int i = 0; i < 103; ++i) tool.Add();  // duplicates are listed too
    EXPECT_EQ(tool.list.size(), 103u);
    tool.selection = 1;
    EXPECT_EQ(p.ctx.params.FileConversionStrings[1], "");  // nothing stored before OK
    tool.Ok(p.ctx);
    // Ok stores only the first 100 entries, so slot 100 holds the hundredth, and it also saves the
    // current selection.
    EXPECT_EQ(p.ctx.params.FileConversionStrings[100], "Table.txt");
    EXPECT_EQ(p.ctx.conversionTool->ConversionSelection, 1);

    tool.Show(p.ctx);
    EXPECT_EQ(tool.list.size(), 100u);
    EXPECT_FALSE(tool.CanRemove());  // nothing selected: "Remove <<" is disabled
    tool.Remove();
    EXPECT_EQ(tool.list.size(), 100u);
    tool.selectedEntry = 0;
    ASSERT_TRUE(tool.CanRemove());
    // After one removal 99 entries remain, and Ok clears slot 100 to "".
    tool.Remove();
    tool.Ok(p.ctx);
    EXPECT_EQ(p.ctx.params.FileConversionStrings[99], "Table.txt");
    EXPECT_EQ(p.ctx.params.FileConversionStrings[100], "");
}

TEST(FileConvertTool, AddUsesTheOptionsAsShownAndOkKeepsANegativeMinimum) {
    fixture::ScratchProject p;
    p.ctx.params.DoDynamics = 'Y';
    p.ctx.params.NumberOfIntervals = 12;
    FileConvertTool tool;
    tool.Show(p.ctx);
    tool.selection = 5;
    tool.interval = 12;
    tool.decimals = 2;
    tool.minimumText = "0.5";
    // Add reads the controls at each call, so the two entries differ only in the minimum and the
    // zeros switch.
    tool.Add();
    tool.minimumText = "-1.5";
    tool.removeZeros = false;
    tool.Add();
    EXPECT_EQ(tool.list, (std::vector<std::string>{"SelMatrixL12.txt[NoZeros,2,0.5000]",
                                                   "SelMatrixL12.txt[Zeros,2,-1.5000]"}));
    tool.Ok(p.ctx);
    // Ok keeps the minimum shown, -1.5, without clamping it to 0, together with the interval and
    // the zeros switch.
    EXPECT_EQ(p.ctx.conversionTool->ConversionMinimumValue, -1.5);
    EXPECT_EQ(p.ctx.conversionTool->ConversionInterval, 12);
    EXPECT_FALSE(p.ctx.conversionTool->ConversionRemoveZeros);
}

}  // namespace
}  // namespace kez
