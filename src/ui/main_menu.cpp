/*
 * Builds the main menu bar once as a flat table and answers lookups into it. Small helpers fill
 * MenuItem for submenus, plain commands and dialog commands. BuildMenu pushes every entry in
 * display order, each menu before its items, and sets offInRun on selected menus and dialog items.
 * MainMenu keeps the result in a function-local static, so spans and pointers into it stay valid
 * for the program's life. FindMenuItem searches it by object name, and the add-times helpers map
 * mode numbers 3..8 onto those items' names and captions.
 */
#include "ui/main_menu.h"

#include "params/parameter_store.h"

namespace kez {

namespace {

using A = MenuAction;

// Submenus carry no form or settings. Only menus passed offInRun true are switched off during a
// run, and Enabled walks up the parent chain, so their contents go off with them.
MenuItem Menu(std::string_view name, std::string_view caption, std::string_view parent, bool offInRun = false) {
    return {name, caption, parent, A::Submenu, {}, {}, offInRun, false};
}

// A command is never off on its own during a run; it follows the flags of the menus above it, and
// Run is handled separately in Enabled.
MenuItem Command(std::string_view name, std::string_view caption, std::string_view parent, MenuAction action) {
    return {name, caption, parent, action, {}, {}, false, false};
}

// The settings are applied to the dialog before it is shown; offInRun starts false and is set
// afterwards where an item needs it.
MenuItem Dialog(std::string_view name, std::string_view caption, std::string_view parent, std::string_view form,
                std::vector<MenuSetting> settings = {}) {
    return {name, caption, parent, A::Dialog, form, std::move(settings), false, false};
}

// Builds the settings for the shared GenerationStringDB dialog. For example, Expression(0, 0, 1,
// 2) gives IsProduction 0, IsOccupancy 0, IsAMode 1 and WhichMode 2, which is the third-mode
// add-times item.
std::vector<MenuSetting> Expression(int isProduction, int isOccupancy, int isAMode, int whichMode) {
    return {{"IsProduction", isProduction}, {"IsOccupancy", isOccupancy}, {"IsAMode", isAMode}, {"WhichMode", whichMode}};
}

std::vector<MenuItem> BuildMenu() {
    std::vector<MenuItem> m;
    // File is off during a run, with every command under it.
    m.push_back(Menu("File1", "&File", "", true));
    m.push_back(Command("Project1", "Project &Folder...", "File1", A::ProjectFolder));
    m.push_back(Command("Highway1", "&Highway File...", "File1", A::HighwayFile));
    m.push_back(Command("Transit1", "&Transit File...", "File1", A::TransitFile));
    m.push_back(Dialog("Directories1", "Run &Controls...", "File1", "DirectoryDB"));
    m.push_back(Dialog("AddFiles1", "&Add Files...", "File1", "AddFiles"));
    m.push_back(Command("Run1", "&Run", "File1", A::Run));
    m.push_back(Command("SaveParameters1", "Save &Parameters", "File1", A::SaveParameters));
    m.push_back(Command("Exit1", "E&xit", "File1", A::Exit));

    // Flagging Parameters switches off every dialog in its submenus during a run through the
    // parent walk.
    m.push_back(Menu("Parameters1", "&Parameters", "", true));
    m.push_back(Menu("TripGeneration1", "Trip &Generation", "Parameters1"));
    m.push_back(Dialog("Production1", "&Productions General...", "TripGeneration1", "Production"));
    m.push_back(Dialog("CrossClassification1", "Productions Cross Classification...", "TripGeneration1",
                       "TCrossClassDialog"));
    // Add to Productions and Attractions open the same Attraction dialog and differ only in
    // IsAttraction, 0 or 1.
    m.push_back(Dialog("AddtoProductions1", "Add to Productions...", "TripGeneration1", "Attraction",
                       {{"IsAttraction", 0}}));
    m.push_back(Dialog("Attractions1", "&Attractions...", "TripGeneration1", "Attraction", {{"IsAttraction", 1}}));
    m.push_back(Dialog("Balancing1", "Balancing,,,", "TripGeneration1", "Balancing"));
    // Production and attraction expressions differ only in IsProduction.
    m.push_back(Dialog("ProductionExpressions1", "Production &Expressions...", "TripGeneration1",
                       "GenerationStringDB", Expression(1, 0, 0, 0)));
    m.push_back(Dialog("AttractionExpressions1", "Attraction E&xpressions...", "TripGeneration1",
                       "GenerationStringDB", Expression(0, 0, 0, 0)));
    m.push_back(Menu("TripDistribution1", "Trip &Distribution", "Parameters1"));
    m.push_back(Dialog("GravityModel1", "&Gravity Model...", "TripDistribution1", "TripDistribution"));
    m.push_back(Dialog("Refinement2", "&Refinement...", "TripDistribution1", "TableRefineDB"));
    m.push_back(Dialog("Other2", "Other...", "TripDistribution1", "ODTableOther"));
    m.push_back(Menu("Transit2", "&Mode Split", "Parameters1"));
    // Logit Nests is built separately so updatesTransitUse can be set; DialogClosed then refreshes
    // the transit use after it.
    MenuItem nests = Dialog("Nests1", "&Logit Nests...", "Transit2", "TLogitNestsDB");
    nests.updatesTransitUse = true;
    m.push_back(nests);
    m.push_back(Dialog("NestCoefficients1", "Nest Coe&fficients...", "Transit2", "TNestCoeffDialog"));
    m.push_back(Dialog("ModeSplitOptions1", "Mode Split &Options...", "Transit2", "TModeSplitOptionsDB"));
    m.push_back(Dialog("ModeCoefficients1", "Mode &Coefficients...", "Transit2", "TModeCoefficientsDB"));
    m.push_back(Dialog("Disutility1", "Transit &Disutility...", "Transit2", "ModeSplitBox"));
    m.push_back(Dialog("PathFinding1", "Transit &Path Finding...", "Transit2", "TransitPaths"));
    m.push_back(Menu("AddTimes1", "&Add Times Expressions", "Transit2"));
    // WhichMode runs 0..7 across the eight add-times items, so each item's mode number is
    // WhichMode + 1. The six from ThirdModeTimes1 on are the ones AddTimesItem names for modes
    // 3..8.
    m.push_back(Dialog("AddHighwayTimes1", "Add &Highway Times...", "AddTimes1", "GenerationStringDB",
                       Expression(0, 0, 1, 0)));
    m.push_back(Dialog("AddTransitTimes1", "Add &Transit Times...", "AddTimes1", "GenerationStringDB",
                       Expression(0, 0, 1, 1)));
    m.push_back(Dialog("ThirdModeTimes1", "Add Thi&rd Mode Times...", "AddTimes1", "GenerationStringDB",
                       Expression(0, 0, 1, 2)));
    m.push_back(Dialog("AddFourthModeTimes1", "Add Fourth Mode Times...", "AddTimes1", "GenerationStringDB",
                       Expression(0, 0, 1, 3)));
    m.push_back(Dialog("AddFifthModeTimes1", "Add Fifth Mode Times...", "AddTimes1", "GenerationStringDB",
                       Expression(0, 0, 1, 4)));
    m.push_back(Dialog("AddSixthModeTimes1", "Add Sixth Mode Times...", "AddTimes1", "GenerationStringDB",
                       Expression(0, 0, 1, 5)));
    m.push_back(Dialog("AddSeventhModeTimes1", "Add Seventh Mode Times...", "AddTimes1", "GenerationStringDB",
                       Expression(0, 0, 1, 6)));
    m.push_back(Dialog("AddEighthModeTimes1", "Add Eighth Mode Times...", "AddTimes1", "GenerationStringDB",
                       Expression(0, 0, 1, 7)));
    // Time of Day stands directly under Parameters, not in a submenu.
    m.push_back(Dialog("imeofDay1", "Time of Day...", "Parameters1", "TimeOfDay"));
    m.push_back(Menu("Occupancy1", "&Occupancy", "Parameters1"));
    m.push_back(Dialog("Parameters2", "&Parameters...", "Occupancy1", "OccupancyBox"));
    m.push_back(Dialog("Expressions1", "&Expressions...", "Occupancy1", "GenerationStringDB", Expression(0, 1, 0, 0)));
    m.push_back(Menu("Assignment1", "&Assignment", "Parameters1"));
    m.push_back(Dialog("Options1", "&Options...", "Assignment1", "AssignOptions"));
    m.push_back(Dialog("BPRGlobal1", "BPR &Global...", "Assignment1", "BPRGlobal"));
    m.push_back(Dialog("BPRClasses1", "Functional &Classes...", "Assignment1", "TBPRClasses"));
    m.push_back(Dialog("Reliabilty1", "Reliabilty...", "Assignment1", "TReliabilityDialog"));
    m.push_back(Dialog("IntersectionsGeneral1", "Intersections General...", "Assignment1", "IntersectionsGeneral"));
    m.push_back(Dialog("Signalized1", "&Signalized...", "Assignment1", "Signalized"));
    m.push_back(Dialog("Unsignalized1", "Some-&Way Stop...", "Assignment1", "SomeWay"));
    m.push_back(Dialog("AllWay1", "&All-Way Stop...", "Assignment1", "AllWayStop"));
    m.push_back(Dialog("MeteredRamps1", "&Metered Ramps...", "Assignment1", "MeteredRamps"));
    m.push_back(Dialog("TimeSlices1", "Time Intervals...", "Assignment1", "TrafficDynamics"));
    m.push_back(Dialog("Multiclass1", "Multiclass...", "Assignment1", "TMulticlassDialog"));
    // Land Use has its own offInRun flag, although its parent Parameters already switches it off.
    m.push_back(Menu("LandUse1", "&Land Use", "Parameters1", true));
    m.push_back(Dialog("Lowry1", "Activity...", "LandUse1", "LowryModelBox"));
    m.push_back(Dialog("Controls1", "Controls...", "LandUse1", "LUControls"));

    // Reports itself stays on during a run: only the highway reports, Transit, Binary, Land Use
    // and File Convert go off, so History stays reachable.
    m.push_back(Menu("Reports1", "&Reports", ""));
    m.push_back(Menu("Highway2", "&Highway", "Reports1", true));
    m.push_back(Dialog("Network1", "&Network", "Highway2", "NetworkReports"));
    m.push_back(Dialog("Essential1", "&Essential", "Highway2", "HighwayReports"));
    m.push_back(Dialog("Other1", "&Other", "Highway2", "OtherReports"));
    MenuItem transit = Dialog("Transit3", "&Transit...", "Reports1", "TransitReports");
    MenuItem binary = Dialog("Binary1", "&Binary...", "Reports1", "BinaryReports");
    MenuItem landUse = Dialog("LandUse2", "&Land Use...", "Reports1", "LandUseReports");
    // These are dialog items, and the Dialog helper takes no offInRun, so the flag is set here
    // after construction.
    transit.offInRun = binary.offInRun = landUse.offInRun = true;
    m.push_back(transit);
    m.push_back(binary);
    m.push_back(landUse);
    m.push_back(Command("History1", "&History...", "Reports1", A::History));
    // The conversion tool shares the run's files, store and stop flag.
    MenuItem convert = Dialog("FileConvert1", "File Convert...", "Reports1", "FileConvertDB");
    convert.offInRun = true;
    m.push_back(convert);

    // Help and its index stay live during a run.
    m.push_back(Menu("Help1", "&Help", ""));
    m.push_back(Command("HelpIndex1", "&Help Index", "Help1", A::HelpIndex));
    return m;
}

}  // namespace

std::span<const MenuItem> MainMenu() {
    // The table is built on the first call and never changed afterwards, so the returned span and
    // the pointers from FindMenuItem stay valid.
    static const std::vector<MenuItem> menu = BuildMenu();
    return menu;
}

const MenuItem* FindMenuItem(std::string_view name) {
    // The scan returns the first entry whose object name matches and null when none does.
    for (const MenuItem& item : MainMenu())
        if (item.name == name) return &item;
    return nullptr;
}

std::string_view AddTimesItem(int mode) {
    static constexpr std::string_view kItems[] = {"ThirdModeTimes1",     "AddFourthModeTimes1", "AddFifthModeTimes1",
                                                  "AddSixthModeTimes1",  "AddSeventhModeTimes1", "AddEighthModeTimes1"};
    // Outside 3..8 the result is an empty view; for example, mode 5 gives kItems[2],
    // "AddFifthModeTimes1".
    return mode >= 3 && mode <= 8 ? kItems[mode - 3] : std::string_view();
}

std::string AddTimesCaption(const ParameterStore& params, int mode) {
    // The mode number indexes ModeNames directly. For example, mode 4 with ModeNames[4] set to
    // "Bus" gives "Add Bus Times...".
    return "Add " + params.ModeNames[static_cast<std::size_t>(mode)] + " Times...";
}

}  // namespace kez
