// The turning movements of the movement work files ("Move1.tmp": node, approach,
// through code, three links, left, right, through, total base, A-to-B flag) and of
// the labelled movement report ("Movement.txt": a label line, then the lefts,
// throughs and rights of the approach), each approach as {left, through, right}, so
// that a test can hold a report against the work file it shows.
#pragma once

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace kez::fixture {

using Movements = std::vector<std::array<double, 3>>;

inline Movements WorkFileMovements(const std::string& text) {
    Movements out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long long integers[6];
        double left = 0, right = 0, through = 0;
        bool ok = true;
        for (long long& v : integers) ok = ok && static_cast<bool>(fields >> v);
        if (ok && fields >> left >> right >> through) out.push_back({left, through, right});
    }
    return out;
}

inline Movements ReportedMovements(const std::string& text) {
    Movements out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Lefts/Us:", 0) != 0 && line.rfind("Rights/Us:", 0) != 0) continue;
        std::array<double, 3> v{};
        std::size_t pos = 0;
        for (double& x : v) {
            pos = line.find(':', pos) + 1;
            x = std::stod(line.substr(pos));
        }
        out.push_back(v);
    }
    return out;
}

}  // namespace kez::fixture
