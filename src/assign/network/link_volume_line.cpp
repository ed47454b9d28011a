/*
 * Builds one link-volume line: the link number padded to six characters (longer numbers kept
 * whole), then two volume fields.
 */
#include "assign/network/link_volume_line.h"

#include "model/text/text_format.h"

namespace kez {

std::string LinkVolumeLine(int link, double volumeAB, double volumeBA) {
    std::string number = std::to_string(link);
    if (number.size() < 6) number.insert(0, 6 - number.size(), ' ');
    return number + FormatFixed(volumeAB, 12, 1) + FormatFixed(volumeBA, 12, 1);
}

}  // namespace kez
