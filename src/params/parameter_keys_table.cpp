// The key table of "Param.txt": every key with its kind, dimensions and the
// member it fills, the lines the writer writes in their order, and the
// defaults that follow the table's regular patterns.
#include "params/parameter_keys.h"

namespace kez {
namespace {

// Each entry gives the key's name as it appears in the file, its kind, its number of indices, the
// inclusive low and high bound of each index, and an accessor returning a slot that points at the
// matching member of the store passed in, so a slot is valid only while that store lives.
// Accessors use index values unchanged: bounds 1..8 reach elements [1]..[8], never [0]. NestLevel1
// and NestLevel2 fold their flat second index into two: index 7 gives (7-1)/4+1 = 2 and (7-1)%4+1
// = 3, so NestLevel1[a][2][3]; 1..20 spans rows 1..5 and 1..12 rows 1..3, four columns each.
const ParameterKey kKeys[] = {
    {"Model", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Model; }},
    {"BalanceCode", ParameterKind::Flag, 1, {{{1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.BalanceCode[i[0]]; }},
    {"TripType", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TripType; }},
    {"DoHourAdjust", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DoHourAdjust; }},
    {"DoPurpose", ParameterKind::Flag, 1, {{{1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.DoPurpose[i[0]]; }},
    {"EqualizeArray", ParameterKind::Flag, 1, {{{1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.EqualizeArray[i[0]]; }},
    {"Full24", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Full24; }},
    {"DefaultProd", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DefaultProd; }},
    {"ModeSplit", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ModeSplit; }},
    {"Equalize", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.EqualizeArray[4]; }},
    {"Flip", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Flip; }},
    {"AdjustService", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AdjustService; }},
    {"AdjustResidential", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AdjustResidential; }},
    {"LoadTraffic", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LoadTraffic; }},
    {"Someway94", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Someway94; }},
    {"Signalized94", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Signalized94; }},
    {"UserProds", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.UserProds; }},
    {"UserAttrs", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.UserAttrs; }},
    {"UserOccups", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.UserOccups; }},
    {"UserHTimes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.UserHTimes; }},
    {"UserTTimes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.UserTTimes; }},
    {"ZoneSpread", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ZoneSpread; }},
    {"Beta", ParameterKind::Real, 2, {{{1, 10}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.Beta[i[0]][i[1]]; }},
    {"Alpha", ParameterKind::Real, 2, {{{1, 10}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.Alpha[i[0]][i[1]]; }},
    {"Iterations", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Iterations; }},
    {"Inflation", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Inflation; }},
    {"Occupancy", ParameterKind::Real, 2, {{{1, 10}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.Occupancy[i[0]][i[1]]; }},
    {"StepSize", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.StepSize; }},
    {"VCMultiplier", ParameterKind::Real, 1, {{{1, 14}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.VCMultiplier[i[0]]; }},
    {"VCExponent", ParameterKind::Real, 1, {{{1, 14}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.VCExponent[i[0]]; }},
    {"Theta", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Theta; }},
    {"TransferLimitIn", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TransferLimitIn; }},
    {"TransferLimitS2In", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TransferLimitS2In; }},
    {"TransferLimitS3In", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TransferLimitS3In; }},
    {"CoordLimitIn", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CoordLimitIn; }},
    {"StopLimitIn", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.StopLimitIn; }},
    {"Seats", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Seats; }},
    {"WaitThreshold", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.WaitThreshold; }},
    {"WaitW", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.WaitW; }},
    {"WalkWIn", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.WalkWIn; }},
    {"TransferW", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TransferW; }},
    {"WaitP", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.WaitP; }},
    {"TransferP", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TransferP; }},
    {"TransferPS2", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TransferPS2; }},
    {"TransferPS3", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TransferPS3; }},
    {"CoordP", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CoordP; }},
    {"ModeMultiplier", ParameterKind::Real, 2, {{{1, 10}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ModeMultiplier[i[0]][i[1]]; }},
    {"ModeConstant", ParameterKind::Real, 2, {{{1, 10}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ModeConstant[i[0]][i[1]]; }},
    {"ValTime", ParameterKind::Real, 2, {{{1, 10}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ValTime[i[0]][i[1]]; }},
    {"CompositeCoeff", ParameterKind::Real, 2, {{{1, 10}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.CompositeCoeff[i[0]][i[1]]; }},
    {"Coefficient", ParameterKind::Real, 3, {{{1, 10}, {1, 8}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.Coefficient[i[0]][i[1]][i[2]]; }},
    {"PCoefficient", ParameterKind::Real, 3, {{{1, 10}, {1, 8}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.PCoefficient[i[0]][i[1]][i[2]]; }},
    {"AverageProduction", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AverageProduction; }},
    {"CrossClassRates", ParameterKind::Real, 4, {{{1, 10}, {1, 8}, {1, 4}, {1, 5}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.CrossClassRates[i[0]][i[1]][i[2]][i[3]]; }},
    {"Variable1Name", ParameterKind::Text12, 1, {{{1, 2}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.Variable1Name[i[0]]; }},
    {"Variable2Name", ParameterKind::Text12, 1, {{{1, 2}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.Variable2Name[i[0]]; }},
    {"CrossClassRowName", ParameterKind::Text12, 2, {{{1, 2}, {1, 4}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.CrossClassRowName[i[0]][i[1]]; }},
    {"CrossClassColumnName", ParameterKind::Text12, 2, {{{1, 2}, {1, 5}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.CrossClassColumnName[i[0]][i[1]]; }},
    {"PercentProduction", ParameterKind::Real, 1, {{{1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.PercentProduction[i[0]]; }},
    {"AttributeSet", ParameterKind::Byte, 1, {{{1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.AttributeSet[i[0]]; }},
    {"Output", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Output; }},
    {"Resultt", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Resultt; }},
    {"Lengthds", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Lengthds; }},
    {"NodeLabl", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.NodeLabl; }},
    {"LinkLabl", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LinkLabl; }},
    {"ProdAttr", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ProdAttr; }},
    {"LinkVols", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LinkVols; }},
    {"TurnMove", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TurnMove; }},
    {"VehTrips", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.VehTrips; }},
    {"Intermediate", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Intermediate; }},
    {"DistLabl", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DistLabl; }},
    {"District", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.District; }},
    {"TransitResult", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TransitResult; }},
    {"TransferLabels", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TransferLabels; }},
    {"RouteLabels", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.RouteLabels; }},
    {"TranLinkLoads", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TranLinkLoads; }},
    {"TransferVolumes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TransferVolumes; }},
    {"Revenue", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Revenue; }},
    {"SystemStat", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.SystemStat; }},
    {"TranDist", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TranDist; }},
    {"TranTrip", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TranTrip; }},
    {"LabelFiles", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LabelFiles; }},
    {"GetVehicleTrips", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.GetVehicleTrips; }},
    {"GetPersonTrips", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.GetPersonTrips; }},
    {"SkipGeneration", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.SkipGeneration; }},
    {"LeftHand", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LeftHand; }},
    {"Select", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Select; }},
    {"AddBase", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddBase; }},
    {"AddPenalty", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddPenalty; }},
    {"StationLoads", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.StationLoads; }},
    {"DelayInfo", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DelayInfo; }},
    {"AverageTable", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AverageTable; }},
    {"ForceVines", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ForceVines; }},
    {"Composite", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Composite; }},
    {"Disutilities", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Disutilities; }},
    {"NDivideRight", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.NDivideRight; }},
    {"AreaSplitComposite", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AreaSplitComposite; }},
    {"Attract", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Attract; }},
    {"LandUse", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LandUse; }},
    {"LengthLU", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LengthLU; }},
    {"HResultt", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.HResultt; }},
    {"SummarySt", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.SummarySt; }},
    {"KezNetworkOut", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.KezNetworkOut; }},
    {"Capture", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Capture; }},
    {"PopConstraint", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.PopConstraint; }},
    {"ServiceConstraint", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ServiceConstraint; }},
    {"Deterrence", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Deterrence; }},
    {"DoLandUse", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DoLandUse; }},
    {"SelectZones", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.SelectZones; }},
    {"AddPsAndAs", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddPsAndAs; }},
    {"AddHTimes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddHTimes; }},
    {"AddTTimes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddTTimes; }},
    {"DefactoLaneCheck", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DefactoLaneCheck; }},
    {"AddTransitRoutes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddTransitRoutes; }},
    {"AddToTable", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddToTable; }},
    {"AddParams", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddParams; }},
    {"VHTClasses", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.VHTClasses; }},
    {"TripDistance", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TripDistance; }},
    {"HighwayName", ParameterKind::Text, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.HighwayName; }},
    {"TransitName", ParameterKind::Text, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TransitName; }},
    {"BaseMultiplier", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.BaseMultiplier; }},
    {"Mask", ParameterKind::Text, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Mask; }},
    {"IntermediateMask", ParameterKind::Text, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.IntermediateMask; }},
    {"ActualSpeedMultiplier", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ActualSpeedMultiplier; }},
    {"FreeSpeedMultiplier", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.FreeSpeedMultiplier; }},
    {"GivenVolHour", ParameterKind::Real, 1, {{{1, 14}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.GivenVolHour[i[0]]; }},
    {"AllowClass", ParameterKind::Flag, 1, {{{1, 14}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.AllowClass[i[0]]; }},
    {"ReliabilityConstant", ParameterKind::Real, 1, {{{1, 14}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ReliabilityConstant[i[0]]; }},
    {"ReliabilityTToExp", ParameterKind::Real, 1, {{{1, 14}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ReliabilityTToExp[i[0]]; }},
    {"ReliabilityDExp", ParameterKind::Real, 1, {{{1, 14}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ReliabilityDExp[i[0]]; }},
    {"ReliabilityCorrelation", ParameterKind::Real, 1, {{{1, 14}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ReliabilityCorrelation[i[0]]; }},
    {"IntersectionIterations", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.IntersectionIterations; }},
    {"AccelRate", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AccelRate; }},
    {"DecelRate", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DecelRate; }},
    {"HVAccelRate", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.HVAccelRate; }},
    {"HVDecelRate", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.HVDecelRate; }},
    {"LeftTurnPenalties", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LeftTurnPenalties; }},
    {"GreenYMin", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.GreenYMin; }},
    {"GreenYMinM", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.GreenYMinM; }},
    {"GreenYMinC", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.GreenYMinC; }},
    {"GreenYMinL", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.GreenYMinL; }},
    {"GreenYMax", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.GreenYMax; }},
    {"BaseSaturation", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.BaseSaturation; }},
    {"MaxOppose", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MaxOppose; }},
    {"MaxPCE", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MaxPCE; }},
    {"LeftSatAdjust", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LeftSatAdjust; }},
    {"StoppedFactor", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.StoppedFactor; }},
    {"UnitWait", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.UnitWait; }},
    {"MinorRightGap", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorRightGap; }},
    {"MajorLeftGap", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MajorLeftGap; }},
    {"MinorThroughGap", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorThroughGap; }},
    {"MaximumFs", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MaximumFs; }},
    {"SecondWayAdd", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.SecondWayAdd; }},
    {"OverFlowPeriod", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.OverFlowPeriod; }},
    {"StopPCE", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.StopPCE; }},
    {"MinimumStopCapacity", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinimumStopCapacity; }},
    {"GreenExtension", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.GreenExtension; }},
    {"IncrementalExponent", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.IncrementalExponent; }},
    {"MaxStopsX", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MaxStopsX; }},
    {"SRightWaitH", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.SRightWaitH; }},
    {"SLaneWaitH", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.SLaneWaitH; }},
    {"OppLaneWait1H", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.OppLaneWait1H; }},
    {"OSLeftWaitH", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.OSLeftWaitH; }},
    {"OppLaneWait2H", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.OppLaneWait2H; }},
    {"CAddUnitSH", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CAddUnitSH; }},
    {"CAddUnitEH", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CAddUnitEH; }},
    {"CAddUnit2H", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CAddUnit2H; }},
    {"CAddUnit3H", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CAddUnit3H; }},
    {"SLeftWaitH", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.SLeftWaitH; }},
    {"OSRightWaitH", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.OSRightWaitH; }},
    {"DelayCoeff", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DelayCoeff; }},
    {"AllWayIterations", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AllWayIterations; }},
    {"LostTimeThrough", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LostTimeThrough; }},
    {"LostTimeLeft", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LostTimeLeft; }},
    {"RightDeduct", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.RightDeduct; }},
    {"DoubleLeft", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DoubleLeft; }},
    {"EquilibriumIter", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.EquilibriumIter; }},
    {"ValTimeLU", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ValTimeLU; }},
    {"LBeta", ParameterKind::Real, 1, {{{1, 3}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.LBeta[i[0]]; }},
    {"ServiceAreaEmployee", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ServiceAreaEmployee; }},
    {"CentralTendency", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CentralTendency; }},
    {"ServiceToEmployment", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ServiceToEmployment; }},
    {"ServiceToPopulation", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ServiceToPopulation; }},
    {"AutoCostRate", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AutoCostRate; }},
    {"LandUseIter", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LandUseIter; }},
    {"SubLandUseIter", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.SubLandUseIter; }},
    {"ReToSe", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ReToSe; }},
    {"ReToBe", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ReToBe; }},
    {"PopToDU", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.PopToDU; }},
    {"Break1", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Break1; }},
    {"Break2", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Break2; }},
    {"Break3", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Break3; }},
    {"RampOneLaneCapacity", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.RampOneLaneCapacity; }},
    {"RampTwoLaneCapacity", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.RampTwoLaneCapacity; }},
    {"TotalRampPeriod", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TotalRampPeriod; }},
    {"MeteredPeriodFraction", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MeteredPeriodFraction; }},
    {"MeteredVolumeFraction", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MeteredVolumeFraction; }},
    {"QueueVCLimit", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.QueueVCLimit; }},
    {"StorageVCLimit", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.StorageVCLimit; }},
    {"MeterGreen", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MeterGreen; }},
    {"JamDensity", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.JamDensity; }},
    {"MinorRightGap94", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorRightGap94; }},
    {"MajorLeftGap94", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MajorLeftGap94; }},
    {"MinorThroughGap94", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorThroughGap94; }},
    {"MinorLeftGap", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorLeftGap; }},
    {"MajorLeftFollow", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MajorLeftFollow; }},
    {"MinorRightFollow", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorRightFollow; }},
    {"MinorThroughFollow", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorThroughFollow; }},
    {"MinorLeftFollow", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorLeftFollow; }},
    {"S5", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.S5; }},
    {"S6", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.S6; }},
    {"UnSigPeriod", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.UnSigPeriod; }},
    {"BaseSaturation94", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.BaseSaturation94; }},
    {"OneLaneOfVolume", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.OneLaneOfVolume; }},
    {"FmLaneAdjust", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.FmLaneAdjust; }},
    {"VolcPower", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.VolcPower; }},
    {"QROPower", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.QROPower; }},
    {"GqMultiplier", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.GqMultiplier; }},
    {"LTCMultiplierSingle", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LTCMultiplierSingle; }},
    {"LTCMultiplierMultiple", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LTCMultiplierMultiple; }},
    {"LTCPowerSingle", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LTCPowerSingle; }},
    {"LTCPowerMultiple", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LTCPowerMultiple; }},
    {"MoreXPower", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MoreXPower; }},
    {"KPretimed", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.KPretimed; }},
    {"MoreXPower97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MoreXPower97; }},
    {"OverflowIPower", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.OverflowIPower; }},
    {"OverflowIMultiplier", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.OverflowIMultiplier; }},
    {"LaneUtil2", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LaneUtil2; }},
    {"LaneUtil2L", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LaneUtil2L; }},
    {"LaneUtil3", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LaneUtil3; }},
    {"GreenExtra", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.GreenExtra; }},
    {"IgnoreOneWayLanes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.IgnoreOneWayLanes; }},
    {"CriticalGap", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CriticalGap; }},
    {"FollowUpS", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.FollowUpS; }},
    {"FollowUpE", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.FollowUpE; }},
    {"IdealSat97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.IdealSat97; }},
    {"AllWayDelayF", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AllWayDelayF; }},
    {"MoveUpBaseH", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MoveUpBaseH; }},
    {"MoveUpLaneH", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MoveUpLaneH; }},
    {"RightGapY", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.RightGapY; }},
    {"ThroughGapY", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ThroughGapY; }},
    {"LeftGapY", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LeftGapY; }},
    {"RightFollowY", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.RightFollowY; }},
    {"ThroughFollowY", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ThroughFollowY; }},
    {"LeftFollowY", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LeftFollowY; }},
    {"MinorR2Gap97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorR2Gap97; }},
    {"MajorL2Gap97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MajorL2Gap97; }},
    {"MinorT2Gap97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorT2Gap97; }},
    {"MinorL2Gap97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorL2Gap97; }},
    {"MinorRFollow97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorRFollow97; }},
    {"MajorLFollow97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MajorLFollow97; }},
    {"MinorTFollow97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorTFollow97; }},
    {"MinorLFollow97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorLFollow97; }},
    {"MinorR4Gap97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorR4Gap97; }},
    {"MajorL4Gap97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MajorL4Gap97; }},
    {"MinorT4Gap97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorT4Gap97; }},
    {"MinorL4Gap97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorL4Gap97; }},
    {"MinorR6Gap97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorR6Gap97; }},
    {"MajorL6Gap97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MajorL6Gap97; }},
    {"MinorT6Gap97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorT6Gap97; }},
    {"MinorL6Gap97", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinorL6Gap97; }},
    {"LeftGapY4", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LeftGapY4; }},
    {"StopHV2FollowFact", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.StopHV2FollowFact; }},
    {"StopHV1FollowFact", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.StopHV1FollowFact; }},
    {"StopHV1GapFact", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.StopHV1GapFact; }},
    {"StopHV2GapFact", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.StopHV2GapFact; }},
    {"HVAllWayFact", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.HVAllWayFact; }},
    {"SignalHVPCE", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.SignalHVPCE; }},
    {"PurpName", ParameterKind::Text4, 1, {{{1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.PurpName[i[0]]; }},
    {"PollutantName", ParameterKind::Text12, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.PollutantName[i[0]]; }},
    {"ModeNames", ParameterKind::Text12, 1, {{{1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ModeNames[i[0]]; }},
    {"Level1NestName", ParameterKind::Text12, 1, {{{1, 5}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.Level1NestName[i[0]]; }},
    {"Level2NestName", ParameterKind::Text12, 1, {{{1, 3}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.Level2NestName[i[0]]; }},
    {"ModeOccupancy", ParameterKind::Integer, 1, {{{1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ModeOccupancy[i[0]]; }},
    {"NestBias", ParameterKind::Real, 3, {{{1, 10}, {1, 8}, {1, 5}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.NestBias[i[0]][i[1]][i[2]]; }},
    {"NestConst", ParameterKind::Real, 3, {{{1, 10}, {1, 8}, {1, 5}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.NestConst[i[0]][i[1]][i[2]]; }},
    {"CombiBias", ParameterKind::Real, 3, {{{1, 10}, {1, 8}, {1, 3}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.CombiBias[i[0]][i[1]][i[2]]; }},
    {"CombiConst", ParameterKind::Real, 3, {{{1, 10}, {1, 8}, {1, 3}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.CombiConst[i[0]][i[1]][i[2]]; }},
    {"NestLevel1", ParameterKind::Flag, 2, {{{1, 8}, {1, 20}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.NestLevel1[i[0]][(i[1] - 1) / 4 + 1][(i[1] - 1) % 4 + 1]; }},
    {"NestLevel2", ParameterKind::Flag, 2, {{{1, 8}, {1, 12}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.NestLevel2[i[0]][(i[1] - 1) / 4 + 1][(i[1] - 1) % 4 + 1]; }},
    {"ModeMultipliers", ParameterKind::Real, 3, {{{1, 10}, {1, 8}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ModeMultipliers[i[0]][i[1]][i[2]]; }},
    {"ModeConstants", ParameterKind::Real, 3, {{{1, 10}, {1, 8}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ModeConstants[i[0]][i[1]][i[2]]; }},
    {"TwoWayDisutilities", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TwoWayDisutilities; }},
    {"EmailAddress", ParameterKind::Text, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.EmailAddress; }},
    {"EmailSubject", ParameterKind::Text, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.EmailSubject; }},
    {"EmailText", ParameterKind::Text, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.EmailText; }},
    {"ThroughGapY4", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ThroughGapY4; }},
    {"OneSignLeftAdjust", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.OneSignLeftAdjust; }},
    {"AssumeVolHour", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AssumeVolHour; }},
    {"AccumulateBase", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AccumulateBase; }},
    {"CascadeDirectory", ParameterKind::Text, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CascadeDirectory; }},
    {"AddVTripsDirectory", ParameterKind::Text, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddVTripsDirectory; }},
    {"AddXTimesDirectory", ParameterKind::Text, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddXTimesDirectory; }},
    {"AddVTripsPlace", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddVTripsPlace; }},
    {"CascadeTable", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CascadeTable; }},
    {"CascadeAddBase", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CascadeAddBase; }},
    {"MaximumCascades", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MaximumCascades; }},
    {"DoThirdMode", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DoThirdMode; }},
    {"DoFourthMode", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DoFourthMode; }},
    {"DoFifthMode", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DoFifthMode; }},
    {"DoSixthMode", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DoSixthMode; }},
    {"DoSeventhMode", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DoSeventhMode; }},
    {"DoEighthMode", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DoEighthMode; }},
    {"AddFourthMode", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddFourthMode; }},
    {"AddFifthMode", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddFifthMode; }},
    {"AddSixthMode", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddSixthMode; }},
    {"AddSeventhMode", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddSeventhMode; }},
    {"AddEighthMode", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddEighthMode; }},
    {"AddThirdMode", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddThirdMode; }},
    {"CascadeTimes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CascadeTimes; }},
    {"HaltAtTimes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.HaltAtTimes; }},
    {"ServiceToService", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ServiceToService; }},
    {"ServiceToBasic", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ServiceToBasic; }},
    {"AddVTripsFactor", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddVTripsFactor; }},
    {"AddFTripsFactor", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddFTripsFactor; }},
    {"NumberOfIntervals", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.NumberOfIntervals; }},
    {"IntervalMinutes", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.IntervalMinutes; }},
    {"ReportIntervalBegin", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ReportIntervalBegin; }},
    {"ReportIntervalEnd", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ReportIntervalEnd; }},
    {"DoDynamics", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DoDynamics; }},
    {"UseQueueDelays", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.UseQueueDelays; }},
    {"SpinUpWeight", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.SpinUpWeight; }},
    {"ClassDynamicPaths", ParameterKind::Flag, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassDynamicPaths[i[0]]; }},
    {"ClassModes", ParameterKind::Byte, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassModes[i[0]]; }},
    {"InterpolateRates", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.InterpolateRates; }},
    {"TransitInterval", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TransitInterval; }},
    {"IntervalAddVTrips", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.IntervalAddVTrips; }},
    {"IntervalAddFTrips", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.IntervalAddFTrips; }},
    {"SpreadNodeTimes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.SpreadNodeTimes; }},
    {"MaxThreads", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MaxThreads; }},
    {"TableRefine", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TableRefine; }},
    {"AddRTrips", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddRTrips; }},
    {"AddDTrips", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddDTrips; }},
    {"AddMTrips", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddMTrips; }},
    {"AddFTrips", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddFTrips; }},
    {"EntropyIter", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.EntropyIter; }},
    {"FratarIter", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.FratarIter; }},
    {"ODz", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ODz; }},
    {"MinODxy", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MinODxy; }},
    {"MaxODxy", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MaxODxy; }},
    {"ExcludeExternals", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ExcludeExternals; }},
    {"ODTolerance", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ODTolerance; }},
    {"ODPrecision", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ODPrecision; }},
    {"AddCounts", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddCounts; }},
    {"AddCapacity", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddCapacity; }},
    {"AddTiming", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddTiming; }},
    {"AddETimes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddETimes; }},
    {"AddCTimes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddCTimes; }},
    {"AddODMask", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddODMask; }},
    {"AddODKFactors", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddODKFactors; }},
    {"AddSplits", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AddSplits; }},
    {"LinksInclude", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LinksInclude; }},
    {"MatchTimes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MatchTimes; }},
    {"ForceGivenIntrazonals", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ForceGivenIntrazonals; }},
    {"MaxKFactor", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MaxKFactor; }},
    {"RMSChangeCriterion", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.RMSChangeCriterion; }},
    {"IgnoreOD", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.IgnoreOD; }},
    {"TurnPenalty", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TurnPenalty; }},
    {"IntervalETimes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.IntervalETimes; }},
    {"IntervalCTimes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.IntervalCTimes; }},
    {"AllowFactor", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.AllowFactor; }},
    {"UniformLinkWeights", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.UniformLinkWeights; }},
    {"SmearVolumes", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.SmearVolumes; }},
    {"LLaneGapRA", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LLaneGapRA; }},
    {"LLaneFollowRA", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LLaneFollowRA; }},
    {"RLaneGapRA", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.RLaneGapRA; }},
    {"RLaneFollowRA", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.RLaneFollowRA; }},
    {"IntraBunchHeadway", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.IntraBunchHeadway; }},
    {"CirculatingSplit", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CirculatingSplit; }},
    {"LaneGap1RA", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LaneGap1RA; }},
    {"LaneFollow1RA", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LaneFollow1RA; }},
    {"BaseInMOE", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.BaseInMOE; }},
    {"ClassAddVTripsName", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ClassAddVTripsName; }},
    {"CascadeClass", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.CascadeClass; }},
    {"ClassHVAction", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ClassHVAction; }},
    {"RefineClass", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.RefineClass; }},
    {"ThirdModeTimesClass", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ThirdModeTimesClass; }},
    {"TimeAdjust", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.TimeAdjust; }},
    {"ActuateCycleIter", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ActuateCycleIter; }},
    {"JamSpacing", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.JamSpacing; }},
    {"MPHtoFPS", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.MPHtoFPS; }},
    {"DetectorLengthT", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DetectorLengthT; }},
    {"DetectorLengthL", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DetectorLengthL; }},
    {"Bunching1", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Bunching1; }},
    {"Bunching2", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Bunching2; }},
    {"Bunching3", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Bunching3; }},
    {"Delta1", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Delta1; }},
    {"Delta2", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.Delta2; }},
    {"LostTimeL1", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.LostTimeL1; }},
    {"DisaggConstant", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.DisaggConstant; }},
    {"ReliabilityImpedance", ParameterKind::Flag, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ReliabilityImpedance; }},
    {"ReliabilityWeight", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ReliabilityWeight; }},
    {"ReliabilityIterations", ParameterKind::Integer, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.ReliabilityIterations; }},
    {"PerturbFraction", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.PerturbFraction; }},
    {"minRSquare", ParameterKind::Real, 0, {{}}, [](ParameterStore& st, const ParameterIndex& ) -> ParameterSlot { return &st.minRSquare; }},
    {"FileConversionStrings", ParameterKind::Text, 1, {{{1, 100}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.FileConversionStrings[i[0]]; }},
    {"ClassList", ParameterKind::Flag, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassList[i[0]]; }},
    {"ClassHVProp", ParameterKind::Real, 1, {{{2, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassHVProp[i[0]]; }},
    {"ClassHVPce", ParameterKind::Real, 1, {{{2, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassHVPce[i[0]]; }},
    {"ClassPauseTime", ParameterKind::Integer, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassPauseTime[i[0]]; }},
    {"ClassAfterTime", ParameterKind::Integer, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassAfterTime[i[0]]; }},
    {"ClassTimeWeight", ParameterKind::Real, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassTimeWeight[i[0]]; }},
    {"ClassDistanceWeight", ParameterKind::Real, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassDistanceWeight[i[0]]; }},
    {"ClassODFactor", ParameterKind::Real, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassODFactor[i[0]]; }},
    {"FromClassList", ParameterKind::Flag, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.FromClassList[i[0]]; }},
    {"ToClassList", ParameterKind::Flag, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ToClassList[i[0]]; }},
    {"ClassSplitBias", ParameterKind::Real, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassSplitBias[i[0]]; }},
    {"ClassSplitMultiplier", ParameterKind::Real, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassSplitMultiplier[i[0]]; }},
    {"ClassSplitToFraction", ParameterKind::Real, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassSplitToFraction[i[0]]; }},
    {"ClassSplitFromFraction", ParameterKind::Real, 1, {{{1, 10}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ClassSplitFromFraction[i[0]]; }},
    {"CountRange", ParameterKind::Integer, 1, {{{1, 24}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.CountRange[i[0]]; }},
    {"ProdString", ParameterKind::Text, 2, {{{1, 10}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ProdString[i[0]][i[1]]; }},
    {"AttrString", ParameterKind::Text, 2, {{{1, 10}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.AttrString[i[0]][i[1]]; }},
    {"OccupString", ParameterKind::Text, 2, {{{1, 10}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.OccupString[i[0]][i[1]]; }},
    {"HTimesString", ParameterKind::Text, 2, {{{1, 10}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.HTimesString[i[0]][i[1]]; }},
    {"TTimesString", ParameterKind::Text, 2, {{{1, 10}, {1, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.TTimesString[i[0]][i[1]]; }},
    {"ThirdModeString", ParameterKind::Text, 3, {{{1, 10}, {1, 8}, {3, 8}}}, [](ParameterStore& st, const ParameterIndex& i) -> ParameterSlot { return &st.ThirdModeString[i[0]][i[1]][i[2]]; }},
    {"FixedLamda", ParameterKind::Flag, 0, {}, nullptr},
    {"MinAssignTime", ParameterKind::Real, 0, {}, nullptr},
    {"MaxAssignTime", ParameterKind::Real, 0, {}, nullptr},
    {"EntropyDamping", ParameterKind::Real, 0, {}, nullptr},
    {"Add3rdModeClass", ParameterKind::Flag, 0, {}, nullptr},
    {"Create3rdModeClass", ParameterKind::Flag, 0, {}, nullptr},
};
// The assertion checks only how many entries there are, not their order, so adding or removing a
// key means changing kParameterKeyCount with it. The count includes the last six entries, which
// have empty bounds and a null accessor: nothing in the store is filled for them, any code that
// looks one up must test the accessor before calling it, and none of the six appears in kLineForms
// below.
static_assert(sizeof kKeys / sizeof kKeys[0] == kParameterKeyCount);

// Each entry names a key, then a first and last index and a group size; ParameterKeyId::None marks
// a line with no key. For a key with several indices the range covers only the last index: Beta
// 1..8 matches its second bound and ThirdModeString 3..8 its third. Each range divides evenly by
// its group size, e.g. FileConversionStrings 1..100 by 5 gives 20 groups. A key may be split
// across entries, as VCMultiplier 1..7 and 8..14 with VCExponent between. EqualizeArray covers
// only 5..8, and its element 4 is the Equalize key's target. ClassPauseTime, ClassAfterTime and
// ClassODFactor start at 2 although their keys allow 1.
const ParameterLineForm kLineForms[] = {
    {ParameterKeyId::Model, 0, 0, 0},
    {ParameterKeyId::BalanceCode, 1, 8, 8},
    {ParameterKeyId::TripType, 0, 0, 0},
    {ParameterKeyId::DoHourAdjust, 0, 0, 0},
    {ParameterKeyId::DoPurpose, 1, 8, 8},
    {ParameterKeyId::EqualizeArray, 5, 8, 4},
    {ParameterKeyId::Full24, 0, 0, 0},
    {ParameterKeyId::DefaultProd, 0, 0, 0},
    {ParameterKeyId::ModeSplit, 0, 0, 0},
    {ParameterKeyId::Equalize, 0, 0, 0},
    {ParameterKeyId::Flip, 0, 0, 0},
    {ParameterKeyId::AdjustService, 0, 0, 0},
    {ParameterKeyId::AdjustResidential, 0, 0, 0},
    {ParameterKeyId::LoadTraffic, 0, 0, 0},
    {ParameterKeyId::Someway94, 0, 0, 0},
    {ParameterKeyId::Signalized94, 0, 0, 0},
    {ParameterKeyId::UserProds, 0, 0, 0},
    {ParameterKeyId::UserAttrs, 0, 0, 0},
    {ParameterKeyId::UserOccups, 0, 0, 0},
    {ParameterKeyId::UserHTimes, 0, 0, 0},
    {ParameterKeyId::UserTTimes, 0, 0, 0},
    {ParameterKeyId::ZoneSpread, 0, 0, 0},
    {ParameterKeyId::Beta, 1, 8, 8},
    {ParameterKeyId::Alpha, 1, 8, 8},
    {ParameterKeyId::Iterations, 0, 0, 0},
    {ParameterKeyId::Inflation, 0, 0, 0},
    {ParameterKeyId::Occupancy, 1, 8, 8},
    {ParameterKeyId::StepSize, 0, 0, 0},
    {ParameterKeyId::VCMultiplier, 1, 7, 7},
    {ParameterKeyId::VCExponent, 1, 7, 7},
    {ParameterKeyId::VCMultiplier, 8, 14, 7},
    {ParameterKeyId::VCExponent, 8, 14, 7},
    {ParameterKeyId::Theta, 0, 0, 0},
    {ParameterKeyId::TransferLimitIn, 0, 0, 0},
    {ParameterKeyId::TransferLimitS2In, 0, 0, 0},
    {ParameterKeyId::TransferLimitS3In, 0, 0, 0},
    {ParameterKeyId::CoordLimitIn, 0, 0, 0},
    {ParameterKeyId::StopLimitIn, 0, 0, 0},
    {ParameterKeyId::Seats, 0, 0, 0},
    {ParameterKeyId::WaitThreshold, 0, 0, 0},
    {ParameterKeyId::WaitW, 0, 0, 0},
    {ParameterKeyId::WalkWIn, 0, 0, 0},
    {ParameterKeyId::TransferW, 0, 0, 0},
    {ParameterKeyId::WaitP, 0, 0, 0},
    {ParameterKeyId::TransferP, 0, 0, 0},
    {ParameterKeyId::TransferPS2, 0, 0, 0},
    {ParameterKeyId::TransferPS3, 0, 0, 0},
    {ParameterKeyId::CoordP, 0, 0, 0},
    {ParameterKeyId::ModeMultiplier, 1, 8, 8},
    {ParameterKeyId::ModeConstant, 1, 8, 8},
    {ParameterKeyId::ValTime, 1, 8, 8},
    {ParameterKeyId::CompositeCoeff, 1, 8, 8},
    {ParameterKeyId::Coefficient, 1, 8, 8},
    {ParameterKeyId::PCoefficient, 1, 8, 8},
    {ParameterKeyId::AverageProduction, 0, 0, 0},
    {ParameterKeyId::CrossClassRates, 1, 5, 5},
    {ParameterKeyId::Variable1Name, 1, 2, 2},
    {ParameterKeyId::Variable2Name, 1, 2, 2},
    {ParameterKeyId::CrossClassRowName, 1, 4, 4},
    {ParameterKeyId::CrossClassColumnName, 1, 5, 5},
    {ParameterKeyId::PercentProduction, 1, 8, 8},
    {ParameterKeyId::AttributeSet, 1, 8, 8},
    {ParameterKeyId::Output, 0, 0, 0},
    {ParameterKeyId::Resultt, 0, 0, 0},
    {ParameterKeyId::Lengthds, 0, 0, 0},
    {ParameterKeyId::NodeLabl, 0, 0, 0},
    {ParameterKeyId::LinkLabl, 0, 0, 0},
    {ParameterKeyId::ProdAttr, 0, 0, 0},
    {ParameterKeyId::LinkVols, 0, 0, 0},
    {ParameterKeyId::TurnMove, 0, 0, 0},
    {ParameterKeyId::VehTrips, 0, 0, 0},
    {ParameterKeyId::Intermediate, 0, 0, 0},
    {ParameterKeyId::DistLabl, 0, 0, 0},
    {ParameterKeyId::District, 0, 0, 0},
    {ParameterKeyId::TransitResult, 0, 0, 0},
    {ParameterKeyId::TransferLabels, 0, 0, 0},
    {ParameterKeyId::RouteLabels, 0, 0, 0},
    {ParameterKeyId::TranLinkLoads, 0, 0, 0},
    {ParameterKeyId::TransferVolumes, 0, 0, 0},
    {ParameterKeyId::Revenue, 0, 0, 0},
    {ParameterKeyId::SystemStat, 0, 0, 0},
    {ParameterKeyId::TranDist, 0, 0, 0},
    {ParameterKeyId::TranTrip, 0, 0, 0},
    {ParameterKeyId::LabelFiles, 0, 0, 0},
    {ParameterKeyId::GetVehicleTrips, 0, 0, 0},
    {ParameterKeyId::GetPersonTrips, 0, 0, 0},
    {ParameterKeyId::SkipGeneration, 0, 0, 0},
    {ParameterKeyId::LeftHand, 0, 0, 0},
    {ParameterKeyId::Select, 0, 0, 0},
    {ParameterKeyId::AddBase, 0, 0, 0},
    {ParameterKeyId::AddPenalty, 0, 0, 0},
    {ParameterKeyId::StationLoads, 0, 0, 0},
    {ParameterKeyId::DelayInfo, 0, 0, 0},
    {ParameterKeyId::AverageTable, 0, 0, 0},
    {ParameterKeyId::ForceVines, 0, 0, 0},
    {ParameterKeyId::Composite, 0, 0, 0},
    {ParameterKeyId::Disutilities, 0, 0, 0},
    {ParameterKeyId::NDivideRight, 0, 0, 0},
    {ParameterKeyId::AreaSplitComposite, 0, 0, 0},
    {ParameterKeyId::Attract, 0, 0, 0},
    {ParameterKeyId::LandUse, 0, 0, 0},
    {ParameterKeyId::LengthLU, 0, 0, 0},
    {ParameterKeyId::HResultt, 0, 0, 0},
    {ParameterKeyId::SummarySt, 0, 0, 0},
    {ParameterKeyId::KezNetworkOut, 0, 0, 0},
    {ParameterKeyId::Capture, 0, 0, 0},
    {ParameterKeyId::PopConstraint, 0, 0, 0},
    {ParameterKeyId::ServiceConstraint, 0, 0, 0},
    {ParameterKeyId::Deterrence, 0, 0, 0},
    {ParameterKeyId::DoLandUse, 0, 0, 0},
    {ParameterKeyId::SelectZones, 0, 0, 0},
    {ParameterKeyId::AddPsAndAs, 0, 0, 0},
    {ParameterKeyId::AddHTimes, 0, 0, 0},
    {ParameterKeyId::AddTTimes, 0, 0, 0},
    {ParameterKeyId::DefactoLaneCheck, 0, 0, 0},
    {ParameterKeyId::AddTransitRoutes, 0, 0, 0},
    {ParameterKeyId::AddToTable, 0, 0, 0},
    {ParameterKeyId::AddParams, 0, 0, 0},
    {ParameterKeyId::VHTClasses, 0, 0, 0},
    {ParameterKeyId::TripDistance, 0, 0, 0},
    {ParameterKeyId::HighwayName, 0, 0, 0},
    {ParameterKeyId::TransitName, 0, 0, 0},
    {ParameterKeyId::BaseMultiplier, 0, 0, 0},
    {ParameterKeyId::Mask, 0, 0, 0},
    {ParameterKeyId::IntermediateMask, 0, 0, 0},
    {ParameterKeyId::ActualSpeedMultiplier, 0, 0, 0},
    {ParameterKeyId::FreeSpeedMultiplier, 0, 0, 0},
    {ParameterKeyId::GivenVolHour, 1, 7, 7},
    {ParameterKeyId::AllowClass, 1, 7, 7},
    {ParameterKeyId::GivenVolHour, 8, 14, 7},
    {ParameterKeyId::AllowClass, 8, 14, 7},
    {ParameterKeyId::ReliabilityConstant, 1, 7, 7},
    {ParameterKeyId::ReliabilityConstant, 8, 14, 7},
    {ParameterKeyId::ReliabilityTToExp, 1, 7, 7},
    {ParameterKeyId::ReliabilityTToExp, 8, 14, 7},
    {ParameterKeyId::ReliabilityDExp, 1, 7, 7},
    {ParameterKeyId::ReliabilityDExp, 8, 14, 7},
    {ParameterKeyId::ReliabilityCorrelation, 1, 7, 7},
    {ParameterKeyId::ReliabilityCorrelation, 8, 14, 7},
    {ParameterKeyId::IntersectionIterations, 0, 0, 0},
    {ParameterKeyId::AccelRate, 0, 0, 0},
    {ParameterKeyId::DecelRate, 0, 0, 0},
    {ParameterKeyId::HVAccelRate, 0, 0, 0},
    {ParameterKeyId::HVDecelRate, 0, 0, 0},
    {ParameterKeyId::LeftTurnPenalties, 0, 0, 0},
    {ParameterKeyId::GreenYMin, 0, 0, 0},
    {ParameterKeyId::GreenYMinM, 0, 0, 0},
    {ParameterKeyId::GreenYMinC, 0, 0, 0},
    {ParameterKeyId::GreenYMinL, 0, 0, 0},
    {ParameterKeyId::GreenYMax, 0, 0, 0},
    {ParameterKeyId::BaseSaturation, 0, 0, 0},
    {ParameterKeyId::MaxOppose, 0, 0, 0},
    {ParameterKeyId::MaxPCE, 0, 0, 0},
    {ParameterKeyId::LeftSatAdjust, 0, 0, 0},
    {ParameterKeyId::StoppedFactor, 0, 0, 0},
    {ParameterKeyId::UnitWait, 0, 0, 0},
    {ParameterKeyId::MinorRightGap, 0, 0, 0},
    {ParameterKeyId::MajorLeftGap, 0, 0, 0},
    {ParameterKeyId::MinorThroughGap, 0, 0, 0},
    {ParameterKeyId::MaximumFs, 0, 0, 0},
    {ParameterKeyId::SecondWayAdd, 0, 0, 0},
    {ParameterKeyId::OverFlowPeriod, 0, 0, 0},
    {ParameterKeyId::StopPCE, 0, 0, 0},
    {ParameterKeyId::MinimumStopCapacity, 0, 0, 0},
    {ParameterKeyId::GreenExtension, 0, 0, 0},
    {ParameterKeyId::IncrementalExponent, 0, 0, 0},
    {ParameterKeyId::MaxStopsX, 0, 0, 0},
    {ParameterKeyId::SRightWaitH, 0, 0, 0},
    {ParameterKeyId::SLaneWaitH, 0, 0, 0},
    {ParameterKeyId::OppLaneWait1H, 0, 0, 0},
    {ParameterKeyId::OSLeftWaitH, 0, 0, 0},
    {ParameterKeyId::OppLaneWait2H, 0, 0, 0},
    {ParameterKeyId::CAddUnitSH, 0, 0, 0},
    {ParameterKeyId::CAddUnitEH, 0, 0, 0},
    {ParameterKeyId::CAddUnit2H, 0, 0, 0},
    {ParameterKeyId::CAddUnit3H, 0, 0, 0},
    {ParameterKeyId::SLeftWaitH, 0, 0, 0},
    {ParameterKeyId::OSRightWaitH, 0, 0, 0},
    {ParameterKeyId::DelayCoeff, 0, 0, 0},
    {ParameterKeyId::AllWayIterations, 0, 0, 0},
    {ParameterKeyId::LostTimeThrough, 0, 0, 0},
    {ParameterKeyId::LostTimeLeft, 0, 0, 0},
    {ParameterKeyId::RightDeduct, 0, 0, 0},
    {ParameterKeyId::DoubleLeft, 0, 0, 0},
    {ParameterKeyId::EquilibriumIter, 0, 0, 0},
    {ParameterKeyId::ValTimeLU, 0, 0, 0},
    {ParameterKeyId::LBeta, 1, 3, 3},
    {ParameterKeyId::ServiceAreaEmployee, 0, 0, 0},
    {ParameterKeyId::CentralTendency, 0, 0, 0},
    {ParameterKeyId::ServiceToEmployment, 0, 0, 0},
    {ParameterKeyId::ServiceToPopulation, 0, 0, 0},
    {ParameterKeyId::AutoCostRate, 0, 0, 0},
    {ParameterKeyId::LandUseIter, 0, 0, 0},
    {ParameterKeyId::SubLandUseIter, 0, 0, 0},
    {ParameterKeyId::ReToSe, 0, 0, 0},
    {ParameterKeyId::ReToBe, 0, 0, 0},
    {ParameterKeyId::PopToDU, 0, 0, 0},
    {ParameterKeyId::Break1, 0, 0, 0},
    {ParameterKeyId::Break2, 0, 0, 0},
    {ParameterKeyId::Break3, 0, 0, 0},
    {ParameterKeyId::RampOneLaneCapacity, 0, 0, 0},
    {ParameterKeyId::RampTwoLaneCapacity, 0, 0, 0},
    {ParameterKeyId::TotalRampPeriod, 0, 0, 0},
    {ParameterKeyId::MeteredPeriodFraction, 0, 0, 0},
    {ParameterKeyId::MeteredVolumeFraction, 0, 0, 0},
    {ParameterKeyId::QueueVCLimit, 0, 0, 0},
    {ParameterKeyId::StorageVCLimit, 0, 0, 0},
    {ParameterKeyId::MeterGreen, 0, 0, 0},
    {ParameterKeyId::JamDensity, 0, 0, 0},
    {ParameterKeyId::MinorRightGap94, 0, 0, 0},
    {ParameterKeyId::MajorLeftGap94, 0, 0, 0},
    {ParameterKeyId::MinorThroughGap94, 0, 0, 0},
    {ParameterKeyId::MinorLeftGap, 0, 0, 0},
    {ParameterKeyId::MajorLeftFollow, 0, 0, 0},
    {ParameterKeyId::MinorRightFollow, 0, 0, 0},
    {ParameterKeyId::MinorThroughFollow, 0, 0, 0},
    {ParameterKeyId::MinorLeftFollow, 0, 0, 0},
    {ParameterKeyId::S5, 0, 0, 0},
    {ParameterKeyId::S6, 0, 0, 0},
    {ParameterKeyId::UnSigPeriod, 0, 0, 0},
    {ParameterKeyId::BaseSaturation94, 0, 0, 0},
    {ParameterKeyId::OneLaneOfVolume, 0, 0, 0},
    {ParameterKeyId::FmLaneAdjust, 0, 0, 0},
    {ParameterKeyId::VolcPower, 0, 0, 0},
    {ParameterKeyId::QROPower, 0, 0, 0},
    {ParameterKeyId::GqMultiplier, 0, 0, 0},
    {ParameterKeyId::LTCMultiplierSingle, 0, 0, 0},
    {ParameterKeyId::LTCMultiplierMultiple, 0, 0, 0},
    {ParameterKeyId::LTCPowerSingle, 0, 0, 0},
    {ParameterKeyId::LTCPowerMultiple, 0, 0, 0},
    {ParameterKeyId::MoreXPower, 0, 0, 0},
    {ParameterKeyId::KPretimed, 0, 0, 0},
    {ParameterKeyId::MoreXPower97, 0, 0, 0},
    {ParameterKeyId::OverflowIPower, 0, 0, 0},
    {ParameterKeyId::OverflowIMultiplier, 0, 0, 0},
    {ParameterKeyId::LaneUtil2, 0, 0, 0},
    {ParameterKeyId::LaneUtil2L, 0, 0, 0},
    {ParameterKeyId::LaneUtil3, 0, 0, 0},
    {ParameterKeyId::GreenExtra, 0, 0, 0},
    {ParameterKeyId::IgnoreOneWayLanes, 0, 0, 0},
    {ParameterKeyId::CriticalGap, 0, 0, 0},
    {ParameterKeyId::FollowUpS, 0, 0, 0},
    {ParameterKeyId::FollowUpE, 0, 0, 0},
    {ParameterKeyId::IdealSat97, 0, 0, 0},
    {ParameterKeyId::AllWayDelayF, 0, 0, 0},
    {ParameterKeyId::MoveUpBaseH, 0, 0, 0},
    {ParameterKeyId::MoveUpLaneH, 0, 0, 0},
    {ParameterKeyId::RightGapY, 0, 0, 0},
    {ParameterKeyId::ThroughGapY, 0, 0, 0},
    {ParameterKeyId::LeftGapY, 0, 0, 0},
    {ParameterKeyId::RightFollowY, 0, 0, 0},
    {ParameterKeyId::ThroughFollowY, 0, 0, 0},
    {ParameterKeyId::LeftFollowY, 0, 0, 0},
    {ParameterKeyId::MinorR2Gap97, 0, 0, 0},
    {ParameterKeyId::MajorL2Gap97, 0, 0, 0},
    {ParameterKeyId::MinorT2Gap97, 0, 0, 0},
    {ParameterKeyId::MinorL2Gap97, 0, 0, 0},
    {ParameterKeyId::MinorRFollow97, 0, 0, 0},
    {ParameterKeyId::MajorLFollow97, 0, 0, 0},
    {ParameterKeyId::MinorTFollow97, 0, 0, 0},
    {ParameterKeyId::MinorLFollow97, 0, 0, 0},
    {ParameterKeyId::MinorR4Gap97, 0, 0, 0},
    {ParameterKeyId::MajorL4Gap97, 0, 0, 0},
    {ParameterKeyId::MinorT4Gap97, 0, 0, 0},
    {ParameterKeyId::MinorL4Gap97, 0, 0, 0},
    {ParameterKeyId::MinorR6Gap97, 0, 0, 0},
    {ParameterKeyId::MajorL6Gap97, 0, 0, 0},
    {ParameterKeyId::MinorT6Gap97, 0, 0, 0},
    {ParameterKeyId::MinorL6Gap97, 0, 0, 0},
    {ParameterKeyId::LeftGapY4, 0, 0, 0},
    {ParameterKeyId::StopHV2FollowFact, 0, 0, 0},
    {ParameterKeyId::StopHV1FollowFact, 0, 0, 0},
    {ParameterKeyId::StopHV1GapFact, 0, 0, 0},
    {ParameterKeyId::StopHV2GapFact, 0, 0, 0},
    {ParameterKeyId::HVAllWayFact, 0, 0, 0},
    {ParameterKeyId::SignalHVPCE, 0, 0, 0},
    {ParameterKeyId::PurpName, 1, 8, 8},
    {ParameterKeyId::PollutantName, 1, 10, 10},
    {ParameterKeyId::ModeNames, 1, 8, 8},
    {ParameterKeyId::Level1NestName, 1, 5, 5},
    {ParameterKeyId::Level2NestName, 1, 3, 3},
    {ParameterKeyId::ModeOccupancy, 1, 8, 8},
    {ParameterKeyId::NestBias, 1, 5, 5},
    {ParameterKeyId::NestConst, 1, 5, 5},
    {ParameterKeyId::CombiBias, 1, 3, 3},
    {ParameterKeyId::CombiConst, 1, 3, 3},
    {ParameterKeyId::NestLevel1, 1, 20, 20},
    {ParameterKeyId::NestLevel2, 1, 12, 12},
    {ParameterKeyId::ModeMultipliers, 1, 8, 8},
    {ParameterKeyId::ModeConstants, 1, 8, 8},
    {ParameterKeyId::None, 0, 0, 0},  // one empty line
    {ParameterKeyId::TwoWayDisutilities, 0, 0, 0},
    {ParameterKeyId::EmailAddress, 0, 0, 0},
    {ParameterKeyId::EmailSubject, 0, 0, 0},
    {ParameterKeyId::EmailText, 0, 0, 0},
    {ParameterKeyId::ThroughGapY4, 0, 0, 0},
    {ParameterKeyId::OneSignLeftAdjust, 0, 0, 0},
    {ParameterKeyId::AssumeVolHour, 0, 0, 0},
    {ParameterKeyId::AccumulateBase, 0, 0, 0},
    {ParameterKeyId::CascadeDirectory, 0, 0, 0},
    {ParameterKeyId::AddVTripsDirectory, 0, 0, 0},
    {ParameterKeyId::AddXTimesDirectory, 0, 0, 0},
    {ParameterKeyId::AddVTripsPlace, 0, 0, 0},
    {ParameterKeyId::CascadeTable, 0, 0, 0},
    {ParameterKeyId::CascadeAddBase, 0, 0, 0},
    {ParameterKeyId::MaximumCascades, 0, 0, 0},
    {ParameterKeyId::DoThirdMode, 0, 0, 0},
    {ParameterKeyId::DoFourthMode, 0, 0, 0},
    {ParameterKeyId::DoFifthMode, 0, 0, 0},
    {ParameterKeyId::DoSixthMode, 0, 0, 0},
    {ParameterKeyId::DoSeventhMode, 0, 0, 0},
    {ParameterKeyId::DoEighthMode, 0, 0, 0},
    {ParameterKeyId::AddFourthMode, 0, 0, 0},
    {ParameterKeyId::AddFifthMode, 0, 0, 0},
    {ParameterKeyId::AddSixthMode, 0, 0, 0},
    {ParameterKeyId::AddSeventhMode, 0, 0, 0},
    {ParameterKeyId::AddEighthMode, 0, 0, 0},
    {ParameterKeyId::AddThirdMode, 0, 0, 0},
    {ParameterKeyId::CascadeTimes, 0, 0, 0},
    {ParameterKeyId::HaltAtTimes, 0, 0, 0},
    {ParameterKeyId::ServiceToService, 0, 0, 0},
    {ParameterKeyId::ServiceToBasic, 0, 0, 0},
    {ParameterKeyId::AddVTripsFactor, 0, 0, 0},
    {ParameterKeyId::AddFTripsFactor, 0, 0, 0},
    {ParameterKeyId::NumberOfIntervals, 0, 0, 0},
    {ParameterKeyId::IntervalMinutes, 0, 0, 0},
    {ParameterKeyId::ReportIntervalBegin, 0, 0, 0},
    {ParameterKeyId::ReportIntervalEnd, 0, 0, 0},
    {ParameterKeyId::DoDynamics, 0, 0, 0},
    {ParameterKeyId::UseQueueDelays, 0, 0, 0},
    {ParameterKeyId::SpinUpWeight, 0, 0, 0},
    {ParameterKeyId::ClassDynamicPaths, 1, 10, 10},
    {ParameterKeyId::ClassModes, 1, 10, 10},
    {ParameterKeyId::InterpolateRates, 0, 0, 0},
    {ParameterKeyId::TransitInterval, 0, 0, 0},
    {ParameterKeyId::IntervalAddVTrips, 0, 0, 0},
    {ParameterKeyId::IntervalAddFTrips, 0, 0, 0},
    {ParameterKeyId::SpreadNodeTimes, 0, 0, 0},
    {ParameterKeyId::MaxThreads, 0, 0, 0},
    {ParameterKeyId::TableRefine, 0, 0, 0},
    {ParameterKeyId::AddRTrips, 0, 0, 0},
    {ParameterKeyId::AddDTrips, 0, 0, 0},
    {ParameterKeyId::AddMTrips, 0, 0, 0},
    {ParameterKeyId::AddFTrips, 0, 0, 0},
    {ParameterKeyId::EntropyIter, 0, 0, 0},
    {ParameterKeyId::FratarIter, 0, 0, 0},
    {ParameterKeyId::ODz, 0, 0, 0},
    {ParameterKeyId::MinODxy, 0, 0, 0},
    {ParameterKeyId::MaxODxy, 0, 0, 0},
    {ParameterKeyId::ExcludeExternals, 0, 0, 0},
    {ParameterKeyId::ODTolerance, 0, 0, 0},
    {ParameterKeyId::ODPrecision, 0, 0, 0},
    {ParameterKeyId::AddCounts, 0, 0, 0},
    {ParameterKeyId::AddCapacity, 0, 0, 0},
    {ParameterKeyId::AddTiming, 0, 0, 0},
    {ParameterKeyId::AddETimes, 0, 0, 0},
    {ParameterKeyId::AddCTimes, 0, 0, 0},
    {ParameterKeyId::AddODMask, 0, 0, 0},
    {ParameterKeyId::AddODKFactors, 0, 0, 0},
    {ParameterKeyId::AddSplits, 0, 0, 0},
    {ParameterKeyId::LinksInclude, 0, 0, 0},
    {ParameterKeyId::MatchTimes, 0, 0, 0},
    {ParameterKeyId::ForceGivenIntrazonals, 0, 0, 0},
    {ParameterKeyId::MaxKFactor, 0, 0, 0},
    {ParameterKeyId::RMSChangeCriterion, 0, 0, 0},
    {ParameterKeyId::IgnoreOD, 0, 0, 0},
    {ParameterKeyId::TurnPenalty, 0, 0, 0},
    {ParameterKeyId::IntervalETimes, 0, 0, 0},
    {ParameterKeyId::IntervalCTimes, 0, 0, 0},
    {ParameterKeyId::AllowFactor, 0, 0, 0},
    {ParameterKeyId::UniformLinkWeights, 0, 0, 0},
    {ParameterKeyId::SmearVolumes, 0, 0, 0},
    {ParameterKeyId::LLaneGapRA, 0, 0, 0},
    {ParameterKeyId::LLaneFollowRA, 0, 0, 0},
    {ParameterKeyId::RLaneGapRA, 0, 0, 0},
    {ParameterKeyId::RLaneFollowRA, 0, 0, 0},
    {ParameterKeyId::IntraBunchHeadway, 0, 0, 0},
    {ParameterKeyId::CirculatingSplit, 0, 0, 0},
    {ParameterKeyId::LaneGap1RA, 0, 0, 0},
    {ParameterKeyId::LaneFollow1RA, 0, 0, 0},
    {ParameterKeyId::BaseInMOE, 0, 0, 0},
    {ParameterKeyId::ClassAddVTripsName, 0, 0, 0},
    {ParameterKeyId::CascadeClass, 0, 0, 0},
    {ParameterKeyId::ClassHVAction, 0, 0, 0},
    {ParameterKeyId::RefineClass, 0, 0, 0},
    {ParameterKeyId::ThirdModeTimesClass, 0, 0, 0},
    {ParameterKeyId::TimeAdjust, 0, 0, 0},
    {ParameterKeyId::ActuateCycleIter, 0, 0, 0},
    {ParameterKeyId::JamSpacing, 0, 0, 0},
    {ParameterKeyId::MPHtoFPS, 0, 0, 0},
    {ParameterKeyId::DetectorLengthT, 0, 0, 0},
    {ParameterKeyId::DetectorLengthL, 0, 0, 0},
    {ParameterKeyId::Bunching1, 0, 0, 0},
    {ParameterKeyId::Bunching2, 0, 0, 0},
    {ParameterKeyId::Bunching3, 0, 0, 0},
    {ParameterKeyId::Delta1, 0, 0, 0},
    {ParameterKeyId::Delta2, 0, 0, 0},
    {ParameterKeyId::LostTimeL1, 0, 0, 0},
    {ParameterKeyId::DisaggConstant, 0, 0, 0},
    {ParameterKeyId::ReliabilityImpedance, 0, 0, 0},
    {ParameterKeyId::ReliabilityWeight, 0, 0, 0},
    {ParameterKeyId::ReliabilityIterations, 0, 0, 0},
    {ParameterKeyId::PerturbFraction, 0, 0, 0},
    {ParameterKeyId::minRSquare, 0, 0, 0},
    {ParameterKeyId::FileConversionStrings, 1, 100, 5},
    {ParameterKeyId::ClassList, 1, 10, 10},
    {ParameterKeyId::ClassHVProp, 2, 10, 9},
    {ParameterKeyId::ClassHVPce, 2, 10, 9},
    {ParameterKeyId::ClassPauseTime, 2, 10, 9},
    {ParameterKeyId::ClassAfterTime, 2, 10, 9},
    // Class 1's weights are read by the paths like those of the other classes.
    {ParameterKeyId::ClassTimeWeight, 1, 10, 10},
    {ParameterKeyId::ClassDistanceWeight, 1, 10, 10},
    {ParameterKeyId::ClassODFactor, 2, 10, 9},
    {ParameterKeyId::FromClassList, 1, 10, 10},
    {ParameterKeyId::ToClassList, 1, 10, 10},
    {ParameterKeyId::ClassSplitBias, 1, 10, 10},
    {ParameterKeyId::ClassSplitMultiplier, 1, 10, 10},
    {ParameterKeyId::ClassSplitToFraction, 1, 10, 10},
    {ParameterKeyId::ClassSplitFromFraction, 1, 10, 10},
    {ParameterKeyId::CountRange, 1, 24, 8},
    {ParameterKeyId::ProdString, 1, 8, 1},
    {ParameterKeyId::AttrString, 1, 8, 1},
    {ParameterKeyId::OccupString, 1, 8, 1},
    {ParameterKeyId::HTimesString, 1, 8, 1},
    {ParameterKeyId::TTimesString, 1, 8, 1},
    {ParameterKeyId::ThirdModeString, 3, 8, 1},
};

}  // namespace

// The span covers the whole static table, so it stays valid for the life of the program, holds
// exactly the kParameterKeyCount entries checked above, and gives callers read-only entries in the
// same order as kKeys.
std::span<const ParameterKey> ParameterKeys() { return kKeys; }

// This span also has static storage, but it does not hold one entry per key: some keys appear
// twice with split ranges, the None entry carries no key, and the six keys without an accessor
// never appear. Code that walks it must not assume that a key's position or number of appearances
// here matches kKeys.
std::span<const ParameterLineForm> ParameterLineForms() { return kLineForms; }

// Fills only the members and index ranges named below and leaves every other element of the store
// as it was; any value already held in these elements, for example one read in earlier, is
// overwritten. No two statements write the same element, so their order can change freely. Flag
// members receive characters, Integer and Byte members numbers, Real members doubles, and Text
// members strings, matching each key's kind in kKeys. Every loop stays inside that key's bounds in
// kKeys, and a new loop must as well, because these subscripts use the same 1-based layout as the
// accessors.
void SetRegularParameterDefaults(ParameterStore& st) {
    // Only indices 5..8 get a default. BalanceCode's bounds are 1..8, so elements 1..4 keep
    // whatever they held before this call.
    for (int a = 5; a <= 8; ++a)
        st.BalanceCode[a] = 'P';
    // DoPurpose uses the same split as BalanceCode: indices 5..8 become 'N' and 1..4 are left
    // untouched.
    for (int a = 5; a <= 8; ++a)
        st.DoPurpose[a] = 'N';
    // UserHTimes and UserTTimes are the only User flags given a default; UserProds, UserAttrs and
    // UserOccups, which sit next to them in kKeys, are not set by this function.
    st.UserHTimes = 'N';
    st.UserTTimes = 'N';
    // Beta's bounds are [1..10][1..8]. The loops cover every first index but only second indices
    // 5..8, so 10 × 4 = 40 elements become 0.1, and the 40 elements with second index 1..4 keep
    // their prior values.
    for (int a = 1; a <= 10; ++a)
        for (int b = 5; b <= 8; ++b)
            st.Beta[a][b] = 0.1;
    // Alpha follows Beta's pattern over the same [1..10][5..8] block: 40 elements set to 2.0, with
    // second indices 1..4 left alone.
    for (int a = 1; a <= 10; ++a)
        for (int b = 5; b <= 8; ++b)
            st.Alpha[a][b] = 2.0;
    // Occupancy uses the same [1..10][5..8] block of 40 elements, each set to 1.0; second indices
    // 1..4 are not touched.
    for (int a = 1; a <= 10; ++a)
        for (int b = 5; b <= 8; ++b)
            st.Occupancy[a][b] = 1.0;
    // StepSize is a scalar Real key and is the only scalar between Alpha and VCMultiplier in kKeys
    // to get a default; Iterations and Inflation are left as they were.
    st.StepSize = 1.0;
    // Only the upper part 8..14 of VCMultiplier's 1..14 bounds is set, the same range as its
    // second entry in kLineForms. That is 7 elements of 0.71; elements 1..7 keep their prior
    // values.
    for (int a = 8; a <= 14; ++a)
        st.VCMultiplier[a] = 0.71;
    // VCExponent mirrors VCMultiplier: its elements 8..14 become 2.1 and 1..7 are untouched.
    for (int a = 8; a <= 14; ++a)
        st.VCExponent[a] = 2.1;
    // ModeMultiplier, ModeConstant, ValTime and CompositeCoeff all use the [1..10][5..8] block of
    // 40 elements. They are separate members from the three-index ModeMultipliers and
    // ModeConstants set further down, which get different values over different ranges.
    for (int a = 1; a <= 10; ++a)
        for (int b = 5; b <= 8; ++b)
            st.ModeMultiplier[a][b] = 0.075;
    // Only 40 of ModeConstant's 80 elements are zeroed; those with second index 1..4 keep their
    // prior values, so this does not clear the whole member.
    for (int a = 1; a <= 10; ++a)
        for (int b = 5; b <= 8; ++b)
            st.ModeConstant[a][b] = 0.0;
    // ValTime's [1..10][5..8] block, 40 elements, becomes 8.0; the lower half of the second index
    // is left alone as with the arrays above.
    for (int a = 1; a <= 10; ++a)
        for (int b = 5; b <= 8; ++b)
            st.ValTime[a][b] = 8.0;
    // CompositeCoeff receives the same 0.075 as ModeMultiplier over the same 40 elements.
    for (int a = 1; a <= 10; ++a)
        for (int b = 5; b <= 8; ++b)
            st.CompositeCoeff[a][b] = 0.075;
    // Coefficient is bounded [1..10][1..8][1..8]. Only the middle indices 5..8 are covered, with
    // every first and third index, so 10 × 4 × 8 = 320 of its 640 elements become 0.0.
    for (int a = 1; a <= 10; ++a)
        for (int b = 5; b <= 8; ++b)
            for (int c = 1; c <= 8; ++c)
                st.Coefficient[a][b][c] = 0.0;
    // PCoefficient has the same shape as Coefficient, but here all three ranges are full, so 10 ×
    // 8 × 8 = 640 elements are zeroed instead of Coefficient's 320.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            for (int c = 1; c <= 8; ++c)
                st.PCoefficient[a][b][c] = 0.0;
    // Every element of CrossClassRates inside its bounds [1..10][1..8][1..4][1..5] is set: 10 × 8
    // × 4 × 5 = 1600 values of 1.0. The Text keys for its row and column names and for
    // Variable1Name and Variable2Name get no default here.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            for (int c = 1; c <= 4; ++c)
                for (int d = 1; d <= 5; ++d)
                    st.CrossClassRates[a][b][c][d] = 1.0;
    // AttributeSet is Byte kind, so it receives the number 1 rather than a character; all eight
    // elements of its 1..8 bounds are set.
    for (int a = 1; a <= 8; ++a)
        st.AttributeSet[a] = 1;
    // AddPenalty is the only flag in the long run from Output to TripDistance in kKeys that gets a
    // default here; the rest of that run keeps its prior values.
    st.AddPenalty = 'N';
    // GivenVolHour and AllowClass are set only for 8..14, the range of their second entries in
    // kLineForms, so 7 elements each change and 1..7 keep their prior values.
    for (int a = 8; a <= 14; ++a)
        st.GivenVolHour[a] = 1.0;
    // AllowClass is Flag kind, so its elements 8..14 receive the character 'Y' while the Real
    // GivenVolHour above receives 1.0.
    for (int a = 8; a <= 14; ++a)
        st.AllowClass[a] = 'Y';
    // The four Reliability arrays, unlike VCMultiplier and GivenVolHour, are zeroed across their
    // whole 1..14 bounds, 14 elements each and 56 in all.
    for (int a = 1; a <= 14; ++a)
        st.ReliabilityConstant[a] = 0.0;
    // Full 1..14 range again, as for ReliabilityConstant.
    for (int a = 1; a <= 14; ++a)
        st.ReliabilityTToExp[a] = 0.0;
    // Full 1..14 range, zeroed like the other Reliability arrays.
    for (int a = 1; a <= 14; ++a)
        st.ReliabilityDExp[a] = 0.0;
    // Last of the four 1..14 Reliability arrays, also fully zeroed.
    for (int a = 1; a <= 14; ++a)
        st.ReliabilityCorrelation[a] = 0.0;
    // Of the four rate keys in kKeys, only HVAccelRate and HVDecelRate get defaults; AccelRate and
    // DecelRate keep their prior values.
    st.HVAccelRate = 3.5;
    st.HVDecelRate = 5.0;
    // LeftTurnPenalties and IgnoreOneWayLanes are Flag keys set to 'N'; the Real keys from
    // GreenYMin onward that lie between them in kKeys get no default here.
    st.LeftTurnPenalties = 'N';
    st.IgnoreOneWayLanes = 'N';
    // Among the keys ending in 97, only the four 6Gap97 keys get defaults; the 2Gap97, 4Gap97 and
    // Follow97 keys, along with the many scalar gap, follow and wait keys before them, are left as
    // they were.
    st.MinorR6Gap97 = 6.9;
    st.MajorL6Gap97 = 4.1;
    st.MinorT6Gap97 = 6.5;
    st.MinorL6Gap97 = 7.5;
    // ModeOccupancy is Integer kind, so its 1..8 elements receive the number 0.
    for (int a = 1; a <= 8; ++a)
        st.ModeOccupancy[a] = 0;
    // NestBias is bounded [1..10][1..8][1..5] and is filled completely: 10 × 8 × 5 = 400 elements
    // of 1.0. NestConst below zeroes the same 400 positions in its own member.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            for (int c = 1; c <= 5; ++c)
                st.NestBias[a][b][c] = 1.0;
    // Same 400 positions as NestBias, all set to 0.0.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            for (int c = 1; c <= 5; ++c)
                st.NestConst[a][b][c] = 0.0;
    // CombiBias's third bound is 1..3, so 10 × 8 × 3 = 240 elements become 1.0; CombiConst below
    // zeroes the matching 240. The NestLevel flags and the nest and mode name arrays get no
    // default here.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            for (int c = 1; c <= 3; ++c)
                st.CombiBias[a][b][c] = 1.0;
    // Same 240 positions as CombiBias, set to 0.0.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            for (int c = 1; c <= 3; ++c)
                st.CombiConst[a][b][c] = 0.0;
    // ModeMultipliers is not the two-index ModeMultiplier set earlier: here all 10 × 8 × 8 = 640
    // elements become 0.05, whereas ModeMultiplier got 0.075 on only its 40-element [5..8] block.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            for (int c = 1; c <= 8; ++c)
                st.ModeMultipliers[a][b][c] = 0.05;
    // All 640 elements of ModeConstants are zeroed over their full bounds, unlike ModeConstant, of
    // which only 40 elements were zeroed.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            for (int c = 1; c <= 8; ++c)
                st.ModeConstants[a][b][c] = 0.0;
    // TwoWayDisutilities starts at 'Y'. It is one of the few flags here whose default is not 'N';
    // SpinUpWeight, ClassDynamicPaths, InterpolateRates, TurnPenalty, UniformLinkWeights and
    // AllowClass 8..14 are the others.
    st.TwoWayDisutilities = 'Y';
    // EmailAddress becomes an empty string while EmailSubject and EmailText get fixed wording; all
    // three are Text kind.
    st.EmailAddress = std::string();
    st.EmailSubject = "Kez II Run Has Finished";
    st.EmailText = "Kez II has completed its current run.";
    // The two Add directories are emptied, but CascadeDirectory, listed next to them in kKeys, is
    // not set here and keeps its prior value.
    st.AddVTripsDirectory = std::string();
    st.AddXTimesDirectory = std::string();
    // AddVTripsPlace takes 'C', a letter other than 'Y' or 'N'; nothing in this function checks
    // which letters a given flag may hold.
    st.AddVTripsPlace = 'C';
    // DoFourthMode through DoEighthMode and AddFourthMode through AddEighthMode all become 'N'.
    // DoThirdMode and AddThirdMode, which sit beside them in kKeys, are not set here.
    st.DoFourthMode = 'N';
    st.DoFifthMode = 'N';
    st.DoSixthMode = 'N';
    st.DoSeventhMode = 'N';
    st.DoEighthMode = 'N';
    st.AddFourthMode = 'N';
    st.AddFifthMode = 'N';
    st.AddSixthMode = 'N';
    st.AddSeventhMode = 'N';
    st.AddEighthMode = 'N';
    // AddVTripsFactor and AddFTripsFactor are Real and both start at 1.0.
    st.AddVTripsFactor = 1.0;
    st.AddFTripsFactor = 1.0;
    // The interval settings are Integer kind: one interval of 60 minutes, reporting from interval
    // 1 to interval 1, so begin and end agree with NumberOfIntervals = 1. Raising
    // NumberOfIntervals alone leaves ReportIntervalEnd at 1.
    st.NumberOfIntervals = 1;
    st.IntervalMinutes = 60;
    st.ReportIntervalBegin = 1;
    st.ReportIntervalEnd = 1;
    // DoDynamics and UseQueueDelays start at 'N', while SpinUpWeight below starts at 'Y'.
    st.DoDynamics = 'N';
    st.UseQueueDelays = 'N';
    st.SpinUpWeight = 'Y';
    // ClassDynamicPaths is a Flag array bounded 1..10, and all ten elements become 'Y'.
    for (int a = 1; a <= 10; ++a)
        st.ClassDynamicPaths[a] = 'Y';
    // ClassModes is Byte kind, so it receives the number 0 rather than a character, for all ten
    // classes.
    for (int a = 1; a <= 10; ++a)
        st.ClassModes[a] = 0;
    // InterpolateRates is a Flag ('Y'); TransitInterval below is Integer kind and starts at 1, the
    // same value as ReportIntervalBegin.
    st.InterpolateRates = 'Y';
    st.TransitInterval = 1;
    // IntervalAddVTrips takes 'S' while IntervalAddFTrips takes 'N', so the two interval Add flags
    // start from different letters.
    st.IntervalAddVTrips = 'S';
    st.IntervalAddFTrips = 'N';
    st.SpreadNodeTimes = 'N';
    // MaxThreads is Integer kind and the only thread-count setting in kKeys.
    st.MaxThreads = 64;
    st.TableRefine = 'N';
    // AddRTrips, AddDTrips, AddMTrips and AddFTrips all start at 'N', as does TableRefine above.
    st.AddRTrips = 'N';
    st.AddDTrips = 'N';
    st.AddMTrips = 'N';
    st.AddFTrips = 'N';
    // EntropyIter and FratarIter are Integer kind, 20 and 10. ODz, MinODxy and MaxODxy below are
    // Real, with MinODxy at 0.2 below MaxODxy at 5.0.
    st.EntropyIter = 20;
    st.FratarIter = 10;
    st.ODz = 100.0;
    st.MinODxy = 0.2;
    st.MaxODxy = 5.0;
    // ExcludeExternals takes 'A', another flag whose default is a letter other than 'Y' or 'N'.
    st.ExcludeExternals = 'A';
    // ODTolerance at 0.00001 is ten times smaller than ODPrecision at 0.0001; both are Real
    // scalars.
    st.ODTolerance = 0.00001;
    st.ODPrecision = 0.0001;
    // AddCounts through AddSplits, eight flags in a row in kKeys, all start at 'N'.
    st.AddCounts = 'N';
    st.AddCapacity = 'N';
    st.AddTiming = 'N';
    st.AddETimes = 'N';
    st.AddCTimes = 'N';
    st.AddODMask = 'N';
    st.AddODKFactors = 'N';
    st.AddSplits = 'N';
    // LinksInclude's default is 'B', again a letter other than 'Y' or 'N'; MatchTimes and
    // ForceGivenIntrazonals below start at 'N'.
    st.LinksInclude = 'B';
    st.MatchTimes = 'N';
    st.ForceGivenIntrazonals = 'N';
    // MaxKFactor is Real and RMSChangeCriterion is Integer kind, so one gets 100.0 and the other
    // 0; IgnoreOD is Real and gets 0.0.
    st.MaxKFactor = 100.0;
    st.RMSChangeCriterion = 0;
    st.IgnoreOD = 0.0;
    // TurnPenalty starts at 'Y', while IntervalETimes, IntervalCTimes and AllowFactor below start
    // at 'N'.
    st.TurnPenalty = 'Y';
    st.IntervalETimes = 'N';
    st.IntervalCTimes = 'N';
    st.AllowFactor = 'N';
    // UniformLinkWeights starts at 'Y' and SmearVolumes at 'N'.
    st.UniformLinkWeights = 'Y';
    st.SmearVolumes = 'N';
    // The RA-suffixed keys are Real scalars: LLaneGapRA and LLaneFollowRA are 4.5 and 3.5,
    // RLaneGapRA and RLaneFollowRA are 3.5 and 3.0, and LaneGap1RA and LaneFollow1RA repeat the R
    // pair's 3.5 and 3.0.
    st.LLaneGapRA = 4.5;
    st.LLaneFollowRA = 3.5;
    st.RLaneGapRA = 3.5;
    st.RLaneFollowRA = 3.0;
    // IntraBunchHeadway and CirculatingSplit are Real scalars placed between the two RA pairs in
    // kKeys, 1.2 and 0.8.
    st.IntraBunchHeadway = 1.2;
    st.CirculatingSplit = 0.8;
    st.LaneGap1RA = 3.5;
    st.LaneFollow1RA = 3.0;
    // BaseInMOE and ClassAddVTripsName start at 'N'; CascadeClass and ThirdModeTimesClass take
    // '-', and ClassHVAction takes 'F'.
    st.BaseInMOE = 'N';
    st.ClassAddVTripsName = 'N';
    st.CascadeClass = '-';
    st.ClassHVAction = 'F';
    // RefineClass is Integer kind, unlike the Flag keys around it, and gets the number 1.
    st.RefineClass = 1;
    st.ThirdModeTimesClass = '-';
    st.TimeAdjust = 'N';
    // ActuateCycleIter is Integer kind (6); every value from JamSpacing to LostTimeL1 below is a
    // Real scalar.
    st.ActuateCycleIter = 6;
    st.JamSpacing = 33.0;
    st.MPHtoFPS = 1.47;
    st.DetectorLengthT = 6.0;
    st.DetectorLengthL = 10.0;
    // Bunching1 through Bunching3 are three separate Real scalars rather than one indexed key, so
    // each needs its own assignment.
    st.Bunching1 = 0.6;
    st.Bunching2 = 0.5;
    st.Bunching3 = 0.8;
    // Delta1 and Delta2 are likewise two scalars, 1.5 and 0.5.
    st.Delta1 = 1.5;
    st.Delta2 = 0.5;
    st.LostTimeL1 = 2.0;
    // DisaggConstant is a Real scalar, 0.1.
    st.DisaggConstant = 0.1;
    // ReliabilityImpedance is off ('N') and ReliabilityWeight is 0.0, while ReliabilityIterations,
    // an Integer, is 1.
    st.ReliabilityImpedance = 'N';
    st.ReliabilityWeight = 0.0;
    st.ReliabilityIterations = 1;
    // PerturbFraction and minRSquare are Real scalars, 0.4 and 0.2.
    st.PerturbFraction = 0.4;
    st.minRSquare = 0.2;
    // All 100 FileConversionStrings, every index allowed by its 1..100 bounds, become empty
    // strings; its kLineForms entry groups them five at a time.
    for (int a = 1; a <= 100; ++a)
        st.FileConversionStrings[a] = std::string();
    // ClassList, FromClassList and ToClassList are Flag arrays whose ten elements all start at
    // '-'.
    for (int a = 1; a <= 10; ++a)
        st.ClassList[a] = '-';
    // ClassHVProp and ClassHVPce are bounded 2..10 in kKeys, so these loops start at 2 and index 1
    // is never written: 9 elements each, ClassHVProp 0.0 and ClassHVPce 1.0.
    for (int a = 2; a <= 10; ++a)
        st.ClassHVProp[a] = 0.0;
    // Same 2..10 range as ClassHVProp; the 9 elements of ClassHVPce become 1.0.
    for (int a = 2; a <= 10; ++a)
        st.ClassHVPce[a] = 1.0;
    // ClassPauseTime and ClassAfterTime are zeroed from index 1, the low end of their kKeys
    // bounds, even though their kLineForms entries start at 2.
    for (int a = 1; a <= 10; ++a)
        st.ClassPauseTime[a] = 0;
    // Same 1..10 range as ClassPauseTime, zeroed.
    for (int a = 1; a <= 10; ++a)
        st.ClassAfterTime[a] = 0;
    // ClassTimeWeight is 1.0 and ClassDistanceWeight 0.0 for all ten classes; both kLineForms
    // entries also cover 1..10.
    for (int a = 1; a <= 10; ++a)
        st.ClassTimeWeight[a] = 1.0;
    for (int a = 1; a <= 10; ++a)
        st.ClassDistanceWeight[a] = 0.0;
    // ClassODFactor is set to 1.0 for 1..10, although its kLineForms entry covers only 2..10.
    for (int a = 1; a <= 10; ++a)
        st.ClassODFactor[a] = 1.0;
    // FromClassList starts at '-' for all ten classes, as ClassList does.
    for (int a = 1; a <= 10; ++a)
        st.FromClassList[a] = '-';
    // ToClassList starts at '-' for all ten classes.
    for (int a = 1; a <= 10; ++a)
        st.ToClassList[a] = '-';
    // The four ClassSplit arrays are zeroed over 1..10 each, 40 elements in all.
    for (int a = 1; a <= 10; ++a)
        st.ClassSplitBias[a] = 0.0;
    // ClassSplitMultiplier is zeroed like ClassSplitBias.
    for (int a = 1; a <= 10; ++a)
        st.ClassSplitMultiplier[a] = 0.0;
    // ClassSplitToFraction is zeroed over 1..10.
    for (int a = 1; a <= 10; ++a)
        st.ClassSplitToFraction[a] = 0.0;
    // ClassSplitFromFraction is zeroed over 1..10, the last of the four ClassSplit arrays.
    for (int a = 1; a <= 10; ++a)
        st.ClassSplitFromFraction[a] = 0.0;
    // ProdString and the four string arrays after it are Text kind bounded [1..10][1..8]; each of
    // their 80 elements gets the one-character string "0", not the empty string used for
    // FileConversionStrings.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            st.ProdString[a][b] = "0";
    // AttrString gets "0" in all 80 elements, like ProdString.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            st.AttrString[a][b] = "0";
    // OccupString gets "0" in all 80 elements.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            st.OccupString[a][b] = "0";
    // HTimesString gets "0" in all 80 elements.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            st.HTimesString[a][b] = "0";
    // TTimesString gets "0" in all 80 elements.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            st.TTimesString[a][b] = "0";
    // ThirdModeString's third index is bounded 3..8 in kKeys, so the innermost loop starts at 3:
    // 10 × 8 × 6 = 480 elements get "0", and third indices 1 and 2 lie outside its range and are
    // never written.
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 8; ++b)
            for (int c = 3; c <= 8; ++c)
                st.ThirdModeString[a][b][c] = "0";
}

}  // namespace kez
