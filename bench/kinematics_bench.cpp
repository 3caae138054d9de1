// Forward kinematics and Jacobian of the core beside Orocos KDL's recursive
// solvers on the same seven-joint chain. The setup checks that both give the
// same results; the end of the run prints our speed-up over KDL.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <kdl/chain.hpp>
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/chainjnttojacsolver.hpp>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/model/jacobian.hpp"
#include "core/model/kinematics.hpp"

namespace {

constexpr int kPoses = 256;  // joint sets cycled through, so no call sees constant input

// One arm described twice, for the core and for KDL. Index k means the same joint set in the three
// vectors, which differ only in the number type their user takes.
struct Fixture {
    zr70::ArmGeometry geometry;
    KDL::Chain chain;
    std::vector<std::array<float, 7>> joints_f;
    std::vector<std::array<double, 7>> joints_d;
    std::vector<KDL::JntArray> joints_kdl;
};

// Built on the first call, which main makes through check_agreement, so none of the benchmarks
// times the building.
Fixture& fixture() {
    static Fixture f = [] {
        Fixture f;
        const float links[7] = {315, 450, 0, 500, 0, 80, 0};
        const float no_tool[3] = {0, 0, 0};
        f.geometry = zr70::make_arm_geometry(links, no_tool, 0, 7);
        using KDL::Frame;
        using KDL::Joint;
        using KDL::Segment;
        using KDL::Vector;
        const zr70::ArmGeometry& g = f.geometry;
        // A fixed base segment, then seven joints turning about Z and Y by turns. A segment's
        // frame is applied after its joint's rotation, so each length lies beyond the joint it is
        // given with. The lengths come from the core's geometry, so both sides work on the same
        // arm.
        f.chain.addSegment(Segment(Joint(Joint::None), Frame(Vector(0, 0, g.L0))));
        f.chain.addSegment(Segment(Joint(Joint::RotZ)));
        f.chain.addSegment(Segment(Joint(Joint::RotY), Frame(Vector(0, 0, g.L1))));
        f.chain.addSegment(Segment(Joint(Joint::RotZ)));
        f.chain.addSegment(Segment(Joint(Joint::RotY), Frame(Vector(0, 0, g.L3))));
        f.chain.addSegment(Segment(Joint(Joint::RotZ)));
        f.chain.addSegment(Segment(Joint(Joint::RotY), Frame(Vector(0, 0, g.L5))));
        f.chain.addSegment(Segment(Joint(Joint::RotZ), Frame(Vector(0, 0, g.L6))));
        // The fixed seed gives the same joint sets on every run, which keeps timings and
        // deviations comparable.
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> angle(-3.0f, 3.0f);
        for (int k = 0; k < kPoses; ++k) {
            std::array<float, 7> qf;
            std::array<double, 7> qd;
            KDL::JntArray qk(7);
            // The assignments run from right to left: the angle is drawn as a float and then
            // widened, so the double sets hold exactly the float's value. Separate rounding would
            // show up as a deviation in the check.
            for (int i = 0; i < 7; ++i) qk(i) = qd[i] = qf[i] = angle(rng);
            f.joints_f.push_back(qf);
            f.joints_d.push_back(qd);
            f.joints_kdl.push_back(qk);
        }
        return f;
    }();
    return f;
}

// Largest deviations of our results from KDL's over all joint sets.
bool check_agreement() {
    Fixture& f = fixture();
    KDL::ChainFkSolverPos_recursive fk(f.chain);
    KDL::ChainJntToJacSolver jac(f.chain);
    double position_dev = 0, rotation_dev = 0, jacobian_dev = 0;
    for (int k = 0; k < kPoses; ++k) {
        KDL::Frame frame;
        // Must have the chain's seven columns before the call, as the solver fills it in place and
        // does not resize it.
        KDL::Jacobian jk(7);
        fk.JntToCart(f.joints_kdl[k], frame);
        jac.JntToJac(f.joints_kdl[k], jk);
        float r[9], p[3];
        zr70::forward_kinematics(f.geometry, f.joints_f[k].data(), r, p);
        double j[zr70::kJacobianWords];
        zr70::jacobian_7axis(f.geometry, f.joints_d[k].data(), j);
        for (int i = 0; i < 3; ++i) {
            // The core gives the position in single precision. Floats between 1024 and 2048 lie
            // about 1.2e-4 apart, so rounding alone can take up 6e-5 of the 1e-4 mm limit.
            position_dev = std::max(position_dev, std::fabs(p[i] - frame.p(i)));
            for (int c = 0; c < 3; ++c)
                rotation_dev = std::max(rotation_dev, std::fabs(r[3 * i + c] - frame.M(i, c)));
        }
        for (int c = 0; c < 7; ++c) {
            // KDL's columns are in the base frame; ours in the hand frame.
            const KDL::Vector lin = frame.M.Inverse(KDL::Vector(jk(0, c), jk(1, c), jk(2, c)));
            const KDL::Vector ang = frame.M.Inverse(KDL::Vector(jk(3, c), jk(4, c), jk(5, c)));
            for (int i = 0; i < 3; ++i) {
                // The core's matrix is stored row by row, kJacobianSize values to a row, with the
                // same split of linear rows before angular ones.
                jacobian_dev = std::max(jacobian_dev, std::fabs(j[zr70::kJacobianSize * i + c] - lin(i)));
                jacobian_dev =
                    std::max(jacobian_dev, std::fabs(j[zr70::kJacobianSize * (3 + i) + c] - ang(i)));
            }
        }
    }
    const bool ok = position_dev <= 1e-4 && rotation_dev <= 1e-6 && jacobian_dev <= 1e-6;
    std::printf(
        "agreement with KDL over %d joint sets: tip %.3g mm (limit 1e-4), rotation %.3g (limit 1e-6), "
        "jacobian %.3g (limit 1e-6): %s\n",
        kPoses, position_dev, rotation_dev, jacobian_dev, ok ? "same results" : "MISMATCH");
    return ok;
}

void BM_ForwardKinematics_Core(benchmark::State& state) {
    Fixture& f = fixture();
    float r[9], p[3];
    int k = 0;
    for (auto _ : state) {
        // The index wraps from 255 to 0. DoNotOptimize below keeps the compiler from dropping a
        // call whose result nobody reads.
        zr70::forward_kinematics(f.geometry, f.joints_f[k].data(), r, p);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(p);
        k = (k + 1) % kPoses;
    }
}
BENCHMARK(BM_ForwardKinematics_Core);

void BM_ForwardKinematics_Kdl(benchmark::State& state) {
    Fixture& f = fixture();
    // Built outside the timed loop, so that only the solving is compared and not the solver's
    // set-up.
    KDL::ChainFkSolverPos_recursive fk(f.chain);
    KDL::Frame frame;
    int k = 0;
    for (auto _ : state) {
        fk.JntToCart(f.joints_kdl[k], frame);
        benchmark::DoNotOptimize(frame);
        k = (k + 1) % kPoses;
    }
}
BENCHMARK(BM_ForwardKinematics_Kdl);

void BM_Jacobian_Core(benchmark::State& state) {
    Fixture& f = fixture();
    double j[zr70::kJacobianWords];
    int k = 0;
    for (auto _ : state) {
        // Reads the double joint sets, whereas the forward kinematics above reads the float ones.
        zr70::jacobian_7axis(f.geometry, f.joints_d[k].data(), j);
        benchmark::DoNotOptimize(j);
        k = (k + 1) % kPoses;
    }
}
BENCHMARK(BM_Jacobian_Core);

void BM_Jacobian_Kdl(benchmark::State& state) {
    Fixture& f = fixture();
    KDL::ChainJntToJacSolver solver(f.chain);
    KDL::Jacobian jk(7);
    int k = 0;
    for (auto _ : state) {
        solver.JntToJac(f.joints_kdl[k], jk);
        // Passes the address of the matrix's storage, so the values written there count as used.
        benchmark::DoNotOptimize(jk.data.data());
        k = (k + 1) % kPoses;
    }
}
BENCHMARK(BM_Jacobian_Kdl);

// Console output as usual, keeping each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Only single runs are kept, not the means and deviations that repetitions add. With
        // repetitions, a later run of the same name replaces the earlier one.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times_ns[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Keyed by the full benchmark name, which must match the strings main passes to print_ratio.
    std::map<std::string, double> times_ns;
};

// Divides KDL's time by the core's, so more than 1 means the core is faster: 900 ns against 300 ns
// gives 3.00 and just meets a goal of 3. A pair with a missing time counts as met, so a filtered
// run does not fail for it.
bool print_ratio(const RatioReporter& reporter, const char* what, const std::string& ours,
                 const std::string& kdl, double goal) {
    const auto o = reporter.times_ns.find(ours), k = reporter.times_ns.find(kdl);
    if (o == reporter.times_ns.end() || k == reporter.times_ns.end() || o->second <= 0)
        return true;  // filtered out
    const double ratio = k->second / o->second;
    const bool met = ratio >= goal;
    std::printf("%s: KDL / core = %.2f (goal at least %.0f): %s\n", what, ratio, goal,
                met ? "met" : "NOT MET");
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    // Done before the benchmarks and regardless of their filter. A mismatch does not stop the run
    // but makes the exit code 1.
    const bool same = check_agreement();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Both ratios are worked out before they are combined. Calling print_ratio inside the && below
    // would leave the second line unprinted whenever the first goal was missed.
    const bool fk = print_ratio(reporter, "forward kinematics", "BM_ForwardKinematics_Core",
                                "BM_ForwardKinematics_Kdl", 3.0);
    const bool jac = print_ratio(reporter, "jacobian", "BM_Jacobian_Core", "BM_Jacobian_Kdl", 5.0);
    return same && fk && jac ? 0 : 1;
}
