// A dialog table for the tests of the dialog engine and its view: every kind
// of row, both kinds of rule, a grid on a page, and parameter-set rows in the
// refusal-box or the marking variant. Its rows edit real keys of the store:
//   StepEdit     real, negatives refused, at most 1      StepSize
//   Occup1, Occup2  reals per set (grid on page "Sets")  Occupancy[set][1..2]
//   DynamicsCB   Y/N                                      DoDynamics
//   IntervalsEB  spin 1..255 (enabled while DynamicsCB)   NumberOfIntervals
//   BeginEB      spin 1..255, not above IntervalsEB       ReportIntervalBegin
//   AddVTripsRG  radio group S, T, M                      IntervalAddVTrips
//   TripTypeList drop-down list P, V                      TripType
//   ModeNameEdit text of at most 12 characters            ModeNames[3]
//   NoteLabel    a fixed text;  MoreButton  a button whose hook relabels the note
// The refusal box is captioned message 618 ("Dynamics").
#pragma once

#include "ui/dialog_table.h"

namespace kez::fixture {

const DialogTable& FixtureDialog(SetVariant variant = SetVariant::RefusalBox);

}  // namespace kez::fixture
