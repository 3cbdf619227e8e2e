// Which faces, edges and vertices of a table of bodies may be tweaked.
#include <cmath>
#include <functional>
#include <string>

#include "kernel/tweak.h"
#include "solidbridge/modltweak.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

// Takes one small body per table row, picks a face, edge or vertex out of it and checks what
// modelerCanBodySubentityBeTweaked answers for it. The fixture's helpers find the entity by kind,
// topology or position, since a new body gives it no name. Each row holds a callable rather than
// an entity, so a body is built only when the loop reaches its row.
class Tweakable : public StartedModelerTest {
 protected:
  // The kernel fills three lists at once and kind picks one: 0 for faces, 1 for edges, any other
  // value for vertices. Only pointers are copied out, so the entities still belong to the body.
  static std::vector<ENTITY*> all(BODY* body, int kind) {
    ENTITY_LIST faces, edges, vertices;
    body_face_edge_vert(body, faces, edges, vertices);
    ENTITY_LIST& l = kind == 0 ? faces : kind == 1 ? edges : vertices;
    std::vector<ENTITY*> out;
    for (int i = 0; i < l.count(); ++i) out.push_back(l[i]);
    return out;
  }
  // The seam edge of a swept cylinder: used twice by the side face.
  static EDGE* seam(BODY* body) {
    // Partner coedges usually lie on two different faces; on a seam both loops lead back to the
    // same face.
    for (ENTITY* e : all(body, 1)) {
      auto* edge = static_cast<EDGE*>(e);
      COEDGE* c = edge->coedge();
      if (c && c->partner() && c->loop() && c->partner()->loop() && c->loop()->face() == c->partner()->loop()->face())
        return edge;
    }
    return nullptr;
  }
  static VERTEX* apex(BODY* body) {
    // Null when no vertex qualifies, which the table loop reports as a failed lookup.
    for (ENTITY* v : all(body, 2))
      if (cone_apex(static_cast<VERTEX*>(v))) return static_cast<VERTEX*>(v);
    return nullptr;
  }
  // Two unit boxes that touch along one edge (x = y = 0.5).
  BODY* edgeToEdge() {
    BODY* body = box();
    BODY* other = ModelerTest::box(1, 1, 1);
    // The move puts the second box at 0.5 to 1.5 in x and y and leaves z alone, so the boxes share
    // only the edge x = y = 0.5.
    EXPECT_TRUE(api_apply_transf(other, Yvk::translate_transf(vector(1, 1, 0))).ok());
    EXPECT_TRUE(api_unite(other, body).ok());
    return body;
  }
};

TEST_F(Tweakable, ATableOfBodies) {
  struct Case {
    const char* name;
    std::function<ENTITY*()> entity;
    bool tweakable;
  } cases[] = {
      {"box face", [&] { return all(box(), 0)[0]; }, true},
      {"box edge", [&] { return all(box(), 1)[0]; }, true},
      {"box vertex", [&] { return all(box(), 2)[0]; }, true},
      {"cylinder side", [&] { return static_cast<ENTITY*>(curvedFace(cylinder())); }, true},
      {"vertex of a disc's circle on a cylinder end", [&] { return all(cylinder(), 2)[0]; }, false},
      {"cone apex", [&] { return static_cast<ENTITY*>(apex(cone())); }, false},
      {"seam without the no-merge mark", [&] { return static_cast<ENTITY*>(seam(sweptCylinder())); }, true},
      {"seam with the no-merge mark",
       [&] {
         EDGE* e = seam(sweptCylinder());
         ENTITY_LIST marked;
         marked.add(e);
         EXPECT_TRUE(api_set_no_merge_attrib(marked).ok());
         return static_cast<ENTITY*>(e);
       },
       false},
      {"box edge with the no-merge mark",
       [&] {
         // The same mark on an edge between two faces refuses nothing; with the two seam rows this
         // shows that mark and seam must come together.
         ENTITY* e = all(box(), 1)[0];
         ENTITY_LIST marked;
         marked.add(e);
         EXPECT_TRUE(api_set_no_merge_attrib(marked).ok());
         return e;
       },
       true},
      {"edge ending on a non-manifold edge",
       [&]() -> ENTITY* {
         BODY* body = keep(edgeToEdge());
         for (ENTITY* e : all(body, 1)) {
           auto* edge = static_cast<EDGE*>(e);
           // The wanted edge runs from x = -0.5 to 0.5, so its x values sum to 0 in either
           // direction. The second box's edge on the same line runs from 0.5 to 1.5 and sums to 2.
           position s = edge->start_pos(), t = edge->end_pos();
           // An edge of the first box along x at its top, ending at the shared corner.
           if (std::fabs(s.z() - 0.5) < 1e-9 && std::fabs(t.z() - 0.5) < 1e-9 && std::fabs(s.y() - 0.5) < 1e-9 &&
               std::fabs(t.y() - 0.5) < 1e-9 && std::fabs(s.x() + t.x()) < 1e-9)
             return edge;
         }
         return nullptr;
       },
       false},
      {"null", []() -> ENTITY* { return nullptr; }, false},
      {"a body", [&]() -> ENTITY* { return box(); }, false},
  };
  for (const Case& k : cases) {
    ENTITY* e = k.entity();
    // Only the null row may yield null. Elsewhere a failed lookup would let a row that expects
    // false pass for the wrong reason.
    if (std::string(k.name) != "null") { ASSERT_NE(e, nullptr) << k.name; }
    EXPECT_EQ(modelerCanBodySubentityBeTweaked(e), k.tweakable) << k.name;
  }
}

}  // namespace
