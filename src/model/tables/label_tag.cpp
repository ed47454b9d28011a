// The tag code of a link label.
#include "model/tables/label_tag.h"

#include <string>

namespace kez {

// Upper-cases the label's first 30 characters and returns the code of the first marker found,
// checked in the order "<T>", "<S>", then "<ST>" or "<TS>"; a label holding both "<T>" and "<S>"
// gets 1.
int LabelTagCode(std::string_view label) {
    std::string text(label.substr(0, 30));
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (text.find("<T>") != std::string::npos) return 1;
    if (text.find("<S>") != std::string::npos) return 2;
    if (text.find("<ST>") != std::string::npos || text.find("<TS>") != std::string::npos) return 3;
    return 4;
}

}  // namespace kez
