// A work file whose lines the run's workers parse: each worker parses the lines
// that begin in its own stretch of the file's text into rows, and the calling
// thread uses the rows in file order. Whatever the number of workers, the rows
// used, the order of use and the line a failure names are those of a reading line
// by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/network/network_lines.h"
#include "model/tables/work_file_fields.h"
#include "platform/line_scan.h"

namespace kez {

// The rows of a work file's whole text: each worker takes the lines that begin in
// its own stretch of the text and parses them, up to the first that does not parse.
// parse(FieldLine&, Row&) fills a row (false: the line is not one); it must touch
// nothing else, as it runs on a worker. Blank lines are passed over.
template <class Row>
struct TextRows {
    struct Stretch {
        std::vector<Row> rows;
        std::vector<std::int64_t> numbers;  // of the rows' lines, from the stretch's start
        std::int64_t lines = 0;             // taken, blank ones as well
        std::int64_t bad = 0;               // the line that does not parse; 0 none
    };
    std::vector<Stretch> stretches;
};

// False when a worker failed (the run is stopped).
template <class Row, class Parse>
bool ParseTextRows(Context& ctx, WorkFileLines& file, Parse parse, TextRows<Row>& out) {
    const std::string_view text = file.Text();
    const WorkRanges ranges(text.size(), NetworkWorkerCount(ctx), kLeastLineBytes);
    out.stretches.assign(static_cast<std::size_t>(ranges.Count()), {});
    return RunRanges(ctx, ranges.Count(), [&](int k) {
        auto& stretch = out.stretches[static_cast<std::size_t>(k)];
        std::size_t pos = ranges.First(k);
        const std::size_t end = ranges.First(k + 1);
        while (pos < end && !LineStartsAt(text, pos)) ++pos;
        std::int64_t ignored = 0;
        while (pos < end) {
            FieldLine line(TakeLine(text, pos, ignored));
            ++stretch.lines;
            if (line.AtEnd()) continue;
            Row row{};
            if (!parse(line, row)) {
                stretch.bad = stretch.lines;
                return;
            }
            stretch.rows.push_back(row);
            stretch.numbers.push_back(stretch.lines);
        }
    });
}

// use(const Row&, line number) takes the rows in file order on the calling thread
// (false stops with the caller's message). The rows used, their order and the line
// a failure names are those of a reading line by line: the lines before a line that
// does not parse are used, then the run stops naming it.
template <class Row, class Use>
bool UseTextRows(WorkFileLines& file, const TextRows<Row>& rows, Use use) {
    std::int64_t before = 0;
    for (const auto& stretch : rows.stretches) {
        for (std::size_t i = 0; i < stretch.rows.size(); ++i) {
            if (!use(stretch.rows[i], before + stretch.numbers[i])) return false;
        }
        if (stretch.bad != 0) return file.FailAt(before + stretch.bad);
        before += stretch.lines;
    }
    return true;
}

// Both: every row of the file used in file order. False after a failure or a
// worker's stop.
template <class Row, class Parse, class Use>
bool ReadWorkFileRows(Context& ctx, WorkFileLines& file, Parse parse, Use use) {
    TextRows<Row> rows;
    return ParseTextRows(ctx, file, parse, rows) && UseTextRows(file, rows, use);
}

}  // namespace kez
