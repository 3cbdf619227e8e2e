// The tweak: faces, edges and vertices of one body moved each by its own
// transform, the surrounding geometry rebuilt; the cone-apex test.
#pragma once

#include <vector>

#include "kernel/geometry.h"
#include "kernel/outcome.h"

class BODY;
class EDGE;
class ENTITY;
class FACE;
class VERTEX;

// True when the vertex is the apex of a cone: it bounds an edge without a
// curve on a conical face.
bool cone_apex(const VERTEX* vertex);

class QVR_TWEAK {
 public:
  // The arguments are kept for the kernel's signature.
  QVR_TWEAK(bool check_body = true, bool keep_copies = false);

  // A face with a surface, an edge with a curve, or a vertex, of a solid or
  // sheet body (one with faces).
  static bool can_be_tweaked(const ENTITY* entity);

  // Entries, each with the transform that moves it and the caller's index
  // (kept with the entry); the flags are kept. A face goes onto its moved
  // surface, an edge's or vertex's corners to their moved positions, the
  // planar faces around them fitted again through their moved boundaries.
  // An entity that cannot be tweaked, or of another body than the first
  // entry's, is refused (api error 2).
  outcome add_face(FACE* face, const transf& t, bool planar, int index, bool keep_sense, bool* added);
  outcome add_edge(EDGE* edge, const transf& t, bool flag, int index);
  outcome add_vertex(VERTEX* vertex, const transf& t, int index);

  // A planar face that a moved corner makes non-planar is split into planar
  // triangles when on, else the tweak fails (topology error 7).
  void set_triangulate_distorted_faces(int on) { triangulate_ = on != 0; }
  // Kept: the result is always checked and a self-intersecting one refused.
  void set_repair_selfintersections(int on) { repair_ = on != 0; }
  void set_check_result(int on) { check_ = on != 0; }

  // Moves the entries in their body in place; polls the interrupt checker.
  // Fails without a change where the moves need new faces, a curved face
  // around a moved corner, or give an invalid body. detail, when given,
  // receives the result too.
  outcome compute(bool flag, outcome* detail);

  // The indices of the entries in the order they were added.
  std::vector<int> indices() const;

 private:
  struct entry {
    ENTITY* entity;
    transf motion;
    int index;
  };
  outcome add(ENTITY* entity, const transf& t, int index);
  std::vector<entry> entries_;
  BODY* body_ = nullptr;
  bool triangulate_ = false;
  bool repair_ = false;
  bool check_ = true;
};
