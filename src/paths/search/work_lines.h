// Lines of the preparation's work files: integers without padding, separated by
// single blanks, each line ended with CR LF.
#pragma once

#include <initializer_list>
#include <string>

#include "model/network/network_files.h"

namespace kez {

inline void AppendIntLine(std::string& out, std::initializer_list<long long> numbers) {
    bool first = true;
    for (const long long n : numbers) {
        if (!first) out += ' ';
        first = false;
        AppendInt(out, n);
    }
    out += "\r\n";
}

}  // namespace kez
