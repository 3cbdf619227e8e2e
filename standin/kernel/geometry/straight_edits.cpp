// Edits of a line edge's curve written through to its body's shape.
#include <Geom_Line.hxx>

#include <cmath>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/curves.h"
#include "kernel/topology.h"
#include "standin/kernel/model/occt_util.h"

// The equation is replaced in every case, but the shape follows only when the line belongs to an
// edge bound in one.
void STRAIGHT::write_through() {
  set_equation(new straight(root_, dir_));
  if (edge_ && edge_in_shape(edge_)) put_curve(edge_, new Geom_Line(to_occ(root_), gp_Dir(to_occ(dir_))));
}

void STRAIGHT::set_root_point(const position& root) {
  api_entry("STRAIGHT::set_root_point");
  // Checked before root_ is assigned, so a refused point leaves the line unchanged.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(root.coordinate(i))) raise_api_error(2);
  root_ = root;
  write_through();
}

void STRAIGHT::set_direction(const unit_vector& direction) {
  api_entry("STRAIGHT::set_direction");
  // gp_Dir cannot be built from a zero vector.
  if (direction.is_zero(get_resnor())) raise_api_error(2);
  dir_ = direction;
  write_through();
}
