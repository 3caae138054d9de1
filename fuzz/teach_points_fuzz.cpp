// Fuzz target: the point reader of the teaching-data file. Whatever it accepts must write back as
// lines the reader takes again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "zrlib/teach_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zrlib::PointAngleLimits limits{};
    for (int k = 0; k < zr70::kAxisCount; ++k) {
        limits.upper[k] = 3.0f;
        limits.lower[k] = -3.0f;
    }
    std::vector<zrlib::PointTransfer> points;
    const int result = zrlib::parse_point_lines(text, limits, points);
    if (result != 0 && !points.empty()) __builtin_trap();  // a failure produces nothing
    if (result != 0 && result != -1 && result != -8) __builtin_trap();

    std::vector<zrlib::UploadedPoint> uploaded;
    for (const auto& p : points) {
        zrlib::UploadedPoint u;
        u.image.data = p.point;
        std::memcpy(u.image.comment, p.comment, sizeof u.image.comment);
        u.pose = p.pose;
        uploaded.push_back(u);
    }
    const std::string written = zrlib::format_teaching_file(uploaded, {}, 1);
    std::vector<zrlib::PointTransfer> again;
    const int second = zrlib::parse_point_lines(written, limits, again);
    // Rounding to three decimals may move an angle across a limit, and a huge speed may make a
    // line too long; anything else that was read must read again, point for point.
    if (second == 0) {
        if (again.size() != points.size()) __builtin_trap();
        for (std::size_t k = 0; k < points.size(); ++k) {
            if (again[k].point.kind != points[k].point.kind ||
                again[k].point.interpolation != points[k].point.interpolation ||
                again[k].point.profile != points[k].point.profile ||
                again[k].point.tolerances != points[k].point.tolerances ||
                again[k].point.output_word != points[k].point.output_word ||
                again[k].phase != points[k].phase) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
