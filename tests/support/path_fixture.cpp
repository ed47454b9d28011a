// The project of the path-building tests.
#include "support/path_fixture.h"

namespace kez::fixture {

PathProject::PathProject() {
    SetStepDefaults(*this);
    ctx.params.ForceVines = 'Y';
    ctx.params.TripDistance = 'N';
    ctx.params.ZoneSpread = 'N';
    ctx.params.Resultt = 'N';
    ctx.params.Disutilities = 'N';
    ctx.run.ProjectFolder = project();
}

}  // namespace kez::fixture
