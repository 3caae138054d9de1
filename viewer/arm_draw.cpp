// The arm drawn in OpenGL from its link chain and part meshes: the meshes from
// vertex buffers prepared once with their face normals, the tool from display
// lists recorded at its first draw.
#include "viewer/arm_draw.hpp"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <array>

namespace zr70::viewer {
namespace {

void rotate(float angle_deg, char axis) {
    glRotatef(angle_deg, axis == 'x' ? 1.0f : 0.0f, axis == 'y' ? 1.0f : 0.0f, axis == 'z' ? 1.0f : 0.0f);
}

void draw_face(const PartMesh& mesh, std::size_t pos, int count, char style, char mark) {
    const std::array<int16_t, 4> idx = face_indices(mesh.faces, pos, count, mark);
    const auto& v = mesh.vertices;
    const Vertex n = face_normal(v[std::size_t(idx[0])], v[std::size_t(idx[1])], v[std::size_t(idx[2])]);
    glNormal3d(n[0], n[1], n[2]);
    glBegin(style == 'w' ? GL_LINE_LOOP : (count == 3 ? GL_TRIANGLES : GL_QUADS));
    for (int j = 0; j < count; ++j) {
        const Vertex& p = v[std::size_t(idx[std::size_t(j)])];
        glVertex3d(p[0], p[1], p[2]);
    }
    glEnd();
}

void draw_mesh(const PartMesh& mesh, char style) {
    std::size_t start = 0;
    for (const FaceKind& k : mesh.kinds) {
        const std::size_t pos = face_draw_position(start, k);
        if (k.count == 3) {
            draw_triangle(mesh, pos, style, k.mark);
        } else {
            draw_quad(mesh, pos, style, k.mark);
        }
        start += k.count;
    }
}

bool g_prepared = true;

// A prepared mesh from its arrays: the faces as they are in the face table,
// filled, or each as a closed line loop in wire-frame style.
// A prepared mesh from its arrays, held in a buffer of the GL filled at its
// first draw: the faces as they are in the face table, filled, or each as a
// closed line loop in wire-frame style.
std::array<GLuint, kMeshCount> g_buffers{};

void draw_prepared_mesh(MeshId id, char style) {
    const PreparedMesh& m = arm_prepared_mesh(id);
    if (m.positions.empty()) return;
    const std::size_t bytes = m.positions.size() * sizeof(float);
    GLuint& buffer = g_buffers[std::size_t(id)];
    if (buffer == 0) {
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(2 * bytes), nullptr, GL_STATIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), m.positions.data());
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(bytes), GLsizeiptr(bytes), m.normals.data());
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(bytes));
    if (style == 'w') {
        glMultiDrawArrays(GL_LINE_LOOP, m.face_first.data(), m.face_size.data(),
                          GLsizei(m.face_first.size()));
    } else {
        for (const PreparedMesh::Run& r : m.runs)
            glDrawArrays(r.size == 3 ? GL_TRIANGLES : GL_QUADS, r.first, r.size * r.faces);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Drawn face by face, the last face's normal stays current.
    glNormal3fv(&m.normals[m.normals.size() - 3]);
}

// The styles the tool is drawn in differently: solid, and wire ('w' or 'W').
std::array<PreparedDrawing, 2> g_tools;

void draw_prepared_tool(char style) {
    const bool wire = style == 'w' || style == 'W';
    g_tools[wire ? 1 : 0].draw([style] { draw_tool(style); });
}

void draw_part(PartId part, char style) {
    for (const SubMeshPlacement& s : part_sub_meshes(part)) {
        glPushMatrix();
        glTranslatef(s.tx, s.ty, s.tz);
        for (int r = 0; r < s.rotation_count; ++r) rotate(s.rotations[r].angle_deg, s.rotations[r].axis);
        if (s.colour == PartColour::body) set_part_material(kBodyColour);
        if (s.colour == PartColour::cover) set_part_material(kCoverColour);
        if (g_prepared) {
            draw_prepared_mesh(s.mesh, style);
            if (part == PartId::flange) draw_prepared_tool(style);
        } else {
            draw_mesh(arm_mesh(s.mesh), style);
            if (part == PartId::flange) draw_tool(style);
        }
        glPopMatrix();
    }
}

GLUquadric* quadric(char style) {
    static GLUquadric* q = gluNewQuadric();
    const bool wire = style == 'w' || style == 'W';
    gluQuadricDrawStyle(q, wire ? GLU_LINE : GLU_FILL);
    gluQuadricNormals(q, GLU_SMOOTH);
    return q;
}

// The floor, trail and markers have alpha 0.5, exactly the alpha test's limit.
// A renderer that rounds the interpolated alpha to 8 bits lets some of their
// fragments fall just below it (a striped floor, a dashed trail), so the limit
// sits half an 8-bit step under 0.5: alpha 0.5 always passes.
constexpr GLfloat kAlphaLimit = 0.5f - 0.5f / 255.0f;

constexpr GLint kSlices = 24;
constexpr GLint kStacks = 2;
constexpr GLint kLoops = 2;

using PartDrawer = void (*)(char);
constexpr std::array<PartDrawer, kLinkEntries> kPartDrawers{draw_part_base,  draw_part_link1, draw_part_link2,
                                                            draw_part_link3, draw_part_link4, draw_part_link5,
                                                            draw_part_link6, draw_part_flange};

}  // namespace

void PreparedDrawing::draw(const std::function<void()>& drawing) {
    if (!g_prepared || failed_) {
        drawing();
        return;
    }
    if (list_ == 0) {
        list_ = glGenLists(1);
        if (list_ == 0) {
            failed_ = true;  // no list to be had: drawn as it goes from now on
            drawing();
            return;
        }
        glNewList(list_, GL_COMPILE);
        drawing();
        glEndList();
    }
    glCallList(list_);
}

void set_prepared_drawing(bool on) {
    g_prepared = on;
}

void apply_lights(const LightSet& l, const LightSwitches& on) {
    glLightfv(GL_LIGHT0, GL_AMBIENT, l.light0_ambient);
    const std::array<const LightSet::Light*, 3> lights{&l.light1, &l.light2, &l.light3};
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const GLenum id = GLenum(GL_LIGHT1 + i);
        glLightfv(id, GL_POSITION, lights[i]->position);
        glLightfv(id, GL_AMBIENT, lights[i]->ambient);
        glLightfv(id, GL_DIFFUSE, lights[i]->diffuse);
        glLightfv(id, GL_SPECULAR, lights[i]->specular);
    }
    glLightf(GL_LIGHT3, GL_CONSTANT_ATTENUATION, l.light3_attenuation[0]);
    glLightf(GL_LIGHT3, GL_LINEAR_ATTENUATION, l.light3_attenuation[1]);
    glLightf(GL_LIGHT3, GL_QUADRATIC_ATTENUATION, l.light3_attenuation[2]);
    for (std::size_t i = 0; i < on.size(); ++i) {
        if (on[i] == 1) {
            glEnable(GLenum(GL_LIGHT0 + i));
        } else {
            glDisable(GLenum(GL_LIGHT0 + i));
        }
    }
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, kAlphaLimit);
}

void set_part_material(const Rgba& c) {
    const GLfloat colour[4]{c.r, c.g, c.b, c.a};
    const GLfloat black[4]{0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, colour);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    glMaterialfv(GL_FRONT, GL_EMISSION, black);
    glMaterialfv(GL_FRONT, GL_SPECULAR, black);
    glMaterialf(GL_FRONT, GL_SHININESS, 0.25f);
}

void set_face_material(const Rgba& c) {
    const GLfloat colour[4]{c.r, c.g, c.b, c.a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
}

void draw_arm(ArmModel& model, char style) {
    model.chain.angles_deg = model.angles_deg;
    glPushMatrix();
    glPushAttrib(GL_LIGHTING_BIT);
    draw_links(model.chain, style);
    glPopAttrib();
    glPopMatrix();
}

void draw_links(LinkChain& c, char style) {
    glTranslatef(c.base_tx, c.base_ty, c.base_tz);
    glRotatef(c.base_rx_deg, 1, 0, 0);
    glRotatef(c.base_ry_deg, 0, 1, 0);
    glRotatef(c.base_rz_deg, 0, 0, 1);
    glPushAttrib(GL_LIGHTING_BIT);
    update_link_offsets(c);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        const LinkEntry& e = c.entries[i];
        glTranslatef(e.tx, e.ty, e.tz);
        glRotatef(e.angle_deg, e.ax, e.ay, e.az);
        kPartDrawers[i](style);
    }
    glPopAttrib();
}

void draw_triangle(const PartMesh& mesh, std::size_t pos, char style, char mark) {
    draw_face(mesh, pos, 3, style, mark);
}

void draw_quad(const PartMesh& mesh, std::size_t pos, char style, char mark) {
    draw_face(mesh, pos, 4, style, mark);
}

void draw_capped_cylinder(double r, double l, char style) {
    GLUquadric* q = quadric(style);
    gluDisk(q, 0.0, r, kSlices, kLoops);
    glPushMatrix();
    glTranslated(0.0, 0.0, l);
    gluDisk(q, 0.0, r, kSlices, kLoops);
    glPopMatrix();
    gluCylinder(q, r, r, l, kSlices, kStacks);
}

void draw_cone(double r, double l, char style) {
    GLUquadric* q = quadric(style);
    gluCylinder(q, r, 0.0, l, kSlices, kStacks);
    gluDisk(q, 0.0, r, kSlices, kLoops);
}

void draw_tool(char style) {
    glPushMatrix();
    glPushAttrib(GL_LIGHTING_BIT);
    glRotatef(-90.0f, 1, 0, 0);  // the tool's +z along the flange's +y
    glTranslatef(0, 0, -0.5f);
    draw_capped_cylinder(4.9, 1.1, style);
    draw_capped_cylinder(1.8, 10.1, style);
    draw_capped_cylinder(1.2, 11.0, style);
    glTranslatef(0, 0, 10.5f);
    draw_capped_cylinder(1.8, 1.2, style);
    glTranslatef(0, 0, -9.4f);
    draw_capped_cylinder(0.8, 11.0, style);
    draw_capped_cylinder(0.2, 11.8, style);
    glTranslatef(0, 0, 11.0f);
    draw_cone(0.8, 0.8, style);
    glPopAttrib();
    glPopMatrix();
}

void draw_part_base(char style) {
    draw_part(PartId::base, style);
}
void draw_part_link1(char style) {
    draw_part(PartId::link1, style);
}
void draw_part_link2(char style) {
    draw_part(PartId::link2, style);
}
void draw_part_link3(char style) {
    draw_part(PartId::link3, style);
}
void draw_part_link4(char style) {
    draw_part(PartId::link4, style);
}
void draw_part_link5(char style) {
    draw_part(PartId::link5, style);
}
void draw_part_link6(char style) {
    draw_part(PartId::link6, style);
}
void draw_part_flange(char style) {
    draw_part(PartId::flange, style);
}

}  // namespace zr70::viewer
