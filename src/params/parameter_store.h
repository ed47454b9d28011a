// The parameter store: every setting of "Param.txt" as one typed member named
// as its key (flag char, real double, integer int, byte uint8_t, texts string),
// arrays 1-based with their true dimensions (element 0 unused), several indexes
// nested in the key's index order. It also holds what a parameter load fills
// besides the keys: the demographic names, the intersection tables and the
// emission-table flag.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>

namespace kez {

// Gravity-model friction parameters of a parameter set: columns 1..8 are Beta
// of purposes 1..8, columns 9..16 Alpha. [s 1..10][column 1..16].
using FrictionTable = std::array<std::array<double, 17>, 11>;
// Time expressions of the modes: [mode 1..8][purpose 1..8][set 1..10].
using ModeStringTable = std::array<std::array<std::array<std::string, 11>, 9>, 9>;

// Views that give a key the shape of its line while its values live in a
// shared table; they are bound to the store that holds them and never copied.
class FrictionColumns {
public:
    // The offset picks the key's half of each row: 0 for Beta, 8 for Alpha. Copying is deleted
    // because a copy would still point at the first store's table.
    FrictionColumns(FrictionTable& table, int offset) : table_(&table), offset_(offset) {}
    FrictionColumns(const FrictionColumns&) = delete;
    FrictionColumns& operator=(const FrictionColumns&) = delete;

    // Row is the proxy that [s] returns. It holds the row's data pointer and the offset, so [p]
    // reaches column offset + p; Alpha[3][2], for example, is FrictionParameters[3][10].
    template <class T>
    struct Row {
        T* row;
        int offset;
        // A const Row still returns T&, so write access depends only on T, which the store's
        // constness chooses.
        T& operator[](int p) const {
            // With p kept in 1..8, Beta reaches columns 1..8 and Alpha columns 9..16. Column 0 is
            // never reached. The check exists only in builds where assert is active.
            assert(p >= 1 && p <= 8);
            return row[offset + p];
        }
    };
    // s goes to std::array::operator[] with no range check, so callers keep it in 1..10.
    Row<double> operator[](int s) { return {(*table_)[static_cast<std::size_t>(s)].data(), offset_}; }
    // On a const store this overload yields Row<const double>, so its elements are read-only.
    Row<const double> operator[](int s) const { return {(*table_)[static_cast<std::size_t>(s)].data(), offset_}; }

private:
    FrictionTable* table_;
    int offset_;
};

// [s][p] of one mode of the mode time expressions.
class ModeStringsOfMode {
public:
    // The mode is fixed here: 1 for HTimesString, 2 for TTimesString. Copying is deleted for the
    // same reason as in FrictionColumns.
    ModeStringsOfMode(ModeStringTable& table, int mode) : table_(&table), mode_(mode) {}
    ModeStringsOfMode(const ModeStringsOfMode&) = delete;
    ModeStringsOfMode& operator=(const ModeStringsOfMode&) = delete;

    template <class T>
    struct Row {
        T* table;
        int mode;
        int set;
        // The indexes are reordered: the view's [s][p] reaches table[mode][p][s]. For example,
        // HTimesString[4][2] is ModeImpedanceStrings[1][2][4]. auto& yields std::string& or const
        // std::string& according to T.
        auto& operator[](int p) const {
            return (*table)[static_cast<std::size_t>(mode)][static_cast<std::size_t>(p)][static_cast<std::size_t>(set)];
        }
    };
    // No index is checked here; the set is only stored and is used when [p] is applied.
    Row<ModeStringTable> operator[](int s) { return {table_, mode_, s}; }
    Row<const ModeStringTable> operator[](int s) const { return {table_, mode_, s}; }

private:
    ModeStringTable* table_;
    int mode_;
};

// [s][p][m] of the mode time expressions (modes 3..8).
class ModeStringsBySet {
public:
    // The whole table is bound and the mode comes last, so this view covers every mode index. The
    // shown keys use 3..8.
    explicit ModeStringsBySet(ModeStringTable& table) : table_(&table) {}
    ModeStringsBySet(const ModeStringsBySet&) = delete;
    ModeStringsBySet& operator=(const ModeStringsBySet&) = delete;

    template <class T>
    struct Purpose {
        T* table;
        int set;
        int purpose;
        // [m] reaches table[m][p][s], so ThirdModeString[2][5][3] is
        // ModeImpedanceStrings[3][5][2]. All three views share one table, so
        // ThirdModeString[s][p][1] would be the same string as HTimesString[s][p].
        auto& operator[](int m) const {
            return (*table)[static_cast<std::size_t>(m)][static_cast<std::size_t>(purpose)][static_cast<std::size_t>(set)];
        }
    };
    // Set is the intermediate proxy from [s]; its [p] returns a Purpose carrying both indexes.
    template <class T>
    struct Set {
        T* table;
        int set;
        Purpose<T> operator[](int p) const { return {table, set, p}; }
    };
    // Like the other views, this one is bound at construction and stays bound to its own store's
    // table.
    Set<ModeStringTable> operator[](int s) { return {table_, s}; }
    Set<const ModeStringTable> operator[](int s) const { return {table_, s}; }

private:
    ModeStringTable* table_;
};

// A flag key that is one element of another key's array.
class FlagAlias {
public:
    // The alias keeps a pointer to one char of another member. Copying is deleted so an alias
    // never points into another store.
    explicit FlagAlias(char& target) : target_(&target) {}
    FlagAlias(const FlagAlias&) = delete;
    FlagAlias& operator=(const FlagAlias&) = delete;
    // Assignment writes through to the target, so Equalize = 'Y' sets EqualizeArray[4]. The alias
    // itself is returned, not a copy.
    FlagAlias& operator=(char c) {
        *target_ = c;
        return *this;
    }
    // The implicit conversion lets the alias be compared with a character like a plain flag
    // member.
    operator char() const { return *target_; }

private:
    char* target_;
};

// Every value of the store. Members follow the order in which the writer
// writes the keys.
struct ParameterValues {
    char Model{};
    // A size of 9 holds indexes 1..8, with element 0 unused.
    std::array<char, 9> BalanceCode{};
    char TripType{};
    char DoHourAdjust{};
    std::array<char, 9> DoPurpose{};
    // Element 4 is also the Equalize key through the FlagAlias in ParameterStore.
    std::array<char, 9> EqualizeArray{};
    char Full24{};
    char DefaultProd{};
    char ModeSplit{};
    char Flip{};
    char AdjustService{};
    char AdjustResidential{};
    char LoadTraffic{};
    char Someway94{};
    char Signalized94{};
    char UserProds{};
    char UserAttrs{};
    char UserOccups{};
    char UserHTimes{};
    char UserTTimes{};
    char ZoneSpread{};
    int Iterations{};
    double Inflation{};
    // The first index is 1..10 and the second 1..8; index 0 of each stays unused.
    std::array<std::array<double, 9>, 11> Occupancy{};
    double StepSize{};
    // A size of 15 gives indexes 1..14, the same range as the other 15-element line arrays below.
    std::array<double, 15> VCMultiplier{};
    std::array<double, 15> VCExponent{};
    double Theta{};
    double TransferLimitIn{};
    double TransferLimitS2In{};
    double TransferLimitS3In{};
    double CoordLimitIn{};
    double StopLimitIn{};
    double Seats{};
    double WaitThreshold{};
    double WaitW{};
    double WalkWIn{};
    double TransferW{};
    double WaitP{};
    double TransferP{};
    double TransferPS2{};
    double TransferPS3{};
    double CoordP{};
    std::array<std::array<double, 9>, 11> ModeMultiplier{};
    std::array<std::array<double, 9>, 11> ModeConstant{};
    std::array<std::array<double, 9>, 11> ValTime{};
    std::array<std::array<double, 9>, 11> CompositeCoeff{};
    // Three indexes, nested in the key's order: [1..10][1..8][1..8].
    std::array<std::array<std::array<double, 9>, 9>, 11> Coefficient{};
    std::array<std::array<std::array<double, 9>, 9>, 11> PCoefficient{};
    double AverageProduction{};
    // Four indexes: [1..10][1..8][1..4][1..5].
    std::array<std::array<std::array<std::array<double, 6>, 5>, 9>, 11> CrossClassRates{};
    // A size of 3 holds indexes 1..2.
    std::array<std::string, 3> Variable1Name{};
    std::array<std::string, 3> Variable2Name{};
    // [1..2][1..4]. Its four rows match the third dimension of CrossClassRates.
    std::array<std::array<std::string, 5>, 3> CrossClassRowName{};
    // [1..2][1..5]. Its five columns match the last dimension of CrossClassRates.
    std::array<std::array<std::string, 6>, 3> CrossClassColumnName{};
    std::array<double, 9> PercentProduction{};
    // Held as a byte (uint8_t), not a character, so it stores a number.
    std::array<std::uint8_t, 9> AttributeSet{};
    char Output{};
    char Resultt{};
    char Lengthds{};
    char NodeLabl{};
    char LinkLabl{};
    char ProdAttr{};
    char LinkVols{};
    char TurnMove{};
    char VehTrips{};
    char Intermediate{};
    char DistLabl{};
    char District{};
    char TransitResult{};
    char TransferLabels{};
    char RouteLabels{};
    char TranLinkLoads{};
    char TransferVolumes{};
    char Revenue{};
    char SystemStat{};
    char TranDist{};
    char TranTrip{};
    char LabelFiles{};
    char GetVehicleTrips{};
    char GetPersonTrips{};
    char SkipGeneration{};
    char LeftHand{};
    char Select{};
    char AddBase{};
    char AddPenalty{};
    char StationLoads{};
    char DelayInfo{};
    char AverageTable{};
    char ForceVines{};
    char Composite{};
    // CascadeModeTimesOf sends no mode times unless this is 'Y'.
    char Disutilities{};
    char NDivideRight{};
    char AreaSplitComposite{};
    char Attract{};
    char LandUse{};
    char LengthLU{};
    char HResultt{};
    char SummarySt{};
    char KezNetworkOut{};
    char Capture{};
    char PopConstraint{};
    char ServiceConstraint{};
    char Deterrence{};
    char DoLandUse{};
    char SelectZones{};
    char AddPsAndAs{};
    char AddHTimes{};
    char AddTTimes{};
    char DefactoLaneCheck{};
    char AddTransitRoutes{};
    char AddToTable{};
    char AddParams{};
    char VHTClasses{};
    char TripDistance{};
    std::string HighwayName{};
    std::string TransitName{};
    double BaseMultiplier{};
    std::string Mask{};
    std::string IntermediateMask{};
    double ActualSpeedMultiplier{};
    double FreeSpeedMultiplier{};
    std::array<double, 15> GivenVolHour{};
    std::array<char, 15> AllowClass{};
    std::array<double, 15> ReliabilityConstant{};
    std::array<double, 15> ReliabilityTToExp{};
    std::array<double, 15> ReliabilityDExp{};
    std::array<double, 15> ReliabilityCorrelation{};
    int IntersectionIterations{};
    double AccelRate{};
    double DecelRate{};
    double HVAccelRate{};
    double HVDecelRate{};
    char LeftTurnPenalties{};
    double GreenYMin{};
    double GreenYMinM{};
    double GreenYMinC{};
    double GreenYMinL{};
    double GreenYMax{};
    double BaseSaturation{};
    double MaxOppose{};
    double MaxPCE{};
    double LeftSatAdjust{};
    double StoppedFactor{};
    double UnitWait{};
    double MinorRightGap{};
    double MajorLeftGap{};
    double MinorThroughGap{};
    double MaximumFs{};
    double SecondWayAdd{};
    double OverFlowPeriod{};
    double StopPCE{};
    double MinimumStopCapacity{};
    double GreenExtension{};
    double IncrementalExponent{};
    double MaxStopsX{};
    double SRightWaitH{};
    double SLaneWaitH{};
    double OppLaneWait1H{};
    double OSLeftWaitH{};
    double OppLaneWait2H{};
    double CAddUnitSH{};
    double CAddUnitEH{};
    double CAddUnit2H{};
    double CAddUnit3H{};
    double SLeftWaitH{};
    double OSRightWaitH{};
    double DelayCoeff{};
    int AllWayIterations{};
    double LostTimeThrough{};
    double LostTimeLeft{};
    double RightDeduct{};
    double DoubleLeft{};
    int EquilibriumIter{};
    double ValTimeLU{};
    // A size of 4 holds indexes 1..3.
    std::array<double, 4> LBeta{};
    double ServiceAreaEmployee{};
    double CentralTendency{};
    double ServiceToEmployment{};
    double ServiceToPopulation{};
    double AutoCostRate{};
    int LandUseIter{};
    int SubLandUseIter{};
    double ReToSe{};
    double ReToBe{};
    double PopToDU{};
    double Break1{};
    double Break2{};
    double Break3{};
    double RampOneLaneCapacity{};
    double RampTwoLaneCapacity{};
    double TotalRampPeriod{};
    double MeteredPeriodFraction{};
    double MeteredVolumeFraction{};
    double QueueVCLimit{};
    double StorageVCLimit{};
    double MeterGreen{};
    double JamDensity{};
    double MinorRightGap94{};
    double MajorLeftGap94{};
    double MinorThroughGap94{};
    double MinorLeftGap{};
    double MajorLeftFollow{};
    double MinorRightFollow{};
    double MinorThroughFollow{};
    double MinorLeftFollow{};
    double S5{};
    double S6{};
    double UnSigPeriod{};
    double BaseSaturation94{};
    double OneLaneOfVolume{};
    double FmLaneAdjust{};
    double VolcPower{};
    double QROPower{};
    double GqMultiplier{};
    double LTCMultiplierSingle{};
    double LTCMultiplierMultiple{};
    double LTCPowerSingle{};
    double LTCPowerMultiple{};
    double MoreXPower{};
    double KPretimed{};
    double MoreXPower97{};
    double OverflowIPower{};
    double OverflowIMultiplier{};
    double LaneUtil2{};
    double LaneUtil2L{};
    double LaneUtil3{};
    double GreenExtra{};
    char IgnoreOneWayLanes{};
    double CriticalGap{};
    double FollowUpS{};
    double FollowUpE{};
    double IdealSat97{};
    char AllWayDelayF{};
    double MoveUpBaseH{};
    double MoveUpLaneH{};
    double RightGapY{};
    double ThroughGapY{};
    double LeftGapY{};
    double RightFollowY{};
    double ThroughFollowY{};
    double LeftFollowY{};
    double MinorR2Gap97{};
    double MajorL2Gap97{};
    double MinorT2Gap97{};
    double MinorL2Gap97{};
    double MinorRFollow97{};
    double MajorLFollow97{};
    double MinorTFollow97{};
    double MinorLFollow97{};
    double MinorR4Gap97{};
    double MajorL4Gap97{};
    double MinorT4Gap97{};
    double MinorL4Gap97{};
    double MinorR6Gap97{};
    double MajorL6Gap97{};
    double MinorT6Gap97{};
    double MinorL6Gap97{};
    double LeftGapY4{};
    double StopHV2FollowFact{};
    double StopHV1FollowFact{};
    double StopHV1GapFact{};
    double StopHV2GapFact{};
    double HVAllWayFact{};
    double SignalHVPCE{};
    std::array<std::string, 9> PurpName{};
    // A size of 11 holds indexes 1..10.
    std::array<std::string, 11> PollutantName{};
    std::array<std::string, 9> ModeNames{};
    // Indexes 1..5, one name for each nest of NestLevel1.
    std::array<std::string, 6> Level1NestName{};
    // Indexes 1..3, one name for each group of NestLevel2.
    std::array<std::string, 4> Level2NestName{};
    std::array<int, 9> ModeOccupancy{};
    // [1..10][1..8][1..5]. The last index has the same range as the nests of NestLevel1.
    std::array<std::array<std::array<double, 6>, 9>, 11> NestBias{};
    std::array<std::array<std::array<double, 6>, 9>, 11> NestConst{};
    // [1..10][1..8][1..3]. The last index has the same range as the groups of NestLevel2.
    std::array<std::array<std::array<double, 4>, 9>, 11> CombiBias{};
    std::array<std::array<std::array<double, 4>, 9>, 11> CombiConst{};
    std::array<std::array<std::array<double, 9>, 9>, 11> ModeMultipliers{};
    std::array<std::array<std::array<double, 9>, 9>, 11> ModeConstants{};
    char TwoWayDisutilities{};
    std::string EmailAddress{};
    std::string EmailSubject{};
    std::string EmailText{};
    double ThroughGapY4{};
    double OneSignLeftAdjust{};
    char AssumeVolHour{};
    char AccumulateBase{};
    std::string CascadeDirectory{};
    std::string AddVTripsDirectory{};
    std::string AddXTimesDirectory{};
    char AddVTripsPlace{};
    char CascadeTable{};
    char CascadeAddBase{};
    int MaximumCascades{};
    char DoThirdMode{};
    char DoFourthMode{};
    char DoFifthMode{};
    char DoSixthMode{};
    char DoSeventhMode{};
    char DoEighthMode{};
    char AddFourthMode{};
    char AddFifthMode{};
    char AddSixthMode{};
    char AddSeventhMode{};
    char AddEighthMode{};
    char AddThirdMode{};
    // CascadeModeTimesOf maps '3'..'8' to "Add3rdMd.txt".."Add8thMd.txt"; '2' sends no times.
    char CascadeTimes{};
    char HaltAtTimes{};
    double ServiceToService{};
    double ServiceToBasic{};
    double AddVTripsFactor{};
    double AddFTripsFactor{};
    int NumberOfIntervals{};
    int IntervalMinutes{};
    int ReportIntervalBegin{};
    int ReportIntervalEnd{};
    char DoDynamics{};
    char UseQueueDelays{};
    char SpinUpWeight{};
    // Indexes 1..10, one entry for each class in ClassList's range.
    std::array<char, 11> ClassDynamicPaths{};
    std::array<std::uint8_t, 11> ClassModes{};
    char InterpolateRates{};
    int TransitInterval{};
    char IntervalAddVTrips{};
    char IntervalAddFTrips{};
    char SpreadNodeTimes{};
    int MaxThreads{};
    char TableRefine{};
    char AddRTrips{};
    char AddDTrips{};
    char AddMTrips{};
    char AddFTrips{};
    int EntropyIter{};
    int FratarIter{};
    double ODz{};
    double MinODxy{};
    double MaxODxy{};
    char ExcludeExternals{};
    double ODTolerance{};
    double ODPrecision{};
    char AddCounts{};
    char AddCapacity{};
    char AddTiming{};
    char AddETimes{};
    char AddCTimes{};
    char AddODMask{};
    char AddODKFactors{};
    char AddSplits{};
    char LinksInclude{};
    char MatchTimes{};
    char ForceGivenIntrazonals{};
    double MaxKFactor{};
    int RMSChangeCriterion{};
    double IgnoreOD{};
    char TurnPenalty{};
    char IntervalETimes{};
    char IntervalCTimes{};
    char AllowFactor{};
    char UniformLinkWeights{};
    char SmearVolumes{};
    double LLaneGapRA{};
    double LLaneFollowRA{};
    double RLaneGapRA{};
    double RLaneFollowRA{};
    double IntraBunchHeadway{};
    double CirculatingSplit{};
    double LaneGap1RA{};
    double LaneFollow1RA{};
    char BaseInMOE{};
    // Only 'Y' makes CascadeTripTableName append CascadeClass. Any other character leaves the name
    // "AddVTrips.txt".
    char ClassAddVTripsName{};
    // Only a capital 'A'..'Z' is appended to the trip table name.
    char CascadeClass{};
    char ClassHVAction{};
    int RefineClass{};
    // CascadeModeTimesOf compares this with ClassList entries 2..10. '-' stands for class 1.
    char ThirdModeTimesClass{};
    char TimeAdjust{};
    int ActuateCycleIter{};
    double JamSpacing{};
    double MPHtoFPS{};
    double DetectorLengthT{};
    double DetectorLengthL{};
    double Bunching1{};
    double Bunching2{};
    double Bunching3{};
    double Delta1{};
    double Delta2{};
    double LostTimeL1{};
    double DisaggConstant{};
    char ReliabilityImpedance{};
    double ReliabilityWeight{};
    int ReliabilityIterations{};
    double PerturbFraction{};
    double minRSquare{};
    // A size of 101 holds indexes 1..100.
    std::array<std::string, 101> FileConversionStrings{};
    // Classes 1..10. ClassInUse counts class 1 as in use without reading element 1, and counts a
    // class 2..10 only when its entry is a capital. ClassLetterOf returns nothing for class 1.
    std::array<char, 11> ClassList{};
    std::array<double, 11> ClassHVProp{};
    std::array<double, 11> ClassHVPce{};
    std::array<int, 11> ClassPauseTime{};
    std::array<int, 11> ClassAfterTime{};
    std::array<double, 11> ClassTimeWeight{};
    std::array<double, 11> ClassDistanceWeight{};
    std::array<double, 11> ClassODFactor{};
    std::array<char, 11> FromClassList{};
    std::array<char, 11> ToClassList{};
    std::array<double, 11> ClassSplitBias{};
    std::array<double, 11> ClassSplitMultiplier{};
    std::array<double, 11> ClassSplitToFraction{};
    std::array<double, 11> ClassSplitFromFraction{};
    // A size of 25 holds indexes 1..24.
    std::array<int, 25> CountRange{};
    // [1..10][1..8], like the attraction and occupancy strings below.
    std::array<std::array<std::string, 9>, 11> ProdString{};
    std::array<std::array<std::string, 9>, 11> AttrString{};
    std::array<std::array<std::string, 9>, 11> OccupString{};

    // Shared tables of several keys.
    FrictionTable FrictionParameters{};        // Beta, Alpha
    ModeStringTable ModeImpedanceStrings{};    // HTimesString, TTimesString, ThirdModeString
    // Level-1 logit nests: [p 1..8][nest n 1..5][place i 1..4], mode codes 'A', 'T', '3'..'8', 'N' empty.
    // The key is written over j = 4(n-1) + i.
    std::array<std::array<std::array<char, 5>, 6>, 9> NestLevel1{};
    // Level-2 nest groups: [p 1..8][group g 1..3][place i 1..4], over j = 4(g-1) + i.
    std::array<std::array<std::array<char, 5>, 4>, 9> NestLevel2{};

    // Set by every load; no key saves them. At most 30 characters, [1..8].
    std::array<std::string, 9> DemographicNames{};

    // Intersection tables, read from the four table files of the project folder.
    std::array<double, 9> KMinUnitExtensions{};  // "HCM9-14.txt" column 1, [1..8]
    std::array<double, 9> KMinValues{};          // "HCM9-14.txt" column 2, [1..8]
    std::array<double, 7> ArrivalTypeRow1{};     // "HCM9-13.txt" rows 1..4, [arrival type 1..6]
    std::array<double, 7> ArrivalTypeRow2{};     // platoon ratio of each arrival type
    std::array<double, 7> ArrivalTypeRow3{};
    std::array<double, 7> ArrivalTypeRow4{};
    std::array<double, 7> OpposingFlowPoints{};  // "HCM9-7.txt" line 1, [point 0..6]
    // "HCM9-7.txt" lines 2..13: [a 0..1][b 0..1][opposing lanes 1..3][point 0..6].
    std::array<std::array<std::array<std::array<double, 7>, 4>, 2>, 2> LeftTurnEquivalents{};
    // "HCM10-4.txt": [cross-section 0..2][lanes 1..3].
    std::array<std::array<double, 4>, 3> DispersionFactors{};

    // Set by the emission-factor load when a class after class 1 has a positive rate.
    bool EmissionClassTables = false;
};

// The store: the values plus the views of the keys that share a table.
// Copying copies the values; the views stay bound to their own store.
struct ParameterStore : ParameterValues {
    // Default construction runs the views' member initializers, binding each view to this object's
    // own tables.
    ParameterStore() = default;
    // Only the ParameterValues base is copied. The views are then built from their member
    // initializers, so they bind to the new object's tables. The implicit copy constructor would
    // be deleted because the views cannot be copied. Declaring this one also suppresses the
    // implicit move, so a move copies.
    ParameterStore(const ParameterStore& other) : ParameterValues(other) {}
    // Only the values are assigned. This store's views keep pointing at its own tables, which now
    // hold the other store's values.
    ParameterStore& operator=(const ParameterStore& other) {
        ParameterValues::operator=(other);
        return *this;
    }

    FrictionColumns Beta{FrictionParameters, 0};   // Beta[s][p], column p
    FrictionColumns Alpha{FrictionParameters, 8};  // Alpha[s][p], column 8 + p
    ModeStringsOfMode HTimesString{ModeImpedanceStrings, 1};  // [s][p], mode 1 (highway)
    ModeStringsOfMode TTimesString{ModeImpedanceStrings, 2};  // [s][p], mode 2 (transit)
    ModeStringsBySet ThirdModeString{ModeImpedanceStrings};   // [s][p][m], modes 3..8
    // Equalize reads and writes EqualizeArray[4], so a change through either name shows in both.
    FlagAlias Equalize{EqualizeArray[4]};
};

}  // namespace kez
