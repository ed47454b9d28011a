// Friction factors by function or from the user's table files.
#include "demand/distribution/friction.h"

#include <cmath>
#include <string_view>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "model/tables/field_findings.h"
#include "model/tables/table_rows.h"
#include "platform/text_reader.h"

namespace kez {
namespace {

// Bound on the magnitude of an exponent term: once |x| reaches 80 the factor is set to 0 instead
// of calling exp, which keeps out both vanishing values (exp(-80) is about 1.8e-35) and
// overflowing ones for negative terms.
constexpr double kTermLimit = 80;

// "Unable to read friction factor table!", the detail naming the file (and line).
void CannotReadFriction(Context& ctx, const std::string& detail) { ShowFatalError(ctx, LoadMessage(ctx, 93), detail, 0); }

}  // namespace

// t is converted to double before the multiply or log. Example: model 'E', beta 0.1, t 10 gives x
// = 1 and a factor of about 0.368; model 'P', alpha 2, t 10 gives x = 2 ln 10, about 4.61, and a
// factor of 0.01.
double FrictionFunction(char model, int t, double beta, double alpha) {
    const double time = t;
    switch (model) {
        case 'E': {
            const double x = beta * time;
            return std::abs(x) < kTermLimit ? std::exp(-x) : 0.0;
        }
        case 'P': {
            const double x = alpha * std::log(time);
            return std::abs(x) < kTermLimit ? std::exp(-x) : 0.0;
        }
        // The combined form is t^-alpha times e^(-beta t), computed as two exponentials so each
        // term can be bounded on its own; either term out of range makes the whole factor 0.
        case 'C': {
            const double x1 = alpha * std::log(time);
            const double x2 = beta * time;
            return std::abs(x1) < kTermLimit && std::abs(x2) < kTermLimit ? std::exp(-x1) * std::exp(-x2) : 0.0;
        }
        // Any other letter gives 0; ComputeFrictionFactors only calls this for 'E', 'P' and 'C'.
        default: return 0.0;
    }
}

std::string FrictionFileName(int set) {
    // Set 10 maps to 'A' so the name keeps a single character; set 3 gives "Frictn3.txt".
    const char c = set == 10 ? 'A' : static_cast<char>('0' + set);
    return std::string("Frictn") + c + ".txt";
}

bool ReadFrictionText(TextReader& in, FrictionFactorTable& table, FieldFindings& findings, int& badLine,
                      std::string& why) {
    // A row for every minute from 0, without a count: a line that holds no value
    // between two rows is a minute of zeros; after the last row it changes nothing.
    TableRows rows(in, findings);
    rows.Uncounted();
    std::string line;
    std::int64_t number = 0;
    // The first line read is minute 0. Reading stops after row MaxTime even if the file holds more
    // lines, and rows the file never reaches keep the zeros that Reset put there.
    for (int row = 0; row <= table.MaxTime() && rows.Next(line, number); ++row) {
        LineCells cells(line);
        std::string_view cell;
        for (int p = 1; p <= 8 && cells.Next(cell); ++p) {
            double value = 0;
            if (!findings.Number(cells, cell, value, why)) {
                // badLine takes the line number reported by rows.Next, not the row index.
                badLine = static_cast<int>(number);
                return false;
            }
            table(row, p) = value;
        }
        findings.RowEnd(cells, 8);
    }
    return true;
}

bool ComputeFrictionFactors(Context& ctx, int set, int maxTime, FrictionFactorTable& table) {
    // Reset zeroes every cell first, so an unknown model returns an all-zero table and the 'F'
    // path leaves unread minutes at 0.
    table.Reset(maxTime);
    const ParameterStore& params = ctx.params;
    const char model = params.Model;
    if (model == 'E' || model == 'P' || model == 'C') {
        for (int p = 1; p <= 8; ++p) {
            const double beta = params.Beta[set][p];
            const double alpha = params.Alpha[set][p];
            for (int t = 1; t <= maxTime; ++t) table(t, p) = FrictionFunction(model, t, beta, alpha);
            // Time 0 has no logarithm: the power and combined forms take what minute 1 holds.
            table(0, p) = model == 'E' ? 1.0 : FrictionFunction(model, 1, beta, alpha);
        }
        return true;
    }
    // Models other than 'E', 'P', 'C' and 'F' keep the zeroed table and still succeed.
    if (model != 'F') return true;

    TextReader in;
    const std::string path = ctx.files.Resolve(ProjectFilePath(ctx, FrictionFileName(set)));
    bool open = in.Open(path);
    // The fallback name applies to set 1 only, and the error detail names the first path tried.
    if (!open && set == 1) open = in.Open(ctx.files.Resolve(ProjectFilePath(ctx, "Friction.txt")));
    if (!open) {
        CannotReadFriction(ctx, FileDetail(path, 0, set == 1 ? "cannot be read, nor Friction.txt" : "cannot be read"));
        return false;
    }
    int badLine = 0;
    std::string why;
    FieldFindings findings;
    const bool read = ReadFrictionText(in, table, findings, badLine, why);
    // Findings are reported before the failure check, so notes from lines read before a bad cell
    // are shown as well.
    findings.Report(ctx, in);
    if (!read) {
        CannotReadFriction(ctx, FileDetail(in.FileName(), badLine) + " " + why);
        return false;
    }
    return true;
}

}  // namespace kez
