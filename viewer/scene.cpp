// One frame of the viewer's scene.
#include "viewer/scene.hpp"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

#include "viewer/arm_draw.hpp"

namespace zr70::viewer {
namespace {

constexpr double kRadToDegFactor = 0.31830988618378997;  // 1 / pi

// Works from the model's degrees, not from angles_rad, and gives the point in the chain frame; the
// trail needs it through chain_to_scene.
Vec3f current_tool_point(const Viewer& v) {
    return update_tool_point(compute_flange_pose(v.model.angles_deg));
}

void draw_floor() {
    // Saves the material along with the other lighting state, so the white set here does not leak
    // into what is drawn next.
    glPushAttrib(GL_LIGHTING_BIT);
    set_face_material(kWhite);
    constexpr float kY = 0.01f;
    // The corners run counterclockwise seen from above, which makes the upper side the front.
    glBegin(GL_POLYGON);
    glVertex3f(250.0f, kY, -250.0f);
    glVertex3f(-250.0f, kY, -250.0f);
    glVertex3f(-250.0f, kY, 250.0f);
    glVertex3f(250.0f, kY, 250.0f);
    glEnd();
    glPopAttrib();
}

// Markers of the chain frame's +x, +y, +z, which the scene shows mirrored in x and z.
void draw_axis_marker_cylinders() {
    constexpr double kRadius = 0.5;
    constexpr double kLength = 100.0;
    glPushMatrix();
    glPushAttrib(GL_LIGHTING_BIT);
    set_face_material(kRed);
    // Turns local +z to the scene's -x, where chain_to_scene puts the chain's +x.
    glRotatef(-90.0f, 0, 1, 0);
    draw_capped_cylinder(kRadius, kLength, 's');
    glPopAttrib();
    glPopMatrix();

    glPushMatrix();
    glPushAttrib(GL_LIGHTING_BIT);
    set_face_material(kGreen);
    // Turns local +z to +y, which both frames share.
    glRotatef(-90.0f, 1, 0, 0);
    draw_capped_cylinder(kRadius, kLength, 's');
    glPopAttrib();
    glPopMatrix();

    glPushMatrix();
    glPushAttrib(GL_LIGHTING_BIT);
    set_face_material(kBlue);
    // The shift is kLength negated; the two must change together.
    glTranslatef(0, 0, -100.0f);
    draw_capped_cylinder(kRadius, kLength, 's');
    glPopAttrib();
    glPopMatrix();
}

void draw_axis_markers() {
    static PreparedDrawing markers;
    markers.draw(draw_axis_marker_cylinders);
}

}  // namespace

int32_t init_trail(Viewer& v) {
    v.tool_point = current_tool_point(v);
    return v.trail.init(chain_to_scene(v.tool_point));
}

// Uses the stored tool point without recomputing it, so init_trail has to come first.
void clear_trail(Viewer& v) {
    v.trail.clear(chain_to_scene(v.tool_point));
}

// True means that the picture changed. False covers both unchanged angles and a lost host, which
// only host_gone tells apart.
bool advance_frame_state(Viewer& v) {
    // A pending error of the arm does not stop the drawing; a host that has
    // gone ends the viewer (the caller looks at host_gone).
    std::array<float, kJointCount> read = v.angles_rad;
    if (v.source->read_angles(read.data()) == kHostGone) {
        v.host_gone = true;
        return false;
    }
    // Bit for bit: the same words give the same picture.
    if (std::memcmp(read.data(), v.angles_rad.data(), sizeof read) == 0) return false;
    // A repeated NaN counts as unchanged above, while a step from 0 to -0 counts as a change.
    v.angles_rad = read;
    for (int i = 0; i < kJointCount; ++i) {
        const auto k = std::size_t(i);
        // Multiplying by 180 and by 1 / pi turns pi / 2 into 90.
        v.model.angles_deg[k] = float(v.angles_rad[k] * 180.0 * kRadToDegFactor);
    }
    // Has to follow the loop, as it reads the degrees just written.
    v.tool_point = current_tool_point(v);
    v.trail.append(chain_to_scene(v.tool_point));
    return true;
}

void render_frame(Viewer& v) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    apply_lights(kSceneLights, kFrameLights);  // before the camera: lights keep their place to the eye
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Camera& c = v.view.camera;
    gluLookAt(c.eye.x, c.eye.y, c.eye.z, c.centre.x, c.centre.y, c.centre.z, c.up.x, c.up.y, c.up.z);
    draw_trail(v.trail);
    // Gives the arm a known starting material, since a sub-mesh with `keep` takes whatever was set
    // before it.
    set_face_material(kWhite);
    draw_arm(v.model, v.view.style);
    draw_floor();
    draw_axis_markers();
}

void draw_trail(const TrailRing& trail) {
    glPushAttrib(GL_LIGHTING_BIT);
    glBegin(GL_LINE_STRIP);
    for (int32_t k = 0; k < kTrailPoints; ++k) {
        const int32_t i = trail.draw_index(k);
        const Vec3f& p = trail.point(i);
        // Set before glVertex3f, because a vertex is lit with the material current when it is
        // issued; the line thus blends between its points' colours under smooth shading.
        set_trail_colour(trail, i);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    glPopAttrib();
}

void set_trail_colour(const TrailRing& trail, int32_t index) {
    set_face_material(trail_colour_for_depth(trail.point(index).z));
}

void set_projection(int32_t width, int32_t height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfViewDeg, projection_aspect(width, height), kNearPlane, kFarPlane);
    // Leaves the modelview matrix selected, so that later transforms do not land in the
    // projection.
    glMatrixMode(GL_MODELVIEW);
}

// Without lighting the materials set throughout the scene would have no effect; the depth test
// relies on render_frame clearing the depth buffer each time.
void enable_depth_lighting() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

}  // namespace zr70::viewer
