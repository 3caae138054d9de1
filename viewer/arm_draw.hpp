// OpenGL drawing of the arm: lights, materials, the link chain with its part
// meshes, the GLU cylinder and cone routines, and the tool on the flange.
#pragma once

#include <functional>

#include "viewer/arm_parts.hpp"
#include "viewer/link_chain.hpp"

namespace zr70::viewer {

// A fixed drawing recorded into a display list at its first draw in the
// window's context (vertices, normals, materials and transforms as the
// drawing gives them) and replayed from then on; drawn directly where no list
// can be had, or while prepared drawing is off.
class PreparedDrawing {
  public:
    void draw(const std::function<void()>& drawing);

  private:
    unsigned int list_ = 0;  // the display list, 0 until recorded
    bool failed_ = false;
};

// On (the default) every PreparedDrawing replays its list; off, each draws
// face by face again, as the lists were recorded (the picture test compares the two).
void set_prepared_drawing(bool on);

void apply_lights(const LightSet& lights, const LightSwitches& on);
void set_part_material(const Rgba& c);
// Front and back faces, ambient and diffuse (trail, floor, markers, frame start).
void set_face_material(const Rgba& c);

void draw_arm(ArmModel& model, char style);
void draw_links(LinkChain& chain, char style);

void draw_triangle(const PartMesh& mesh, std::size_t pos, char style, char mark);
void draw_quad(const PartMesh& mesh, std::size_t pos, char style, char mark);

void draw_capped_cylinder(double radius, double length, char style);
void draw_cone(double radius, double length, char style);
void draw_tool(char style);

void draw_part_base(char style);
void draw_part_link1(char style);
void draw_part_link2(char style);
void draw_part_link3(char style);
void draw_part_link4(char style);
void draw_part_link5(char style);
void draw_part_link6(char style);
void draw_part_flange(char style);

}  // namespace zr70::viewer
