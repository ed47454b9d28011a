#include "refine/inputs/link_time_counts.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/network/network_written.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "model/text/text_format.h"
#include "refine/inputs/number_scanner.h"
#include "refine/inputs/refine_files.h"

namespace kez {
namespace {

constexpr int kSamples = 81;  // the perturbed loadings; sample 0 is the free-flow loading

// One link direction with a flag of the network.
struct Flagged {
    char flag = 0;       // 'b' two-way, 'e' each way, 0 none
    double reference = 0;
    double observed = 0;  // the observed time; 0 when none
    bool Candidate() const { return flag != 0 && observed > 0; }
};

// "link direction value ..." lines of a work file, each handed to `line` with
// the scanner at the rest of the line; lines of no known link direction are passed.
template <class Line>
void ReadDirectionLines(FileSystem& files, const std::string& path, int links, Line line) {
    std::string text;
    if (!ReadWholeFile(files, path, text)) return;
    NumberScanner s(text);
    while (!s.AtEnd()) {
        std::int64_t link = 0, direction = 0;
        double value = 0;
        if (s.Integer(link) && s.Integer(direction) && s.Real(value) && link >= 1 && link <= links &&
            (direction == 0 || direction == 1)) {
            line(static_cast<int>(link), static_cast<int>(direction), value, s);
        }
        s.NextLine();
    }
}

void Field(std::string& out, double x) {
    out += '\t';
    out += FormatDefaultReal(x);
}

}  // namespace

VolumeTimeFit FitVolumeOnTime(const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = y.size();
    if (n < 2 || x.size() != n) return {};
    const double nn = static_cast<double>(n);
    double meanX = 0, meanY = 0;
    for (std::size_t k = 0; k < n; ++k) {
        meanX += x[k];
        meanY += y[k];
    }
    meanX /= nn;
    meanY /= nn;
    if (!std::isfinite(meanX) || !(meanY > 0) || !std::isfinite(meanY)) return {};
    // Sums of the deviations from the means: the normal equations of the line,
    // solved without the cancellation of raw sums of squares.
    double sxx = 0, sxy = 0, syy = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double dx = x[k] - meanX, dy = y[k] - meanY;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
    }
    // Every volume the same: nothing for a slope to explain, and R^2 would divide by 0.
    // Every time the same: no slope can be told from the points.
    if (!(syy > 0) || !(sxx > 0) || !std::isfinite(sxx) || !std::isfinite(syy)) return {};
    VolumeTimeFit fit;
    fit.c1 = sxy / sxx;
    fit.c0 = meanY - fit.c1 * meanX;
    double sse = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double r = y[k] - (fit.c0 + fit.c1 * x[k]);
        sse += r * r;
    }
    const double variance = syy / (nn - 1);
    const double rms2 = sse / nn;  // the square of the root-mean-square error
    fit.r2 = (variance - rms2 * (nn - 1) / nn) / variance;
    fit.fitted = std::isfinite(fit.r2) && std::isfinite(fit.c0) && std::isfinite(fit.c1);
    return fit.fitted ? fit : VolumeTimeFit{};
}

void SynthesizeCountsFromTimes(Context& ctx, int interval) {
    const int links = ctx.model.network.LinkCount;
    const auto size = static_cast<std::size_t>(links) + 1;
    const int number = interval == 0 ? 1 : interval;

    // The change of link volumes since the previous pass.
    if (LaterPass(ctx)) {
        std::vector<double> outAB(size, 0.0), outBA(size, 0.0), workAB(size, 0.0), workBA(size, 0.0);
        int directions = 0, workingDirections = 0;
        ReadLinkVolumes(ctx, interval, outAB, outBA, true, directions);
        if (ctx.Stopped()) return;
        ReadLinkVolumes(ctx, interval, workAB, workBA, false, workingDirections);
        if (ctx.Stopped()) return;
        double sum = 0;
        for (std::size_t l = 1; l < size; ++l) {
            sum += (workAB[l] - outAB[l]) * (workAB[l] - outAB[l]) + (workBA[l] - outBA[l]) * (workBA[l] - outBA[l]);
        }
        const double rms = directions > 0 ? std::sqrt(sum / directions) : 0.0;
        AddHistoryLine(ctx, "RMS change from previous iteration: " + FormatReal(rms));
    }

    // Flags, reference values and observed times.
    std::vector<Flagged> flagged[2] = {std::vector<Flagged>(size), std::vector<Flagged>(size)};
    ReadDirectionLines(ctx.files, TemporaryPath(ctx, "Bidirect.tmp"), links,
                       [&](int link, int direction, double value, NumberScanner& s) {
                           const char flag = s.FlagOnLine();
                           if (flag != 'b' && flag != 'e') return;
                           Flagged& f = flagged[direction][static_cast<std::size_t>(link)];
                           f.flag = flag;
                           f.reference = value;
                       });
    ReadDirectionLines(ctx.files, TemporaryPath(ctx, "GrdTime" + std::to_string(number) + ".tmp"), links,
                       [&](int link, int direction, double value, NumberScanner&) {
                           if (value > 0) flagged[direction][static_cast<std::size_t>(link)].observed = value;
                       });

    // The samples of the candidates: sample 0 the free-flow loading, 1..81 the perturbed ones.
    struct Candidate {
        int link = 0, direction = 0;
        std::vector<double> times, volumes;
    };
    std::vector<Candidate> candidates;
    for (int direction = 0; direction < 2; ++direction) {
        for (int link = 1; link <= links; ++link) {
            if (flagged[direction][static_cast<std::size_t>(link)].Candidate()) {
                candidates.push_back({link, direction, std::vector<double>(kSamples + 1, 0.0),
                                      std::vector<double>(kSamples + 1, 0.0)});
            }
        }
    }
    {
        std::vector<double> timeAB(size, 0.0), timeBA(size, 0.0), volumeAB(size, 0.0), volumeBA(size, 0.0);
        for (int k = 0; k <= kSamples; ++k) {
            ReadPerturbedNetwork(ctx, interval, k, timeAB, timeBA, volumeAB, volumeBA);
            if (ctx.Stopped()) return;
            for (Candidate& c : candidates) {
                const auto l = static_cast<std::size_t>(c.link);
                c.times[static_cast<std::size_t>(k)] = c.direction == 0 ? timeAB[l] : timeBA[l];
                c.volumes[static_cast<std::size_t>(k)] = k == 0 ? 0.0 : (c.direction == 0 ? volumeAB[l] : volumeBA[l]);
            }
            ctx.host.ProcessPendingMessages();
            if (ctx.Stopped()) return;
        }
    }

    // Fits and estimates.
    std::vector<double> estimate[2] = {std::vector<double>(size, 0.0), std::vector<double>(size, 0.0)};
    std::string volumeTime;
    int bypassed = 0;
    for (Candidate& c : candidates) {
        const std::string head = std::to_string(c.direction) + '\t' + std::to_string(c.link);
        const std::vector<double> x(c.times.begin() + 1, c.times.end());
        const std::vector<double> y(c.volumes.begin() + 1, c.volumes.end());
        VolumeTimeFit fit = FitVolumeOnTime(x, y);
        if (fit.fitted) {
            volumeTime += head;
            Field(volumeTime, fit.r2);
            Field(volumeTime, fit.c0);
            Field(volumeTime, fit.c1);
            Field(volumeTime, 1.0);
            volumeTime += "\r\n";
        }
        // A poor fit, or volumes that fall as the time rises, give no estimate.
        if (!fit.fitted || fit.r2 < ctx.params.minRSquare || fit.c1 < 0) fit.c0 = fit.c1 = 0;
        for (const std::vector<double>* line : {&c.times, &c.volumes}) {
            volumeTime += head;
            for (const double v : *line) Field(volumeTime, v);
            volumeTime += "\r\n";
        }
        const Flagged& f = flagged[c.direction][static_cast<std::size_t>(c.link)];
        double& e = estimate[c.direction][static_cast<std::size_t>(c.link)];
        if (fit.c1 != 0) {
            e = fit.c0 + fit.c1 * f.observed;
        } else {
            e = 0;
            ++bypassed;
        }
    }
    for (std::size_t l = 1; l < size; ++l) {
        const Flagged& ab = flagged[0][l];
        const Flagged& ba = flagged[1][l];
        // Two-way links: the estimates split the sum of the two reference values.
        if (ab.flag == 'b' && ba.flag == 'b') {
            const double total = ab.reference + ba.reference;
            if (estimate[0][l] > 0 && estimate[1][l] > 0) {
                const double a = estimate[0][l] / (estimate[0][l] + estimate[1][l]);
                estimate[0][l] = a * total;
                estimate[1][l] = (1 - a) * total;
            } else {
                estimate[0][l] = ab.reference;
                estimate[1][l] = ba.reference;
            }
        }
        // Each way: a direction without an estimate keeps its reference value.
        for (int d = 0; d < 2; ++d) {
            const Flagged& f = flagged[d][l];
            if (f.flag == 'e' && estimate[d][l] == 0) estimate[d][l] = f.reference;
        }
    }
    std::string counts;
    for (std::size_t l = 1; l < size; ++l) {
        if (!(estimate[0][l] > 0 && estimate[1][l] > 0)) continue;
        for (int d = 0; d < 2; ++d) {
            if (flagged[d][l].flag == 0) continue;
            counts += std::to_string(l) + (d == 0 ? " 0 " : " 1 ") + FormatDefaultReal(estimate[d][l]) + " D\r\n";
        }
    }
    const std::string volumeTimePath = TemporaryPath(ctx, "volumetime.tmp");
    const std::string countsPath = TemporaryPath(ctx, "GrdCountA" + std::to_string(number) + ".tmp");
    if (!WriteWholeFile(ctx.outputs, volumeTimePath, volumeTime)) return CannotWrite(ctx, volumeTimePath);
    if (!WriteWholeFile(ctx.outputs, countsPath, counts)) return CannotWrite(ctx, countsPath);
    AddHistoryLine(ctx, "Bypassed direction splits: " + std::to_string(bypassed) + "/" +
                            std::to_string(static_cast<int>(candidates.size())));
}

}  // namespace kez
