/*
 * Replaces characters, appends "Trip", then cuts, so a name over 14 characters loses part of
 * "Trip": 16 characters keep only "Tr".
 */
#include "model/tables/mode_labels.h"

#include <string_view>

namespace kez {

std::string ModeTripLabel(const std::string& modeName, int mode) {
    std::string label = modeName.empty() ? "M" + std::to_string(mode) : modeName;
    for (char& c : label) {
        if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) c = '_';
    }
    label += "Trip";
    if (label.size() > 18) label.resize(18);
    return label;
}

}  // namespace kez
