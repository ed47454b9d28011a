// A work file whose lines the run's workers parse: the file is taken a block of
// lines at a time, each worker parses its own stretch of the block into rows, and
// the calling thread uses the rows in file order. Whatever the number of workers,
// the rows used, the order of use and the line a failure names are those of a
// reading line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/network/network_lines.h"
#include "model/tables/work_file_fields.h"

namespace kez {

// The lines of a block, and the least a worker parses.
inline constexpr std::size_t kWorkFileBlockLines = std::size_t{1} << 14;
inline constexpr std::size_t kLeastParsedLines = 512;

// Every line of `file` with something on it: parse(FieldLine&, Row&) fills a row
// (false: the line is not one; it must touch nothing else, as it runs on a
// worker), then use(const Row&, line number) takes it on the calling thread (false
// stops the reading, the caller's message given). A line that does not parse stops
// the run naming it (WorkFileLines::Fail), once the lines before it are used.
// False after a failure or a worker's stop.
template <class Row, class Parse, class Use>
bool ReadWorkFileRows(Context& ctx, WorkFileLines& file, Parse parse, Use use) {
    const int workers = NetworkWorkerCount(ctx);
    std::vector<std::string_view> texts;
    std::vector<std::int64_t> numbers;
    std::vector<Row> rows;
    std::vector<char> parsed;
    texts.reserve(kWorkFileBlockLines);
    numbers.reserve(kWorkFileBlockLines);
    for (;;) {
        texts.clear();
        numbers.clear();
        std::string_view text;
        while (texts.size() < kWorkFileBlockLines && file.NextText(text)) {
            texts.push_back(text);
            numbers.push_back(file.LineNumber());
        }
        if (texts.empty()) return true;
        rows.assign(texts.size(), Row{});
        parsed.assign(texts.size(), 0);
        const WorkRanges ranges(texts.size(), workers, kLeastParsedLines);
        const bool finished = RunRanges(ctx, ranges.Count(), [&](int k) {
            for (std::size_t i = ranges.First(k); i < ranges.First(k + 1); ++i) {
                FieldLine line(texts[i]);
                parsed[i] = parse(line, rows[i]) ? 1 : 0;
            }
        });
        // A worker that failed has stopped the run with its message.
        if (!finished) return false;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (parsed[i] == 0) return file.FailAt(numbers[i]);
            if (!use(rows[i], numbers[i])) return false;
        }
        if (texts.size() < kWorkFileBlockLines) return true;
    }
}

}  // namespace kez
