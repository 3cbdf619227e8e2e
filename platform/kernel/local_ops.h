// Local operations on the faces of a body (moving, tapering and offsetting
// faces, removing faces and healing the gap), offsets and hollowing of whole
// bodies, and the clean-up and separation of bodies.
#pragma once

#include "kernel/geometry.h"
#include "kernel/lists.h"
#include "kernel/outcome.h"

class BODY;
class ENTITY;
class FACE;

// A transform from its parts: the rows of its 3 x 3 part (a rotation,
// possibly mirrored, that may carry a uniform scale), a translation and a
// further scale. The flags say what the parts hold and are kept for the
// kernel's signature. Rows that are not a uniformly scaled orthonormal frame
// raise the topology module's error 8 (so call it inside a frame).
transf restore_transf(const double rows[9], const vector& translation, double scale = 1.0, bool rotate = true,
                      bool reflect = false, bool shear = false);

// The local operations take a limiting box (box_low, box_high): equal
// corners mean no limit; a real limit is not supported by this kernel
// (topology error 7). The faces must belong to one solid body, which is
// changed in place: faces, edges and vertices follow the operation's history.
// A result that would be an invalid solid fails with geometry error 1.

// Moves the faces by the transform and extends or trims their neighbours to
// meet them. A translation of planar faces along their normals offsets them;
// any other motion needs planar faces whose neighbours are planar too (their
// corners are found again as the meeting points of their planes). A motion
// that would need new faces, or would lose some, fails (topology error 7).
outcome api_move_faces(int count, FACE* const* faces, const transf& motion, const position& box_low,
                       const position& box_high);
// Leans the faces by angle (radians, |angle| < pi/2) about their lines on the
// neutral plane through point with normal direction (the draw direction): a
// positive angle leans them inwards along the direction, so that a side
// tapered about its bottom edge narrows the body upwards.
outcome api_taper_faces(int count, FACE* const* faces, const position& point, const unit_vector& direction,
                        double angle, const position& box_low, const position& box_high);
// Offsets the faces along their outward normals by distance (negative:
// inwards); the neighbours are extended or trimmed to meet them. vents are
// not supported (0 only).
outcome api_offset_faces(int count, FACE* const* faces, double distance, const position& box_low,
                         const position& box_high, int vents = 0);
// Offsets the whole solid body by distance (outwards when positive), edges
// and corners rounded by arcs and spheres.
outcome api_offset_body(BODY* body, double distance, const position& box_low, const position& box_high);
// Makes the solid body a shell of the given wall thickness (walls inside its
// old boundary when positive, outside when negative), open where the
// open_faces were (none: a closed hollow).
outcome api_hollow_body(BODY* body, int count, FACE* const* open_faces, double thickness, const position& box_low,
                        const position& box_high);

// Removes faces from a solid body and heals the gap by extending the faces
// around them.
class QVR_REMOVE_AND_REPAIR {
 public:
  // Faces of one body; others in the list are refused (api error 2).
  outcome add_faces(const ENTITY_LIST& faces);
  outcome set_bound(const position& box_low, const position& box_high);
  outcome compute();

 private:
  ENTITY_LIST faces_;
  bool bounded_ = false;
};

class QVR_TOPT {
 public:
  // One new body per lump of the body, in lump order, added to bodies; the
  // body keeps its first lump and the others move into the new bodies with
  // their entities and attributes. A body of fewer than two lumps adds itself
  // only.
  static outcome separate_body(BODY* body, ENTITY_LIST& bodies);
};

// Merges away a redundant edge (its two faces lie on one surface: they become
// one face) or vertex (its two edges lie on one curve: they become one edge),
// keeping every other edge and vertex of its body. An entity that is not
// redundant is left as it is.
outcome api_clean_entity(ENTITY* entity);
