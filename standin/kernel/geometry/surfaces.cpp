// Surface definitions over OCCT surfaces: a face's own surface and offsets.
#include "kernel/surfaces.h"

#include <Geom_OffsetSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Precision.hxx>
#include <memory>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/topology.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// Builds surface objects over OCCT geometry and ties their lifetimes together: a surface deletes
// its representation, and a SURFACE deletes its equation. Copies duplicate the underlying OCCT
// surface too, so reversing a copy leaves the source as it was. An unbounded direction travels as
// an empty interval, both out of param_range() and into offset_rep().
Handle(Geom_Surface) copy_of(const Handle(Geom_Surface) & s) { return Handle(Geom_Surface)::DownCast(s->Copy()); }

// One infinite end is enough to give the empty interval: an untrimmed cylinder comes out as u [0,
// 2 pi] and an empty v.
interval bounded(double lo, double hi) {
  return Precision::IsInfinite(lo) || Precision::IsInfinite(hi) ? interval() : interval(lo, hi);
}

surface_rep* offset_rep(const surface& progenitor, double distance, const par_box* range) {
  return occt_guard([&] {
    // Standard_True skips OCCT's continuity check, which would otherwise throw on a basis that is
    // only C0.
    Handle(Geom_Surface) s = new Geom_OffsetSurface(copy_of(progenitor.rep().s), distance, Standard_True);
    const interval u = range ? range->u_range() : interval();
    const interval v = range ? range->v_range() : interval();
    if (!u.empty() && !v.empty())
      s = new Geom_RectangularTrimmedSurface(s, u.start_pt(), u.end_pt(), v.start_pt(), v.end_pt());
    else if (!u.empty())
      s = new Geom_RectangularTrimmedSurface(s, u.start_pt(), u.end_pt(), Standard_True);
    else if (!v.empty())
      s = new Geom_RectangularTrimmedSurface(s, v.start_pt(), v.end_pt(), Standard_False);
    return new surface_rep{s};
  });
}
}  // namespace

surface* make_surface(const Handle(Geom_Surface) & s) {
  // The definition may come from the host's heap, which can refuse it: the
  // representation is not to outlive a refusal.
  auto rep = std::make_unique<surface_rep>(surface_rep{s});
  surface* made = occ_surface_type(s) == spline_type ? new spline(rep.get()) : new surface(rep.get());
  rep.release();
  return made;
}

surface::~surface() { delete rep_; }

surface* surface::make_copy() const { return make_surface(copy_of(rep_->s)); }

// make_surface() would give a plain surface here and lose the base, sine and cosine.
surface* cone::make_copy() const { return new cone(new surface_rep{copy_of(rep().s)}, base_, sine_, cosine_); }

position surface::eval_position(const par_pos& uv) const {
  return occt_guard([&] { return from_occ(rep_->s->Value(uv.u, uv.v)); });
}

par_box surface::param_range() const {
  double u0, u1, v0, v1;
  rep_->s->Bounds(u0, u1, v0, v1);
  return par_box(bounded(u0, u1), bounded(v0, v1));
}

off_spl_sur::off_spl_sur(const surface& progenitor, double distance, const par_box* range)
    : spline(offset_rep(progenitor, distance, range)), distance_(distance) {}

// The copied geometry is offset and trimmed already, so the distance is carried along and not
// applied again.
surface* off_spl_sur::make_copy() const { return new off_spl_sur(new surface_rep{copy_of(rep().s)}, distance_); }

const surface& SURFACE::equation() const {
  if (!equation_) raise_api_error(2);
  return *equation_;
}

SURFACE::~SURFACE() { delete equation_; }
