// The tag and district lists of a pass (temporary folder): the zone of every
// production/attraction tag ("TagLink.tmp"), the district of every
// employment-split tag ("SpTagLst.tmp") and the member zones of every district
// ("DistList.tmp").
#pragma once

#include "model/context.h"

namespace kez {

// A tag in no zone polygon and not linked by one link to a centroid is reported
// (message 242) and written as 0; the file is completed.
void WriteTagLinks(Context& ctx);
void WriteSplitTagList(Context& ctx);
// Members by polygon first, then by district-centroid link; a zone in two
// districts stops the run (message 244).
void WriteDistrictList(Context& ctx);

}  // namespace kez
