// What the tests of the modeler's attribute family share: a fixture that
// ends instance tracking, the five classes that follow their owners as a
// table (attach a value, read it back), counts by class, and the faces and
// edges of boxes found by where they lie.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel_bodies.h"
#include "solidbridge/attMaterial.h"
#include "solidbridge/attVisualStyle.h"
#include "solidbridge/attcolor.h"
#include "solidbridge/attgeom.h"
#include "solidbridge/attsplin.h"

namespace attribtest {

// A class whose attributes split pieces and merge survivors share: makes an
// attribute carrying v (a small positive number) and reads v back.
struct Kind {
  const char* name;
  const int& type;
  ATTRIB* (*attach)(ENTITY* owner, int v);
  int (*value)(const ATTRIB* a);
};

inline OvCmColor rgb(int v) {
  OvCmColor c;
  c.setRGB(static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v), 7);
  return c;
}
// A handle with both halves in use.
inline OvDbHandle handle(int v) { return OvDbHandle(0x9000u + static_cast<uint32_t>(v), static_cast<uint32_t>(v)); }
// A mapper whose tilings differ and whose matrix holds a translation.
inline OvGiMapper mapper(int v) {
  OvGiMapper m;
  m.setProjection(OvGiMapper::kBox);
  m.setUTiling(OvGiMapper::kMirror);
  m.setVTiling(OvGiMapper::kClamp);
  m.setAutoTransform(OvGiMapper::kModel);
  OvGeMatrix3d t;
  t(0, 3) = v;
  t(1, 3) = -2.5;
  t(2, 3) = 0.125;
  t(1, 0) = 0.5;
  m.setTransform(t);
  return m;
}
inline int handleValue(const OvDbHandle& h) { return h.low() == 0x9000u + h.high() ? static_cast<int>(h.high()) : -1; }

inline const std::vector<Kind>& followingKinds() {
  static const std::vector<Kind> kinds = {
      {"color", OvBodyColor_TYPE, [](ENTITY* e, int v) -> ATTRIB* { return new OvBodyColor(e, v); },
       [](const ATTRIB* a) { return static_cast<const OvBodyColor*>(a)->colorIndex(); }},
      {"truecolor", OvBodyTrueColor_TYPE, [](ENTITY* e, int v) -> ATTRIB* { return new OvBodyTrueColor(e, rgb(v)); },
       [](const ATTRIB* a) {
         OvCmColor c = static_cast<const OvBodyTrueColor*>(a)->color();
         return c == rgb(c.red()) ? static_cast<int>(c.red()) : -1;
       }},
      {"material", OvBodyMaterial_TYPE, [](ENTITY* e, int v) -> ATTRIB* { return new OvBodyMaterial(e, handle(v)); },
       [](const ATTRIB* a) { return handleValue(static_cast<const OvBodyMaterial*>(a)->handle()); }},
      {"materialmapper", OvBodyMaterialMapper_TYPE,
       [](ENTITY* e, int v) -> ATTRIB* {
         OvGiMapper m = mapper(v);
         return new OvBodyMaterialMapper(e, &m);
       },
       [](const ATTRIB* a) {
         const OvGiMapper& m = static_cast<const OvBodyMaterialMapper*>(a)->mapper();
         int v = static_cast<int>(m.transform()(0, 3));
         return m == mapper(v) ? v : -1;
       }},
      {"VisualStyle", OvBodyVisualStyle_TYPE,
       [](ENTITY* e, int v) -> ATTRIB* { return new OvBodyVisualStyle(e, handle(v)); },
       [](const ATTRIB* a) { return handleValue(static_cast<const OvBodyVisualStyle*>(a)->handle()); }},
  };
  return kinds;
}

inline int countOf(const ENTITY* e, int type) {
  int n = 0;
  for (ATTRIB* a = findVorngeomAttrib(e, type); a; a = find_next_attrib(a, ATTRIB_VORNGEOM_TYPE, type)) ++n;
  return n;
}
// The value of the entity's only attribute of the kind; -1 when it has none
// or more than one.
inline int onlyValue(const ENTITY* e, const Kind& k) {
  return countOf(e, k.type) == 1 ? k.value(findVorngeomAttrib(e, k.type)) : -1;
}

// The planar faces of the body facing along n whose plane lies at offset
// along n.
inline std::vector<FACE*> facesAt(const BODY* b, const vector& n, double offset) {
  std::vector<FACE*> out;
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  for (int i = 0; i < faces.count(); ++i) {
    auto* f = static_cast<FACE*>(faces[i]);
    auto* p = dynamic_cast<PLANE*>(f->geometry());
    if (!p) continue;
    vector normal = f->sense() == REVERSED ? -vector(p->normal()) : vector(p->normal());
    if ((normal - n).len() < 1e-9 && std::fabs((p->root_point() - position()) % n - offset) < 1e-9) out.push_back(f);
  }
  return out;
}
// The body's edges along x at the given y and z.
inline std::vector<EDGE*> edgesAlongX(const BODY* b, double y, double z) {
  std::vector<EDGE*> out;
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  auto on = [&](const VERTEX* v) {
    const position& p = v->geometry()->coords();
    return std::fabs(p.y() - y) < 1e-9 && std::fabs(p.z() - z) < 1e-9;
  };
  for (int i = 0; i < edges.count(); ++i) {
    auto* e = static_cast<EDGE*>(edges[i]);
    if (e->start() && e->end() && e->start() != e->end() && on(e->start()) && on(e->end())) out.push_back(e);
  }
  return out;
}

}  // namespace attribtest

// Ends instance tracking after each test, as a new process has it.
class AttribFamilyTest : public KernelBodiesTest {
 protected:
  void TearDown() override {
    ATTRIB_VORNGEOM::track_instances(0);
    KernelBodiesTest::TearDown();
  }
};
