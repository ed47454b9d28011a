// Run Controls: the run-wide folders, switches, names, cascade options, e-mail
// notice and the count ranges of the RMSE report.
#include <string>

#include "platform/files.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/dialogs.h"

namespace kez::dialogs {

namespace {

enum Page { kFolders, kBreaks, kCascade, kNotice, kRmse, kModes, kCrossClass, kDemog };

ParameterSlot DemographicName(Context& ctx, const ParameterIndex& i) {
    return &ctx.params.DemographicNames[static_cast<std::size_t>(i[0])];
}

DialogRow P(DialogRow row, Page page) { return OnPage(std::move(row), page); }

// The names edits: typing limited to 12 characters, stored cut to `store`.
DialogRow Name(const std::string& name, const std::string& label, ParameterRef p, Page page, int store = 12) {
    return P(TextRow(name, label, p, 12, store), page);
}

const char* Ordinal(int mode) {
    static const char* const kOrdinals[] = {"", "", "", "3rd", "4th", "5th", "6th", "7th", "8th"};
    return kOrdinals[mode];
}

void EnableAddVTrips(DialogModel& m) {  // and the folder of a separate AddVTrips folder
    const bool cascade = m.field(RowNamed(m, "CascadeTableLB")).item > 0;
    EnableRows(m, {"AddVTripsRB", "CascadeVClassLB", "ClassAddVTripsNameCB"}, cascade);
    const FieldState& place = m.field(RowNamed(m, "AddVTripsRB"));
    EnableRows(m, {"AddVTripsButton", "AddVTripsEB"}, place.enabled && place.item == 1);
}

void EnableClassName(DialogModel& m) {
    EnableRows(m, {"ClassAddVTripsNameCB"}, m.field(RowNamed(m, "CascadeVClassLB")).item != 0);
}

void EnableXModeTimes(DialogModel& m) {
    EnableRows(m, {"ThirdModeClassLB", "AddXTimesButton", "AddXTimesEB"},
               m.field(RowNamed(m, "CreateXModeTimesLB")).item > 0);
}

DialogTable Build() {
    DialogTable d;
    d.form = "DirectoryDB";
    d.caption = "Run Controls";
    d.refusalCaption = 561;
    d.pages = {"Folders", "Breaks, Indices, Purposes", "Cascade", "Notificaton", "RMSE Ranges", "Modes Nests", "CC",
               "Demog"};
    auto& rows = d.rows;

    rows.push_back(P(FolderRow("ReportsEdit", "Reports:", K(Id::Mask), true, "ReportsButton"), kFolders));
    rows.push_back(P(ButtonRow("ReportsButton", "Reports"), kFolders));
    rows.push_back(P(FolderRow("TempEdit", "Temporary:", K(Id::IntermediateMask), true, "TempButton"), kFolders));
    rows.push_back(P(ButtonRow("TempButton", "Temporary"), kFolders));
    rows.push_back(P(YesNoRow("LabelFilesCB", "Add node and link names to reports", K(Id::LabelFiles)), kFolders));
    rows.push_back(P(YesNoRow("TemporaryFilesCB", "Retain temporary files", K(Id::Intermediate)), kFolders));
    rows.push_back(P(YesNoRow("PathBuildCB", "Stop after highway path building", K(Id::HaltAtTimes)), kFolders));
    rows.push_back(P(YesNoRow("SpreadNodeTimesCB", "Spill area spread node-to-node times and distances",
                              K(Id::SpreadNodeTimes)),
                     kFolders));
    rows.push_back(P(SpinRow("MaxThreadsSE", "Maximum Threads:", K(Id::MaxThreads), 1, 64), kFolders));
    rows.push_back(P(NoteRow("Label22", "Number of processors = "), kFolders));

    rows.push_back(P(Real("Break1Edit", "Urban Size Break 1/2:", K(Id::Break1), true), kBreaks));
    rows.push_back(P(Real("Break2Edit", "2/3:", K(Id::Break2), true), kBreaks));
    rows.push_back(P(Real("Break3Edit", "3/4:", K(Id::Break3), true), kBreaks));
    for (int p = 1; p <= 8; ++p) {
        const std::string n = std::to_string(p);
        rows.push_back(P(TextRow("PurpName" + n + "EB", "Purpose " + n + ":", K(Id::PurpName, p),
                                 p == 2 || p == 6 ? 4 : 3, 4),
                         kBreaks));
    }
    for (int p = 1; p <= 10; ++p) {
        const std::string n = std::to_string(p);
        rows.push_back(Name("PollutantEB" + n, "Pollutant " + n + ":", K(Id::PollutantName, p), kBreaks));
    }

    rows.push_back(P(FolderRow("CascadeEB", "Cascade:", K(Id::CascadeDirectory), false, "CascadeButton"), kCascade));
    rows.push_back(P(ButtonRow("CascadeButton", "Cascade"), kCascade));
    rows.push_back(P(OptionRow("CascadeTableLB", "Create AddVTrips file from:", K(Id::CascadeTable),
                               Items({{"None", 'N'},
                                      {"Table.bin, AutoTrip.tmp", 'A'},
                                      {"TrdMdTrp.bin", 'T'},
                                      {"FourthMdTrp.bin", '4'},
                                      {"FifthMdTrp.bin", '5'},
                                      {"SixthMdTrp.bin", '6'},
                                      {"SeventhMdTrp.bin", '7'},
                                      {"EighthMdTrp.bin", '8'}}),
                               OptionStyle::List),
                     kCascade));
    rows.push_back(P(OptionRow("CascadeAddBaseRB", "Create AddBase.txt in Cascade", K(Id::CascadeAddBase),
                               Items({{"No", 'N'}, {"From TurnMode.txt", 'T'}, {"From Move1.tmp and LinkLabl.txt", 'M'}})),
                     kCascade));
    rows.push_back(P(OptionRow("AccumulateRB", "Base Volumes in Output.dta", K(Id::AccumulateBase),
                               Items({{"No", 'N'}, {"Accumulate", 'A'}, {"Clear and Move", 'M'}})),
                     kCascade));
    rows.push_back(P(OptionRow("AddVTripsRB", "Send AddVTrips to", K(Id::AddVTripsPlace),
                               Items({{"Cascade Folder", 'C'}, {"Separate AddVTrips Folder", 'A'}})),
                     kCascade));
    rows.push_back(P(OptionRow("CascadeVClassLB", "Cascade Class ID for AddVTrips:", K(Id::CascadeClass),
                               ClassLetterItems(), OptionStyle::List),
                     kCascade));
    rows.push_back(P(YesNoRow("ClassAddVTripsNameCB", "Include Class ID in AddVTrips Name", K(Id::ClassAddVTripsName)),
                     kCascade));
    rows.push_back(P(FolderRow("AddVTripsEB", "AddVTrips:", K(Id::AddVTripsDirectory), false, "AddVTripsButton"),
                     kCascade));
    rows.push_back(P(ButtonRow("AddVTripsButton", "AddVTrips"), kCascade));
    std::vector<OptionItem> xModes = {{"No file", '2'}};
    static const char* const kXModeFiles[] = {"", "", "", "Add3rdMd.txt", "Add4thMd.txt", "Add5thMd.txt",
                                              "Add6thMd.txt", "Add7thMd.txt", "Add8thMd.txt"};
    for (int mode = 3; mode <= 8; ++mode) xModes.push_back({kXModeFiles[mode], static_cast<char>('0' + mode)});
    rows.push_back(P(OptionRow("CreateXModeTimesLB", "Create Xth Mode Times from HighDisN.bin", K(Id::CascadeTimes),
                               xModes, OptionStyle::List),
                     kCascade));
    rows.push_back(P(OptionRow("ThirdModeClassLB", "Use Times from Class:", K(Id::ThirdModeTimesClass),
                               ClassLetterItems(), OptionStyle::List),
                     kCascade));
    rows.push_back(P(FolderRow("AddXTimesEB", "Xth Mode:", K(Id::AddXTimesDirectory), false, "AddXTimesButton"),
                     kCascade));
    rows.push_back(P(ButtonRow("AddXTimesButton", "Xth Mode"), kCascade));
    rows.push_back(P(SpinRow("MaxCascadesEB", "Maximum Cascades:", K(Id::MaximumCascades), 0, 0), kCascade));

    rows.push_back(P(TextRow("Edit1", "Email Address:", K(Id::EmailAddress), 255), kNotice));
    rows.push_back(P(TextRow("Edit2", "Email Subject:", K(Id::EmailSubject), 255), kNotice));
    rows.push_back(P(TextRow("Edit3", "Email Text:", K(Id::EmailText), 255), kNotice));
    rows.push_back(P(NoteRow("NoticeNote", "E-mail notices are handed to the desktop mail composer, which must be "
                                           "set up with an account."),
                     kNotice));

    DialogGrid ranges;
    ranges.page = kRmse;
    ranges.columns = {"Count >=", "Count <"};
    for (int r = 1; r <= 24; ++r) {
        const std::string n = std::to_string(r);
        ranges.rows.push_back(n);
        rows.push_back(P(InGrid(NoteRow("RMSEEdit" + n, ""), 0, r - 1, 0), kRmse));
        rows.push_back(P(InGrid(SpinRow("RMSESE" + n, "", K(Id::CountRange, r), 1, 500000), 0, r - 1, 1), kRmse));
    }
    d.grids.push_back(ranges);

    static const char* const kModeLabels[] = {"", "Highway:", "Transit:"};
    for (int mode = 1; mode <= 8; ++mode) {
        const std::string label = mode <= 2 ? kModeLabels[mode] : std::string(Ordinal(mode)) + " Mode:";
        rows.push_back(Name("Mode" + std::to_string(mode) + "EB", label, K(Id::ModeNames, mode), kModes));
    }
    for (int l = 1; l <= 5; ++l)
        rows.push_back(Name("Level1" + std::to_string(l) + "EB", "Level 1-" + std::to_string(l) + ":",
                            K(Id::Level1NestName, l), kModes));
    for (int l = 1; l <= 3; ++l)
        rows.push_back(Name("Level2" + std::to_string(l) + "EB", "Level 2-" + std::to_string(l) + ":",
                            K(Id::Level2NestName, l), kModes));

    for (int s = 1; s <= 2; ++s) {
        const std::string set = std::to_string(s);
        rows.push_back(P(NoteRow("CrossClassSet" + set, "Cross- Class Attribute Set " + set), kCrossClass));
        rows.push_back(Name("RowVariableEB" + set, "Row Variable:", K(Id::Variable1Name, s), kCrossClass));
        for (int l = 1; l <= 4; ++l)
            rows.push_back(Name("CrossClassRowNameEB" + set + std::to_string(l), "Row " + std::to_string(l) + ":",
                                K2(Id::CrossClassRowName, s, l), kCrossClass));
        rows.push_back(Name("ColVariableEB" + set, "Column Variable:", K(Id::Variable2Name, s), kCrossClass));
        for (int l = 1; l <= 5; ++l)
            rows.push_back(Name("CrossClassColNameEB" + set + std::to_string(l), "Column " + std::to_string(l) + ":",
                                K2(Id::CrossClassColumnName, s, l), kCrossClass));
    }

    for (int g = 1; g <= 8; ++g) {
        const std::string name = g == 3 ? "DemoNameEb3" : "DemoNameEB" + std::to_string(g);
        rows.push_back(Name(name, "Demographic " + std::to_string(g) + ":",
                            Accessor(&DemographicName, ParameterIndex{g, 0, 0, 0}), kDemog, 30));
    }

    d.hooks.show = [](DialogModel& m, Context& ctx) {
        ctx.run.ProcessorCount = ProcessorCount();
        m.field(RowNamed(m, "Label22")).label = "Number of processors = " + std::to_string(ctx.run.ProcessorCount);
        EnableAddVTrips(m);
        EnableClassName(m);
        EnableXModeTimes(m);
        // "Count >=" of row r is the upper bound of row r - 1; refreshed only here.
        for (int r = 1; r <= 24; ++r)
            m.field(RowNamed(m, "RMSEEdit" + std::to_string(r))).label =
                r == 1 ? "0" : std::to_string(ctx.params.CountRange[static_cast<std::size_t>(r - 1)]);
    };
    d.hooks.changed = [](DialogModel& m, Context&, int row) {
        const std::string& name = m.row(row).name;
        if (name == "CascadeTableLB" || name == "AddVTripsRB") EnableAddVTrips(m);
        if (name == "CascadeVClassLB" || name == "ThirdModeClassLB") EnableClassName(m);
        if (name == "CreateXModeTimesLB") EnableXModeTimes(m);
    };
    d.hooks.button = [](DialogModel& m, Context&, int row) {
        const std::string& name = m.row(row).name;
        if (name == "ReportsButton") m.RequestFolder(DirectoryType::Report);
        if (name == "TempButton") m.RequestFolder(DirectoryType::Temp);
        if (name == "CascadeButton") m.RequestFolder(DirectoryType::Cascad);
        if (name == "AddVTripsButton") m.RequestFolder(DirectoryType::AddV);
        if (name == "AddXTimesButton") m.RequestFolder(DirectoryType::AddT);
    };
    return d;
}

}  // namespace

const DialogTable& RunControls() {
    static const DialogTable t = Build();
    return t;
}

}  // namespace kez::dialogs
