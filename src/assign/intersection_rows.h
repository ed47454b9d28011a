// The rows of the intersection work files "Saturate.tmp" and "Cycle.tmp" as the
// builder of the intersection records reads them, and the rows of the last reading
// kept with the text they came from: the network writes the same files at every
// pass, and the records are built several times a pass.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "model/tables/work_file_rows.h"

namespace kez {

struct Context;

// One line of "Saturate.tmp": values by direction, index 0 A to B and 1 B to A.
struct SaturationLine {
    int link = 0, a = 0, b = 0;
    double saturation[2] = {}, speed = 0, length = 0, hv[2] = {}, greenTR[2] = {}, greenL[2] = {};
    int firstInterval = 0, lastInterval = 0;
    double capacityChange[2] = {}, greenTRMax[2] = {}, greenLMax[2] = {};
    char geometry[2] = {}, progression[2] = {}, functionalClass = ' ', crossSection = ' ';
};

// One line of the cycle file: the node and its six timing values.
struct CycleLine {
    int node = 0;
    double v[6] = {};
};

// The least stretch of a kept text a worker compares.
inline constexpr std::size_t kLeastComparedBytes = 1 << 16;

// The rows of a work file's text that were all parsed and found sound for a network
// of `nodes` nodes and `links` links, kept with that text. Whether a row is sound
// depends only on its line and those two counts, so the same text for the same
// counts gives the same rows: they are used without reading the text again.
template <class Row>
struct KeptRows {
    std::string text;
    int nodes = -1, links = -1;
    bool held = false;
    // `text` is the kept text of the work file, lent by the run's held texts
    // (LendWorkText): while the file is the one written, the rows are its own.
    bool lent = false;
    TextRows<Row> rows;

    // The text is compared by the run's workers, each a stretch of it.
    bool Holds(Context& ctx, std::string_view now, int nodeCount, int linkCount) const {
        if (!held || nodes != nodeCount || links != linkCount || text.size() != now.size()) return false;
        const WorkRanges ranges(now.size(), NetworkWorkerCount(ctx), kLeastComparedBytes);
        std::vector<char> differs(static_cast<std::size_t>(ranges.Count()), 1);
        const bool compared = RunRanges(ctx, ranges.Count(), [&](int k) {
            const std::size_t first = ranges.First(k);
            const std::size_t length = ranges.First(k + 1) - first;
            differs[static_cast<std::size_t>(k)] = length > 0 && std::memcmp(text.data() + first, now.data() + first, length) != 0;
        });
        return compared && std::find(differs.begin(), differs.end(), 1) == differs.end();
    }
    // Parses the text of `file` and uses its rows in file order (ReadWorkFileRows);
    // they are kept when every row was used, with a copy of the text unless
    // `copyText` is false (the caller then gives the text, see Lend).
    template <class Parse, class Use>
    bool Read(Context& ctx, WorkFileLines& file, int nodeCount, int linkCount, Parse parse, Use use,
              bool copyText = true) {
        held = false;
        lent = false;
        std::string().swap(text);
        rows.stretches.clear();
        if (!ParseTextRows(ctx, file, parse, rows) || !UseTextRows(file, rows, use)) {
            rows.stretches.clear();
            return false;
        }
        if (copyText) text.assign(file.Text());
        nodes = nodeCount;
        links = linkCount;
        held = true;
        return true;
    }
};

// Those of the intersection records' builder; one of the run's hand-overs
// (RunState::handOvers, model/hand_overs.h).
struct KeptIntersectionRows {
    KeptRows<SaturationLine> saturations;
    KeptRows<CycleLine> cycles;
    // The directions of the kept saturation rows by the node they enter: those of
    // node n are entering[enteringFirst[n] .. enteringFirst[n + 1]), in file order,
    // B to A before A to B within a row. Made from the rows whenever they are read,
    // so they are the rows' own.
    struct Entering {
        const SaturationLine* row;
        int direction;  // 0 A to B (enters the B node), 1 B to A (the A node)
    };
    std::vector<std::size_t> enteringFirst;
    std::vector<Entering> entering;
};

}  // namespace kez
