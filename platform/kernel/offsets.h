// Offsets of planar wires and helical spring edges.
#pragma once

#include "kernel/geometry.h"
#include "kernel/outcome.h"

class BODY;
class EDGE;

// How the offset of a planar wire joins where the offsets of two edges part
// at a corner: the offsets extended until they meet, a circular arc about
// the corner, or a straight joint (not made by this kernel: the offset
// fails with the geometry module's error 0). The corners of an open wire
// are always joined by arcs.
enum offset_gap_closure : int { gap_extend = 0, gap_arc = 1, gap_straight = 2 };

// The offset of a wire body lying in the plane of the normal. A positive
// distance moves each point along T x N (T the wire's direction, N the
// normal): outward for a closed wire running counter-clockwise about N. The
// offset is a new wire body (the caller's); the wire stays as it is.
class QVR_OFFSET_PLANAR_WIRE {
 public:
  QVR_OFFSET_PLANAR_WIRE(BODY* wire, const unit_vector& normal) : wire_(wire), normal_(normal) {}
  // One of offset_gap_closure (gap_extend until set); other values fail the offset.
  void set_gap_closure(int closure) { closure_ = closure; }
  outcome compute(double distance, BODY*& offset);

 private:
  BODY* wire_;
  unit_vector normal_;
  int closure_ = gap_extend;
};

// The same offset with the gaps closed by extension.
outcome api_offset_planar_wire(BODY* wire, double distance, const unit_vector& normal, BODY*& offset);

// A helical spring edge about the axis through axis_point along
// axis_direction, starting at start_point (off the axis: its distance from
// the axis is the radius), the edge of a new one-edge wire body. The spring
// has helix_count sections, each a helix of its own number of turns
// (turns[i] > 0) at the pitch thread_distance (> 0: the advance along the
// axis direction per turn), turning right-handed about the axis direction
// when right_handed is nonzero, else left-handed. The spring starts at
// start_point turned about the axis by rotation_angles[0] (radians); the
// sections run on as one helix. Taper
// angles and transition heights must be 0 (other values: the geometry
// module's error 0); null arrays or bad numbers are invalid arguments.
outcome api_edge_spring_taper(const position& axis_point, const unit_vector& axis_direction,
                              const position& start_point, double thread_distance, int right_handed,
                              int helix_count, const double* turns, const double* rotation_angles,
                              const double* taper_angles, const double* transition_heights, EDGE*& spring);
