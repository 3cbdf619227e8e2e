// Which way a surface's parameterisation turns, and turning it round.
#include <Geom_ElementarySurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "standin/kernel/model/occt_util.h"

// Reverses a surface in place by flipping its u direction, and tells from an elementary surface's
// axis system whether its parameterisation is left-handed.
void surface::negate() {
  note_call("surface::negate");
  occt_guard([&] { rep_->s->UReverse(); });
}

bool surface::left_handed_uv() const {
  note_call("surface::left_handed_uv");
  Handle(Geom_Surface) s = rep_->s;
  while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
  const auto e = Handle(Geom_ElementarySurface)::DownCast(s);
  // Surfaces without an axis system answer false, even after negate().
  return !e.IsNull() && !e->Position().Direct();
}
