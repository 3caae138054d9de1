// Frames and position offsets of a slot.
#include "core/procedures/motion/frames_offsets.hpp"

#include <cmath>

#include "core/procedures/services/arm_settings.hpp"
#include "core/state/core_state.hpp"

namespace zr70 {

namespace {

// Keeps the frame rotation F, the path rotation G and four offset integrators, and applies them to
// poses and vectors. F is computed once by combine_base_tool_rotation and then reused, so it has
// to be recomputed after a frame change before user_to_base_pose or transform_vector runs. The
// integrators move towards their requests by at most the offset speed per call, and offset_sum
// adds their results to a tip position.
void set_identity(double m[9]) {
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

}  // namespace

void combine_base_tool_rotation(CoreSlot& s) {
    const float* R1 = s.block.frames[0].rotation;
    const float* R2 = s.block.frames[1].rotation;
    double* F = s.frame_state.frame_rotation;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            // R2 is read by rows with j fixed, which multiplies by its transpose: F = R1 * R2^T.
            for (int k = 0; k < 3; ++k) sum += static_cast<double>(R1[3 * i + k]) * R2[3 * j + k];
            F[3 * i + j] = sum;
        }
}

void user_to_base_pose(CoreSlot& s, ArmPose& pose) {
    const double* F = s.frame_state.frame_rotation;
    const float* p1 = s.block.frames[0].position;
    const float* p2 = s.block.frames[1].position;
    double d[3], R[9];
    // The pose is overwritten in place, so the shifted position and the old rotation are copied
    // out before the first write.
    for (int k = 0; k < 3; ++k) d[k] = static_cast<double>(pose.position[k]) - p2[k];
    for (int k = 0; k < 9; ++k) R[k] = pose.rotation[k];
    for (int i = 0; i < 3; ++i) {
        double p = p1[i];
        for (int k = 0; k < 3; ++k) p += F[3 * i + k] * d[k];
        pose.position[i] = static_cast<float>(p);
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += F[3 * i + k] * R[3 * k + j];
            pose.rotation[3 * i + j] = static_cast<float>(sum);
        }
    }
}

void reset_frame_rotation(CoreSlot& s) {
    set_identity(s.cartesian.G);
}

void transform_vector(CoreSlot& s, const float v[3], float out[3]) {
    const double* F = s.frame_state.frame_rotation;
    const double* G = s.cartesian.G;
    double Gv[3];
    // G acts first and F second; swapping them gives another vector unless the two rotations
    // commute.
    for (int i = 0; i < 3; ++i) Gv[i] = G[3 * i] * v[0] + G[3 * i + 1] * v[1] + G[3 * i + 2] * v[2];
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(F[3 * i] * Gv[0] + F[3 * i + 1] * Gv[1] + F[3 * i + 2] * Gv[2]);
}

double clip_offset_step(double change, double limit) {
    if (std::fabs(change) > limit) return change < 0.0 ? -limit : limit;
    return change;
}

void offset_integrator(CoreSlot& s, int member) {
    // Member numbers outside 1 to 4 are ignored.
    if (member < 1 || member > kOffsetIntegrators) return;
    const int k = member - 1;
    const double limit = get_offset_speed(s);
    float* request = s.offsets.vectors[k];
    float* integrated = s.frame_state.integrated[k];
    // Members 1 and 3 follow an absolute target; 2 and 4 consume a relative amount.
    const bool absolute = (member % 2) == 1;
    for (int i = 0; i < 3; ++i) {
        // A request that is not a number moves nothing.
        if (std::isnan(request[i])) request[i] = absolute ? integrated[i] : 0.0f;
        const double change = absolute ? static_cast<double>(request[i]) - integrated[i] : request[i];
        const double step = clip_offset_step(change, limit);
        // A relative request keeps what the limit cut off: a request of 5 with a limit of 2 moves
        // 2, 2 and 1 over three calls, leaving 3, 1 and 0.
        if (!absolute) request[i] = (step != change) ? static_cast<float>(change - step) : 0.0f;
        integrated[i] = static_cast<float>(integrated[i] + step);
    }
}

void offset_sum(CoreSlot& s, ArmPose& pose) {
    const FrameRecord& f = s.frame_state;
    for (int i = 0; i < 3; ++i) {
        double sum = pose.position[i];
        for (int k = 0; k < kOffsetIntegrators; ++k) sum += f.integrated[k][i];
        pose.position[i] = static_cast<float>(sum);
    }
}

// Clears the integrated offsets but not the requests, so members 1 and 3 move back towards a
// non-zero target on their next steps unless that request is cleared too.
void clear_offset_integrators(CoreSlot& s, int32_t mask) {
    FrameRecord& f = s.frame_state;
    for (int k = 0; k < kOffsetIntegrators; ++k)
        if ((mask & (1 << k)) != 0)
            for (float& w : f.integrated[k]) w = 0.0f;
}

}  // namespace zr70
