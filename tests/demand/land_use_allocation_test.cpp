// The employment equations of five districts, solved in single precision by the
// step, against the same system built in double precision from the model's
// definition and solved by ALGLIB's dense solver.
#include <gtest/gtest.h>

#include <libalglib/solvers.h>

#include "land_use_fixture.h"
#include "model/tables/skim_tables.h"

namespace kez {
namespace {

using fixture::LandUseProject;
using fixture::ScratchProject;

// Each district holds exactly one zone, so the district and centroid counts set below are equal
// and district d is zone d throughout.
constexpr int kDistricts = 5;

TEST(LandUseAllocation, FiveDistrictsAgreeWithADenseSolver) {
    LandUseProject g;
    NetworkState& net = g.ctx.model.network;
    net.NetworkDistrictCount = kDistricts;
    net.NetworkCentroidCount = kDistricts;
    // With 'N' the deterrence is built from LBeta as exp(-beta t), cut to zero from 20 / beta on:
    // 250, 133.3 and 200 minutes for columns 1 to 3, far beyond the largest time of 22 used here.
    g.ctx.params.Deterrence = 'N';
    g.ctx.params.LBeta = {0, 0.08, 0.15, 0.1};
    // These two shares must match the 0.15 and 0.12 written into the reference system below.
    g.ctx.params.ServiceToEmployment = 0.15;
    g.ctx.params.ServiceToPopulation = 0.12;
    // District d is zone d alone.
    g.WriteDistricts({{2.1, 3, 400, 10, 3, 2.5},
                      {1.8, 1, 50, 30, 4, 2.5},
                      {2.5, 6, 0, 25, 2, 2.5},
                      {1.5, 2, 900, 5, 5, 2.5},
                      {2.2, 4, 120, 40, 3, 2.5}});
    // The list starts with the district count; each district then adds its zone count, 1, and that
    // zone's number.
    std::vector<std::string> list = {"5"};
    std::vector<std::vector<double>> splits;
    std::vector<std::string> zonal;
    for (int d = 1; d <= kDistricts; ++d) {
        list.insert(list.end(), {"1", std::to_string(d)});
        // Zone d takes 100 percent of its district in each of the first five shares, so the time
        // split totals 100 and no weighting changes the skims.
        splits.push_back({static_cast<double>(d), 100, 100, 100, 100, 100, 0});
        zonal.push_back(fixture::ZonalLine({}, "Fringe"));
    }
    g.p.Write(g.p.temp(), "DistList.tmp", ScratchProject::Lines(list));
    g.WriteSplits(splits);
    g.p.Write(g.p.temp(), "Zonal.tmp", ScratchProject::Lines(zonal));
    // Each line is an origin zone followed by its times to zones 1 to 5; the zero diagonal gives
    // way to each district's intradistrict time.
    g.p.Write(g.p.temp(), "HTimes0.tmp",
              ScratchProject::Lines({"1 0 6 12 20 9", "2 7 0 8 15 11", "3 13 9 0 6 16", "4 22 14 5 0 12",
                                     "5 9 10 17 13 0"}));

    // The steps run in the driver's order: the work is sized before anything is read, and the
    // deterrence and parameters are in place before the allocation starts.
    LandUseWork w;
    w.N = kDistricts;
    w.Z = kDistricts;
    SizeLandUseWork(w);
    ASSERT_TRUE(ReadDistrictInputs(g.ctx, w)) << g.p.LastError();
    ReadDistrictSplits(g.ctx, w);
    ASSERT_TRUE(BuildDistrictTimes(g.ctx, w)) << g.p.LastError();
    ASSERT_TRUE(BuildDeterrence(g.ctx, w)) << g.p.LastError();
    ReadDistrictParameters(g.ctx, w);
    ASSERT_TRUE(StartAllocation(g.ctx, w));
    ASSERT_TRUE(SolveEmployment(g.ctx, w, 1)) << g.p.LastError();

    // E = S_E E + S_R R E + B, with S_E the employee-serving and S_R the
    // residence-serving shares, R the home locations of each district's workers.
    const auto& t = g.ctx.model.skims.HighwayTimes;
    // Looks up deterrence column k at the rounded district time from i to j, which serves as the
    // minute index.
    auto F = [&](int k, int i, int j) { return w.F[static_cast<std::size_t>(k)][static_cast<std::size_t>(t(i, j))]; };
    alglib::real_2d_array SE, SR, R;
    for (auto* m : {&SE, &SR, &R}) m->setlength(kDistricts, kDistricts);
    // For origin i, each denominator sums over all destinations, so column i of SE sums to 0.15
    // and column i of SR sums to 0.12.
    for (int i = 1; i <= kDistricts; ++i) {
        double employees = 0, residents = 0, homes = 0;
        for (int j = 1; j <= kDistricts; ++j) {
            employees += w.SV[static_cast<std::size_t>(j)] * F(2, i, j);
            residents += w.SV[static_cast<std::size_t>(j)] * F(3, i, j);
            homes += w.RA[static_cast<std::size_t>(j)] * F(1, i, j);
        }
        for (int j = 1; j <= kDistricts; ++j) {
            const auto dj = static_cast<std::size_t>(j);
            SE[j - 1][i - 1] = 0.15 * w.SV[dj] * F(2, i, j) / employees;
            SR[j - 1][i - 1] = 0.12 * w.SV[dj] * F(3, i, j) / residents;
            R[j - 1][i - 1] = w.RA[dj] * F(1, i, j) * w.A[dj] / homes;
        }
    }
    alglib::real_2d_array M;
    alglib::real_1d_array B, E;
    M.setlength(kDistricts, kDistricts);
    B.setlength(kDistricts);
    for (int i = 0; i < kDistricts; ++i) {
        B[i] = w.B[static_cast<std::size_t>(i + 1)];
        for (int j = 0; j < kDistricts; ++j) {
            double sr = 0;
            // sr is element (i, j) of the product S_R R.
            for (int k = 0; k < kDistricts; ++k) sr += SR[i][k] * R[k][j];
            // M = I - S_E - S_R R, so the step's employment must satisfy M E = B.
            M[i][j] = (i == j ? 1.0 : 0.0) - SE[i][j] - sr;
        }
    }
    alglib::ae_int_t info = 0;
    alglib::densesolverreport report;
    alglib::rmatrixsolve(M, kDistricts, B, info, report, E);
    // ALGLIB reports 1 when the system was solved.
    ASSERT_EQ(info, 1);
    for (int i = 0; i < kDistricts; ++i) {
        const double e = w.E[static_cast<std::size_t>(i + 1)];
        // The tolerance is relative to the reference, since the step works in single precision,
        // with a floor of 1 for small values.
        EXPECT_NEAR(e, E[i], 1e-5 * std::max(1.0, std::abs(E[i]))) << i + 1;
        double p = 0;
        // Population is R E, the workers of every district placed at their homes.
        for (int j = 0; j < kDistricts; ++j) p += R[i][j] * E[j];
        EXPECT_NEAR(w.P[static_cast<std::size_t>(i + 1)], p, 1e-5 * std::max(1.0, p)) << i + 1;
    }
}

}  // namespace
}  // namespace kez
