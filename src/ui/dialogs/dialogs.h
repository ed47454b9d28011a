// The tables of the parameter dialogs, one function per dialog (its object name
// in the comment). Each file of this folder holds the dialogs of one menu; the
// registry lists them.
#pragma once

#include "ui/dialog_table.h"

namespace kez::dialogs {

// File menu
const DialogTable& RunControls();  // DirectoryDB
const DialogTable& AddFiles();     // AddFiles

// Parameters > Assignment
const DialogTable& AssignOptions();     // AssignOptions
const DialogTable& BPRGlobal();         // BPRGlobal
const DialogTable& BPRClasses();        // TBPRClasses
const DialogTable& Reliability();       // TReliabilityDialog
const DialogTable& TimeIntervals();     // TrafficDynamics
const DialogTable& IntersectionsGeneral();  // IntersectionsGeneral
const DialogTable& Signalized();        // Signalized
const DialogTable& SomeWayStop();       // SomeWay
const DialogTable& AllWayStop();        // AllWayStop
const DialogTable& MeteredRamps();      // MeteredRamps
const DialogTable& Multiclass();        // TMulticlassDialog
const DialogTable& ClassSplits();       // ClassSplitsDialog (opened from Multiclass)

// Parameters > Trip Generation
const DialogTable& ProductionsGeneral();  // Production
const DialogTable& GenerationRates();     // Attraction (IsAttraction picks the rates)
const DialogTable& Balancing();           // Balancing
const DialogTable& CrossClassification();  // TCrossClassDialog

// Parameters > Trip Distribution
const DialogTable& GravityModel();  // TripDistribution
const DialogTable& ODTableOther();  // ODTableOther

// Parameters > Time of Day, Occupancy
const DialogTable& TimeOfDay();         // TimeOfDay
const DialogTable& VehicleOccupancy();  // OccupancyBox
const DialogTable& Expressions();       // GenerationStringDB (the menu command picks the table)

// Parameters > Mode Split, Land Use, Trip Distribution
const DialogTable& NestCoefficients();   // TNestCoeffDialog
const DialogTable& ModeCoefficients();   // TModeCoefficientsDB
const DialogTable& ModeSplitOptions();   // TModeSplitOptionsDB
const DialogTable& TransitDisutility();  // ModeSplitBox
const DialogTable& TransitPaths();     // TransitPaths
const DialogTable& LUControls();       // LUControls
const DialogTable& ActivityAllocation();  // LowryModelBox
const DialogTable& Refinement();       // TableRefineDB

// Reports
const DialogTable& NetworkReports();   // NetworkReports
const DialogTable& EssentialReports(); // HighwayReports
const DialogTable& OtherReports();     // OtherReports
const DialogTable& TransitReports();   // TransitReports
const DialogTable& BinaryReports();    // BinaryReports
const DialogTable& LandUseReports();   // LandUseReports

}  // namespace kez::dialogs
