// "AddRoute.txt": further routes over the labelled links of the transit network.
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "model/tables/table_rows.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"
#include "transit/transit_file.h"
#include "transit/transit_network.h"

namespace kez {

namespace {

std::string Cut70(std::string_view text) { return std::string(text.substr(0, 70)); }

// The numbers of a route line, its cells parted by blanks, TABs and commas
// (LineCells); a trailing point is dropped. An empty cell reads 0 in its place
// and is noted in `findings`, as are values beyond the seven the line holds.
// False at a cell that is not a number, `why` then naming its field and why.
bool RouteLineNumbers(std::string_view line, std::array<double, 8>& values, FieldFindings& findings,
                      std::string& why) {
    values.fill(0);
    line = line.substr(0, 100);
    LineCells cells(line, true);
    std::string_view cell;
    for (std::size_t field = 1; field <= 7 && cells.Next(cell); ++field) {
        std::string token(cell);
        // A point alone stays: it is no number, nor an empty cell.
        if (token.size() > 1 && token.back() == '.') token.pop_back();
        if (!findings.Number(cells, token, values[field], why)) return false;
    }
    findings.RowEnd(cells, 7);
    return true;
}

}  // namespace

void ReadAddRoutes(Context& ctx, TransitNetwork& net) {
    TextReader in;
    std::int64_t line = 0;  // the line read last
    // The detail names the file and the line ("AddRoute.txt line 4: Link is 2"),
    // then the message's own detail, cut to 70 characters; a detail that begins
    // with the place of a field ("field 2: ...") follows the line without a colon.
    auto error = [&](std::uint16_t text, std::string_view detail, int number, bool field = false) {
        std::string located = ShortFileName(in) + " line " + std::to_string(line);
        if (!detail.empty()) located += (field ? " " : ": ") + Cut70(detail);
        ShowFatalError(ctx, Cut70(LoadMessage(ctx, text)), located, number);
    };
    FieldFindings findings;
    std::vector<std::pair<std::string, int>> labels;
    try {
        ReadNumberedLabels(ctx.files, ReportsPath(ctx, "RoutLabl.txt"), [&](std::string_view label, std::int64_t number) {
            labels.emplace_back(TrimLabel(label), static_cast<int>(number));
        });
    } catch (const FileError& e) {
        ShowFatalError(ctx, e.what(), e.file(), 0);
        return;
    }
    const std::string path = ctx.files.Resolve(ProjectFilePath(ctx, "AddRoute.txt"));
    if (!in.Open(path)) {
        // "Cannot find AddRoute.txt!"
        ShowFatalError(ctx, Cut70(LoadMessage(ctx, 556)), FileDetail(path, 0, ctx.files.Exists(path) ? "cannot be read" : "not found"), 0);
        return;
    }
    std::string text;
    const auto next = [&] {
        line = in.LineNumber();
        return in.ReadLine(text);
    };
    for (;;) {
        if (!next()) {
            error(557, "the file ends before END OF LINKS", 0);  // "Cannot read AddRoute.txt!"
            return;
        }
        if (text.compare(0, 12, "END OF LINKS") == 0) return;
        const std::string label = TrimLabel(LabelOf(text));
        int k = 0;
        for (const auto& [name, number] : labels) {
            if (name == label) {
                k = number;
                break;
            }
        }
        if (k <= 0 || k > net.FileLinkCount) {
            // "Unknown link name in AddRoute.txt!"
            error(560, label.empty() ? "an empty line, where a link label stands" : label, 0);
            return;
        }
        // The route lines, up to "END OF ROUTES". Each line stands for a route:
        // one that holds no value (empty, blanks, TABs or commas alone), before
        // the first route, between two or after the last, is a route line of
        // empty cells, whose route number 0 no run can use.
        TableRows routes(in, findings, true);
        // Every line up to END OF ROUTES is a route line.
        routes.EveryLine(std::numeric_limits<int>::max());
        for (;;) {
            if (!routes.Next(text, line)) {
                error(557, "the file ends before END OF ROUTES", 0);
                return;
            }
            if (text.compare(0, 13, "END OF ROUTES") == 0) break;
            if (routes.EmptyRow()) {
                // "Route number not positive in AddRoute.txt!"
                error(559, WhatTheLineHolds(text) + ", which holds no route number; " + LoadMessage(ctx, 7), k);
                return;
            }
            std::array<double, 8> f{};
            std::string why;
            const bool read = RouteLineNumbers(text, f, findings, why);
            findings.Report(ctx, in);
            if (!read) {
                error(557, why, 0, true);  // "Cannot read AddRoute.txt!"
                return;
            }
            const std::int64_t route = RoundHalfEven(f[1]);
            if (route > 29999) {
                error(558, LoadMessage(ctx, 7), k);  // "Route number exceeds 29999 in AddRoute.txt!"
                return;
            }
            if (route <= 0) {
                error(559, LoadMessage(ctx, 7), k);  // "Route number not positive in AddRoute.txt!"
                return;
            }
            if (net.LinkCount() + 1 > kMaxTransitLinks) {
                error(171, LoadMessage(ctx, 7), k);  // "Too many links!"
                return;
            }
            if (net.ConnectionCount + 2 > kMaxConnections) {
                error(172, LoadMessage(ctx, 7), k);  // "Too many connections!"
                return;
            }
            net.ConnectionCount += 2;
            const TransitLink& base = net.Links[static_cast<std::size_t>(k)];
            TransitLink link = base;
            link.Code = k;
            link.Route = static_cast<int>(route);
            link.TimeAB = f[3] > 0 ? f[3] : base.TimeAB;
            if (base.TimeBA < 99998) {
                link.TimeBA = f[4] > 0 ? f[4] : link.TimeAB;
                link.ExtraBA = f[6] > 0 ? f[6] : base.ExtraBA;
            } else {
                link.TimeBA = kNoService;
                link.ExtraBA = 0;
            }
            link.Headway = f[2] > 0 ? f[2] : base.Headway;
            link.ExtraAB = f[5] > 0 ? f[5] : base.ExtraAB;
            link.Seats = f[7] > 0 ? f[7] : base.Seats;
            net.Links.push_back(link);
        }
    }
}

}  // namespace kez
