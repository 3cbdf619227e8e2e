// Sweeps through sections made along the path, as the sections of one pipe
// shell: drafted sweeps (the profile offset in its own plane by tan(draft)
// times the length covered, carried in the path's minimum-rotation frame)
// and sweeps between a path and a rail scaled one way only (the profile
// stretched across the path towards the rail by the rail's distance).
#include <BRepAdaptor_CompCurve.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <algorithm>
#include <cmath>
#include <gp_Ax3.hxx>
#include <gp_GTrsf.hxx>
#include <vector>

#include "standin/kernel/construction/wire_shapes.h"
#include "standin/kernel/model/interrupt_poll.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/sweeps/sweep_shapes.h"
#include "standin/kernel/sweeps/sweep_spines.h"

namespace {
// Samples between sections that carry the frame on.
constexpr int kFrameSteps = 16;
// The most sections one sweep takes.
constexpr int kMostSections = 65;

struct frame {
  gp_Pnt point;
  gp_Vec tangent, normal;
};

gp_Ax3 axes_of(const frame& f) { return gp_Ax3(f.point, gp_Dir(f.tangent), gp_Dir(f.normal)); }

// The path's minimum-rotation frame (by double reflection) at each of the
// parameters, ascending.
std::vector<frame> frames_at(BRepAdaptor_CompCurve& c, const std::vector<double>& at) {
  std::vector<frame> out;
  frame f;
  double previous = at.front();
  auto sample = [&](double t, frame& g) {
    c.D1(t, g.point, g.tangent);
    if (g.tangent.Magnitude() < 1e-12) raise_geometry_error(0);
    g.tangent.Normalize();
  };
  sample(previous, f);
  f.normal = f.tangent.Crossed(std::fabs(f.tangent.Z()) < 0.9 ? gp_Vec(0, 0, 1) : gp_Vec(1, 0, 0));
  f.normal.Normalize();
  for (double t : at) {
    for (int k = 1; k <= kFrameSteps && t > previous; ++k) {
      frame g;
      sample(previous + (t - previous) * k / kFrameSteps, g);
      const gp_Vec v1(f.point, g.point);
      const double c1 = v1.SquareMagnitude();
      if (c1 > 1e-24) {
        const gp_Vec rl = f.normal - v1 * (2 * v1.Dot(f.normal) / c1);
        const gp_Vec tl = f.tangent - v1 * (2 * v1.Dot(f.tangent) / c1);
        const gp_Vec v2 = g.tangent - tl;
        const double c2 = v2.SquareMagnitude();
        g.normal = c2 > 1e-24 ? rl - v2 * (2 * v2.Dot(rl) / c2) : rl;
      } else {
        g.normal = f.normal;
      }
      g.normal -= g.tangent * g.normal.Dot(g.tangent);
      g.normal.Normalize();
      f = g;
    }
    previous = t;
    out.push_back(f);
  }
  return out;
}

// The planar profile offset in its own plane by d (outwards for a closed
// one), or the profile itself for d = 0; one wire, else the draft made the
// profile vanish or fall apart.
TopoDS_Wire offset_profile(const TopoDS_Wire& profile, double d) {
  if (d == 0) return profile;
  const TopoDS_Wire w = halved_closed_edge(profile);
  BRepOffsetAPI_MakeOffset offset;
  if (BRep_Tool::IsClosed(w)) {
    BRepBuilderAPI_MakeFace face(w, Standard_True);
    if (!face.IsDone()) raise_topology_error(5);
    offset.Init(face.Face(), GeomAbs_Intersection);
  } else {
    offset.Init(GeomAbs_Intersection, Standard_True);
    offset.AddWire(w);
  }
  offset.Perform(d);
  if (!offset.IsDone() || offset.Shape().IsNull()) raise_geometry_error(0);
  TopExp_Explorer x(offset.Shape(), TopAbs_WIRE);
  if (!x.More()) raise_geometry_error(0);
  const TopoDS_Wire made = TopoDS::Wire(x.Current());
  x.Next();
  if (x.More()) raise_geometry_error(0);
  return made;
}

// The arc lengths of the sections: the ends, the ends of the draft, and
// steps along the path fine enough for its turning and for a path whose
// parameter is not its length.
std::vector<double> section_lengths(BRepAdaptor_CompCurve& c, double length, const drafted_path& d) {
  std::vector<double> at = {0, length};
  const double from = std::clamp(d.start_dist, 0.0, length), to = std::clamp(length - d.end_dist, from, length);
  at.push_back(from);
  at.push_back(to);
  // The turning of the tangent over the path, sampled.
  const int samples = 8 * kFrameSteps;
  double turning = 0;
  bool straight_edges = true;
  gp_Pnt p;
  gp_Vec before, t;
  c.D1(c.FirstParameter(), p, before);
  for (int k = 1; k <= samples; ++k) {
    c.D1(c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * k / samples, p, t);
    if (before.Magnitude() > 1e-12 && t.Magnitude() > 1e-12) turning += before.Angle(t);
    before = t;
  }
  for (TopExp_Explorer e(c.Wire(), TopAbs_EDGE); e.More(); e.Next()) {
    double f = 0, l = 0;
    const GeomAdaptor_Curve g(BRep_Tool::Curve(TopoDS::Edge(e.Current()), f, l));
    straight_edges = straight_edges && g.GetType() == GeomAbs_Line;
  }
  // A section every twelfth of a right angle of turning; a curve whose
  // parameter is not its length also every tenth of the path.
  int steps = static_cast<int>(std::ceil(turning / (M_PI / 24) - 1e-9));
  if (!straight_edges) steps = std::max(steps, 10);
  steps = std::min(steps, kMostSections - 4);
  for (int k = 1; k < steps; ++k) at.push_back(length * k / steps);
  std::sort(at.begin(), at.end());
  std::vector<double> distinct;
  for (double s : at)
    if (distinct.empty() || s - distinct.back() > 1e-6 * std::max(1.0, length)) distinct.push_back(s);
  if (distinct.back() < length) distinct.back() = length;
  return distinct;
}
}  // namespace

TopoDS_Shape drafted_pipe(const TopoDS_Wire& spine, const TopoDS_Wire& profile, const drafted_path& d, bool solid,
                          TopoDS_Shape& first, TopoDS_Shape& last) {
  acis_check_interrupt("sweep");
  BRepAdaptor_CompCurve c(spine);
  const double length = GCPnts_AbscissaPoint::Length(c);
  if (!(length > 0)) raise_geometry_error(0);
  const std::vector<double> lengths = section_lengths(c, length, d);
  std::vector<double> params;
  for (double s : lengths) {
    GCPnts_AbscissaPoint at(c, s, c.FirstParameter());
    if (!at.IsDone()) raise_geometry_error(0);
    params.push_back(std::clamp(at.Parameter(), c.FirstParameter(), c.LastParameter()));
  }
  params.front() = c.FirstParameter();
  params.back() = c.LastParameter();
  const std::vector<frame> frames = frames_at(c, params);
  const double from = std::clamp(d.start_dist, 0.0, length), to = std::clamp(length - d.end_dist, from, length);
  const double slope = std::tan(d.angle);
  const gp_Ax3 start = axes_of(frames.front());
  // Each section: the profile offset by the draft covered so far, moved
  // from the start frame to its own.
  std::vector<TopoDS_Wire> sections;
  for (size_t i = 0; i < lengths.size(); ++i) {
    const double covered = std::clamp(lengths[i], from, to) - from;
    const TopoDS_Wire section = offset_profile(profile, covered * slope);
    gp_Trsf move;
    move.SetDisplacement(start, axes_of(frames[i]));
    sections.push_back(TopoDS::Wire(BRepBuilderAPI_Transform(section, move, Standard_True).Shape()));
  }

  // Where the draft starts or ends the sides bend: the path is swept in
  // pieces between those lengths, joined.
  std::vector<double> bounds = {0};
  for (double b : {from, to, length})
    if (b - bounds.back() > 1e-6 * std::max(1.0, length)) bounds.push_back(b);
  bounds.back() = length;
  TopoDS_Shape made;
  for (size_t k = 0; k + 1 < bounds.size(); ++k) {
    const TopoDS_Wire piece = bounds.size() == 2 ? spine : wire_between(spine, bounds[k], bounds[k + 1]);
    Handle(interrupt_poll) poll = new interrupt_poll("sweep");
    BRepOffsetAPI_MakePipeShell pipe(piece);
    pipe.SetMode(Standard_False);  // corrected Frenet: the minimum-rotation frame
    pipe.SetTransitionMode(d.transition);
    for (size_t i = 0; i < lengths.size(); ++i)
      if (lengths[i] >= bounds[k] && lengths[i] <= bounds[k + 1]) pipe.Add(sections[i], Standard_False, Standard_False);
    pipe.Build(poll->Start());
    poll->raise_if_broken();
    if (!pipe.IsDone()) raise_geometry_error(0);
    if (solid && !pipe.MakeSolid()) raise_geometry_error(0);
    if (k == 0) first = pipe.FirstShape();
    last = pipe.LastShape();
    if (made.IsNull()) {
      made = pipe.Shape();
      continue;
    }
    BRepAlgoAPI_Fuse joined(made, pipe.Shape());
    if (!joined.IsDone() || joined.HasErrors()) raise_geometry_error(0);
    made = joined.Shape();
  }
  if (bounds.size() > 2 && solid) {
    TopExp_Explorer one(made, TopAbs_SOLID);
    if (!one.More()) raise_geometry_error(0);
    made = one.Current();
  }
  return made;
}

TopoDS_Shape one_way_scaled_pipe(const TopoDS_Wire& spine, const TopoDS_Wire& rail, const TopoDS_Wire& profile,
                                 bool across, bool along, BRepBuilderAPI_TransitionMode transition, bool solid,
                                 TopoDS_Shape& first, TopoDS_Shape& last) {
  acis_check_interrupt("sweep");
  BRepAdaptor_CompCurve c(spine);
  const double length = GCPnts_AbscissaPoint::Length(c);
  if (!(length > 0)) raise_geometry_error(0);
  const std::vector<double> lengths = section_lengths(c, length, drafted_path());
  const std::vector<Handle(Geom_Curve)> rails = rail_curves(rail);
  Handle(interrupt_poll) poll = new interrupt_poll("sweep");
  BRepOffsetAPI_MakePipeShell pipe(spine);
  pipe.SetMode(rail, Standard_False, BRepFill_NoContact);
  pipe.SetTransitionMode(transition);
  gp_Ax3 start;
  double start_distance = 0;
  for (size_t i = 0; i < lengths.size(); ++i) {
    double at = c.FirstParameter();
    if (i + 1 == lengths.size()) {
      at = c.LastParameter();
    } else if (i > 0) {
      GCPnts_AbscissaPoint by_length(c, lengths[i], c.FirstParameter());
      if (!by_length.IsDone()) raise_geometry_error(0);
      at = by_length.Parameter();
    }
    // The frame: the path's tangent, and across it towards the rail.
    gp_Pnt p;
    gp_Vec t;
    c.D1(at, p, t);
    if (t.Magnitude() < 1e-12) raise_geometry_error(0);
    t.Normalize();
    gp_Vec towards(p, rail_point(rails, p, t));
    towards -= t * towards.Dot(t);
    const double distance = towards.Magnitude();
    if (!(distance > get_resabs())) raise_api_error(2);  // the rail meets the path
    const gp_Ax3 here(p, gp_Dir(t), gp_Dir(towards));
    if (i == 0) start = here, start_distance = distance;
    // The profile stretched in the start frame, then moved to this one.
    const double k = distance / start_distance;
    gp_Trsf to_start, from_here;
    to_start.SetTransformation(start);
    from_here.SetTransformation(here);
    from_here.Invert();
    gp_GTrsf stretch;
    stretch.SetValue(1, 1, across ? k : 1);
    stretch.SetValue(2, 2, along ? k : 1);
    const gp_GTrsf move = gp_GTrsf(from_here).Multiplied(stretch).Multiplied(gp_GTrsf(to_start));
    BRepBuilderAPI_GTransform made(profile, move, Standard_True);
    if (!made.IsDone()) raise_geometry_error(0);
    pipe.Add(TopoDS::Wire(made.Shape()), Standard_False, Standard_False);
  }
  pipe.Build(poll->Start());
  poll->raise_if_broken();
  if (!pipe.IsDone()) raise_geometry_error(0);
  if (solid && !pipe.MakeSolid()) raise_geometry_error(0);
  first = pipe.FirstShape();
  last = pipe.LastShape();
  return pipe.Shape();
}

gp_Trsf carried_along(const TopoDS_Wire& spine, double s) {
  BRepAdaptor_CompCurve c(spine);
  GCPnts_AbscissaPoint at(c, s, c.FirstParameter());
  if (!at.IsDone()) raise_geometry_error(0);
  const std::vector<frame> frames = frames_at(c, {c.FirstParameter(), at.Parameter()});
  gp_Trsf move;
  move.SetDisplacement(axes_of(frames.front()), axes_of(frames.back()));
  return move;
}
