// Sweeps of planar faces along a path and about an axis, wire reversal,
// body copies and the relation of a point to an entity.
#pragma once

#include "kernel/entity.h"
#include "kernel/geometry.h"
#include "kernel/outcome.h"

class APOINT;
class BODY;
class FACE;
class WIRE;

// Sweeps a planar face of a body along the path (a wire body of one wire,
// starting in the face's plane); the body becomes the swept solid. A draft
// (radians, |draft_angle| < pi/2) leans the sides outwards (inwards when
// negative): the face's outline offset in its plane by the length covered
// times tan(draft_angle); a face with holes is not drafted (topology error
// 7). draft_option is kept.
outcome api_sw_face_wire(FACE* face, bool solid, BODY* path, double draft_angle = 0.0, int draft_option = 0);
// Revolves a planar face of a body about the axis through root along axis
// by angle (radians, its sign giving the turn's sense; at most a full
// turn); the body becomes the solid of revolution. The two options after
// the angle and the gap type are kept.
outcome api_sw_face_axis(FACE* face, bool solid, const position& root, const unit_vector& axis, double angle,
                         int steps = 0, double draft = 0.0, int gap_type = 2);
// Reverses the wire in place: its coedges run the other way, last first;
// the edges keep their curves and directions.
outcome api_reverse_wire(WIRE* wire);
// A copy of the body with its attributes.
outcome api_copy_body(BODY* body, BODY*& copy);

// Where a point lies with respect to an entity (a body, face, edge or
// point), in model coordinates: 0 inside (a solid's interior, a face's or a
// sheet's interior, or at the point), 1 on the boundary (a solid's surface,
// a face's edges, anywhere on an edge or a wire), 2 outside. Kept as an
// entity so that it takes part in the bulletin board; the caller ends it
// with lose().
class point_entity_rel : public ENTITY {
 public:
  // The relation of the point moved by t (identity when null); a previous
  // relation is not used by this kernel. error() is true when the relation
  // could not be decided (an entity of another kind, a body without shape).
  point_entity_rel(APOINT* point, ENTITY* entity, point_entity_rel* previous = nullptr, const transf* t = nullptr);
  int identity(int level = 0) const override;
  const char* type_name() const override { return "point_entity_rel"; }
  int level() const override { return 1; }
  int relation() const { return relation_; }
  bool error() const { return error_; }

 private:
  int relation_ = 2;
  bool error_ = false;
};
// A new relation of the point to the entity.
outcome api_ptent_rel(APOINT* point, ENTITY* entity, point_entity_rel*& relation);
