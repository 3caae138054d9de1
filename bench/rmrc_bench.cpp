// One Cartesian servo step (seven-axis and six-axis) beside Orocos KDL's
// pseudo-inverse velocity solvers (ChainIkSolverVel_pinv, and _pinv_nso with
// its null-space optimisation) on the same chain. The setup checks that the
// rate solutions agree away from singularities; the end prints the speed-ups.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <kdl/chain.hpp>
#include <kdl/chainiksolvervel_pinv.hpp>
#include <kdl/chainiksolvervel_pinv_nso.hpp>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/model/cartesian_servo.hpp"
#include "core/model/jacobian.hpp"
#include "core/model/kinematics.hpp"
#include "core/model/parameters.hpp"

namespace {

// Number of poses stored per arm. The benchmarks go through them in a circle, so successive calls
// see different input.
constexpr int kPoses = 128;

// One arm, posed kPoses ways near a mid-range posture, with a set-point a little
// away from each pose so that every step has work to do.
struct Arm {
    zr70::Prm prm{};
    zr70::ArmGeometry geometry{};
    KDL::Chain chain;
    // This and the following vectors are filled together, so index k means the same pose in each.
    // counts holds the joint positions as integers and q the same positions in radians.
    std::vector<std::array<int32_t, 7>> counts;
    std::vector<std::array<double, 7>> q;
    std::vector<std::array<double, zr70::kJacobianWords>> jacobian;
    std::vector<zr70::ArmPose> current, commanded;
    std::vector<std::array<double, 6>> twist;  // hand frame, mm/s and rad/s
    // Joint limits copied from the parameters. The servo step takes them as its window, and the
    // KDL null-space benchmark aims at their centres.
    float upper[7], lower[7];

    explicit Arm(int axes) {
        zr70::default_params(prm, axes);
        const float no_tool[3] = {0, 0, 0};
        // Link lengths come from the default parameters of this axis count, and the KDL chain
        // below reads them back from the geometry, so both sides describe the same arm.
        geometry = zr70::make_arm_geometry(&prm.f[zr70::kPrmLinkLength], no_tool, 0, axes);
        for (int i = 0; i < 7; ++i) {
            upper[i] = prm.f[zr70::kPrmUpperLimit + i];
            lower[i] = prm.f[zr70::kPrmLowerLimit + i];
        }
        using KDL::Frame;
        using KDL::Joint;
        using KDL::Segment;
        using KDL::Vector;
        const zr70::ArmGeometry& g = geometry;
        chain.addSegment(Segment(Joint(Joint::None), Frame(Vector(0, 0, g.L0))));
        chain.addSegment(Segment(Joint(Joint::RotZ)));
        chain.addSegment(Segment(Joint(Joint::RotY), Frame(Vector(0, 0, g.L1))));
        // The six-axis chain has no joint here. On the core's side the arm still has seven slots,
        // with slot 2 held at zero.
        if (axes == 7) chain.addSegment(Segment(Joint(Joint::RotZ)));
        chain.addSegment(Segment(Joint(Joint::RotY), Frame(Vector(0, 0, g.L3))));
        chain.addSegment(Segment(Joint(Joint::RotZ)));
        chain.addSegment(Segment(Joint(Joint::RotY), Frame(Vector(0, 0, g.L5))));
        chain.addSegment(Segment(Joint(Joint::RotZ), Frame(Vector(0, 0, g.L6))));

        // Centre of the poses. With up to 0.3 rad of jitter, joint 3 stays within 0.9 to 1.5 and
        // joint 5 within 0.6 to 1.2, away from zero, where neighbouring Z axes would line up and
        // the arm become singular.
        const double mid[7] = {0.3, 0.5, axes == 7 ? 0.2 : 0.0, 1.2, -0.4, 0.9, 0.1};
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> jitter(-0.3, 0.3);
        std::uniform_real_distribution<double> step(-0.002, 0.002);
        for (int k = 0; k < kPoses; ++k) {
            std::array<int32_t, 7> c{};
            std::array<double, 7> qk{};
            std::array<int32_t, 7> goal{};
            for (int i = 0; i < 7; ++i) {
                const double a = (axes == 6 && i == 2) ? 0.0 : mid[i] + jitter(rng);
                // The angle is rounded to whole counts and then turned back into radians, so KDL
                // gets exactly the posture the core works from and not the unrounded one.
                c[i] = static_cast<int32_t>(std::lround(a / zr70::kRadPerCount));
                qk[i] = c[i] * zr70::kRadPerCount;
                // The set-point lies at most 0.002 rad from the pose on each joint, and the cast
                // cuts the fraction of a count off towards zero.
                goal[i] =
                    (axes == 6 && i == 2) ? 0 : c[i] + static_cast<int32_t>(step(rng) / zr70::kRadPerCount);
            }
            std::array<double, zr70::kJacobianWords> j{};
            zr70::jacobian_from_counts(geometry, c.data(), j.data());
            zr70::ArmPose cur{}, cmd{};
            zr70::joint_pose_from_counts(geometry, c.data(), cur.word);
            zr70::joint_pose_from_counts(geometry, goal.data(), cmd.word);
            std::array<double, 6> v{};
            // Jitter of up to 0.3 gives linear speeds within 6 mm/s and turning speeds within
            // 0.015 rad/s.
            for (int r = 0; r < 6; ++r) v[r] = (r < 3 ? 20.0 : 0.05) * jitter(rng);
            counts.push_back(c);
            q.push_back(qk);
            jacobian.push_back(j);
            current.push_back(cur);
            commanded.push_back(cmd);
            twist.push_back(v);
        }
    }

    // Turns the hand-frame twist of pose k into the base frame, which KDL's solvers expect, by
    // multiplying its linear and its angular part by the pose's rotation. The rotation is stored
    // row by row, so row i makes component i.
    KDL::Twist base_twist(int k) const {
        const float* r = current[k].rotation;
        const auto& v = twist[k];
        KDL::Twist t;
        for (int i = 0; i < 3; ++i) {
            t.vel(i) = r[3 * i] * v[0] + r[3 * i + 1] * v[1] + r[3 * i + 2] * v[2];
            t.rot(i) = r[3 * i] * v[3] + r[3 * i + 1] * v[4] + r[3 * i + 2] * v[5];
        }
        return t;
    }

    // Packs the joints as the chain numbers them. For six axes slot 2 is skipped, so slots 0, 1,
    // 3, 4, 5, 6 become 0 to 5.
    KDL::JntArray kdl_joints(int k) const {
        KDL::JntArray a(chain.getNrOfJoints());
        int n = 0;
        for (int i = 0; i < 7; ++i) {
            if (chain.getNrOfJoints() == 6 && i == 2) continue;
            a(n++) = q[k][i];
        }
        return a;
    }
};

// Built on first use and then shared. check_agreement calls both arms before the benchmarks start,
// so their building is never timed.
Arm& arm7() {
    static Arm a(7);
    return a;
}
Arm& arm6() {
    static Arm a(6);
    return a;
}

// Our pseudo-inverse rates against KDL's on every pose.
bool check_agreement() {
    Arm& a = arm7();
    KDL::ChainIkSolverVel_pinv pinv(a.chain);
    double worst = 0;
    for (int k = 0; k < kPoses; ++k) {
        // A zero null-space vector leaves the plain pseudo-inverse solution, the one KDL's solver
        // can be compared with.
        const double z[7] = {0, 0, 0, 0, 0, 0, 0};
        double dq[7], zp[7];
        zr70::weighted_pseudo_inverse(a.jacobian[k].data(), a.twist[k].data(), z, dq, zp);
        KDL::JntArray out(7);
        pinv.CartToJnt(a.kdl_joints(k), a.base_twist(k), out);
        for (int i = 0; i < 7; ++i) worst = std::max(worst, std::fabs(dq[i] - out(i)));
    }
    Arm& b = arm6();
    KDL::ChainIkSolverVel_pinv pinv6(b.chain);
    double worst6 = 0;
    for (int k = 0; k < kPoses; ++k) {
        // Fresh state for every pose, so that no step is influenced by the one before it.
        zr70::SixAxisState st;
        zr70::RmrcArmWords words;
        zr70::RmrcEvents events;
        const zr70::RmrcModel model{&b.geometry, &b.prm, &b.prm};
        double dq[7] = {0, 0, 0, 0, 0, 0, 0};
        zr70::rmrc_step_6axis(model, st, words, b.jacobian[k].data(), b.current[k], 0, b.twist[k].data(), dq,
                              events);
        // Such a pose adds nothing to worst6, so the six-axis figure covers only the poses solved
        // at full speed.
        if (events.internal_override != 1.0) continue;  // shortened: not the plain solution
        KDL::JntArray out(6);
        pinv6.CartToJnt(b.kdl_joints(k), b.base_twist(k), out);
        // The core writes seven rates with slot 2 unused. This gives the slot for each of KDL's
        // six: its joint 2 is compared with slot 3.
        const int map[6] = {0, 1, 3, 4, 5, 6};
        for (int i = 0; i < 6; ++i) worst6 = std::max(worst6, std::fabs(dq[map[i]] - out(i)));
    }
    const bool ok = worst <= 1e-6 && worst6 <= 1e-6;
    std::printf(
        "agreement with KDL pinv over %d poses: seven-axis rates %.3g rad/s, six-axis %.3g rad/s "
        "(limit 1e-6): %s\n",
        kPoses, worst, worst6, ok ? "same results" : "MISMATCH");
    return ok;
}

// Times whole servo steps over the stored poses. The inputs that stay the same are set once, and
// inside the loop only pointers change, so little besides the step is measured. The inputs point
// into the arm and at locals here, which must outlive the loop.
void run_servo(benchmark::State& state, Arm& a, int axes) {
    // Carried from step to step and not reset between poses, as the step takes its state by
    // reference.
    zr70::RmrcState rmrc;
    const zr70::RmrcModel model{&a.geometry, &a.prm, &a.prm};
    // Factors of 1, one for each of the six Cartesian directions.
    const float overrides[6] = {1, 1, 1, 1, 1, 1};
    const double reference[7] = {0, 0, 0, 0, 0, 0, 0};
    zr70::CartesianServoInputs in{};
    in.upper_window = a.upper;
    in.lower_window = a.lower;
    in.force_override = overrides;
    in.run_state = 2;
    in.axis_count = axes;
    in.redundancy_mode = 1;
    in.null_space_reference = reference;
    zr70::CartesianServoOutputs out{};
    int k = 0;
    for (auto _ : state) {
        in.jacobian = a.jacobian[k].data();
        in.current_pose = &a.current[k];
        // The three poses are the same, so within a step the target stands still, and the work
        // comes from the distance between current and commanded pose.
        in.commanded_pose = in.target_pose = in.previous_target = &a.commanded[k];
        in.joint_counts = a.counts[k].data();
        zr70::cartesian_servo_step(model, rmrc, in, out);
        benchmark::DoNotOptimize(out);
        k = (k + 1) % kPoses;
    }
}

void BM_CartesianServoStep7_Core(benchmark::State& state) {
    run_servo(state, arm7(), 7);
}
BENCHMARK(BM_CartesianServoStep7_Core);

void BM_CartesianServoStep6_Core(benchmark::State& state) {
    run_servo(state, arm6(), 6);
}
BENCHMARK(BM_CartesianServoStep6_Core);

void BM_IkVelPinv7_Kdl(benchmark::State& state) {
    Arm& a = arm7();
    KDL::ChainIkSolverVel_pinv solver(a.chain);
    std::vector<KDL::JntArray> joints;
    std::vector<KDL::Twist> twists;
    // Joint sets and twists are converted in advance, so the loop times the solver without the
    // change of frame. CartToJnt works out the chain's Jacobian itself from the joint set.
    for (int k = 0; k < kPoses; ++k) joints.push_back(a.kdl_joints(k)), twists.push_back(a.base_twist(k));
    KDL::JntArray out(7);
    int k = 0;
    for (auto _ : state) {
        solver.CartToJnt(joints[k], twists[k], out);
        benchmark::DoNotOptimize(out.data.data());
        k = (k + 1) % kPoses;
    }
}
BENCHMARK(BM_IkVelPinv7_Kdl);

void BM_IkVelPinvNso7_Kdl(benchmark::State& state) {
    Arm& a = arm7();
    KDL::JntArray opt(7), weights(7);
    for (int i = 0; i < 7; ++i) {
        // For limits of -2 and 3 the wanted position would be 0.5. With equal weights no joint is
        // favoured.
        opt(i) = (a.upper[i] + a.lower[i]) / 2;  // window centres, as our null-space term seeks
        weights(i) = 1.0;
    }
    KDL::ChainIkSolverVel_pinv_nso solver(a.chain, opt, weights);
    std::vector<KDL::JntArray> joints;
    std::vector<KDL::Twist> twists;
    for (int k = 0; k < kPoses; ++k) joints.push_back(a.kdl_joints(k)), twists.push_back(a.base_twist(k));
    KDL::JntArray out(7);
    int k = 0;
    for (auto _ : state) {
        solver.CartToJnt(joints[k], twists[k], out);
        benchmark::DoNotOptimize(out.data.data());
        k = (k + 1) % kPoses;
    }
}
BENCHMARK(BM_IkVelPinvNso7_Kdl);

void BM_IkVelPinv6_Kdl(benchmark::State& state) {
    Arm& a = arm6();
    KDL::ChainIkSolverVel_pinv solver(a.chain);
    std::vector<KDL::JntArray> joints;
    std::vector<KDL::Twist> twists;
    for (int k = 0; k < kPoses; ++k) joints.push_back(a.kdl_joints(k)), twists.push_back(a.base_twist(k));
    // Six entries, matching the chain's joint count, which the solver requires of its output.
    KDL::JntArray out(6);
    int k = 0;
    for (auto _ : state) {
        solver.CartToJnt(joints[k], twists[k], out);
        benchmark::DoNotOptimize(out.data.data());
        k = (k + 1) % kPoses;
    }
}
BENCHMARK(BM_IkVelPinv6_Kdl);

// Prints to the console as usual and keeps each benchmark's time per iteration for print_ratio.
// Means and deviations from repetitions are passed over, and of several runs with one name the
// last is kept.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times_ns[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times_ns;
};

// Gives KDL's time over the core's: 2400 ns against 400 ns is 6.00 and meets a goal of 5. A goal
// of 0 only prints the ratio, which always counts as met. If either benchmark was filtered out,
// nothing is printed and the result is true.
bool print_ratio(const RatioReporter& reporter, const char* what, const std::string& ours,
                 const std::string& kdl, double goal) {
    const auto o = reporter.times_ns.find(ours), k = reporter.times_ns.find(kdl);
    if (o == reporter.times_ns.end() || k == reporter.times_ns.end() || o->second <= 0) return true;
    const double ratio = k->second / o->second;
    const bool met = ratio >= goal;
    if (goal > 0) {
        std::printf("%s: KDL / core = %.2f (goal at least %.0f): %s\n", what, ratio, goal,
                    met ? "met" : "NOT MET");
    } else {
        std::printf("%s: KDL / core = %.2f\n", what, ratio);
    }
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    // Runs before the benchmarks and builds both arms on the way. A mismatch lets the run go on
    // but makes the exit code 1.
    const bool same = check_agreement();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool nso = print_ratio(reporter, "seven-axis servo step vs pinv_nso", "BM_CartesianServoStep7_Core",
                                 "BM_IkVelPinvNso7_Kdl", 5.0);
    // This ratio and the next are for information only: their goal is 0 and their result is not
    // used. The exit code rests on the agreement check and the pinv_nso ratio, whose solver also
    // handles the null space.
    print_ratio(reporter, "seven-axis servo step vs pinv", "BM_CartesianServoStep7_Core", "BM_IkVelPinv7_Kdl",
                0);
    print_ratio(reporter, "six-axis servo step vs pinv", "BM_CartesianServoStep6_Core", "BM_IkVelPinv6_Kdl",
                0);
    return same && nso ? 0 : 1;
}
