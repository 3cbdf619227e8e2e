// Sweeps of profiles with options: along a path by OCCT's pipe shell (rail
// laws and twists as an auxiliary spine that turns the profile's normal,
// miters as transition modes), along a vector (prisms, drafted prisms, a
// twist as a straight path), about an axis (revolutions), and between a
// path and a second rail (the rail as the auxiliary spine, the profile
// scaled by the rail's distance through the pipe's scaling law).
#include <BOPAlgo_ArgumentAnalyzer.hxx>
#include <BRepAdaptor_CompCurve.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <cmath>
#include <gp_Circ.hxx>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/interrupt_poll.h"
#include "kernel/api.h"
#include "kernel/laws.h"
#include "kernel/named_attrib.h"
#include "kernel/sweep_options.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/sweeps/sweep_shapes.h"
#include "standin/kernel/sweeps/sweep_spines.h"
#include "standin/kernel/model/testing_state.h"
#include "standin/kernel/construction/wire_shapes.h"

void fold_body_transform(BODY* body);  // transforms.cpp

namespace {
constexpr double kTwoPi = 6.283185307179586;

const sweep_options& options_or_defaults(const sweep_options* options) {
  static const sweep_options defaults;
  return options ? *options : defaults;
}

void record_sweep(const char* kind, const sweep_options& o) {
  standin::kernel::test::sweep_record r;
  r.kind = kind;
  r.solid = o.solid();
  r.draft_angle = o.draft_angle();
  r.start_draft_dist = o.start_draft_dist();
  r.end_draft_dist = o.end_draft_dist();
  r.twist_angle = o.twist_angle();
  r.sweep_angle = o.sweep_angle();
  r.check_intersections = o.check_intersections();
  r.cap_attributes = o.cap_attributes();
  r.use_linear_map = o.use_linear_map();
  r.break_always = o.break_always();
  r.x_scaling = o.x_scaling();
  r.y_scaling = o.y_scaling();
  r.close_to_axis = o.close_to_axis();
  r.miter = o.miter();
  r.portion = o.sweep_portion();
  r.portion_start_given = o.portion_start_given();
  r.portion_end_given = o.portion_end_given();
  r.rail_laws = o.rail_law_count();
  const AcisVersion v = yvk_current_version();
  r.version[0] = v.major_version();
  r.version[1] = v.minor_version();
  r.version[2] = v.point_version();
  // The most recent ones are kept, so that a long run does not grow them.
  std::vector<standin::kernel::test::sweep_record>& all = standin_kernel_state().sweeps;
  if (all.size() >= 1024) all.erase(all.begin());
  all.push_back(r);
}

bool finite(const vector& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
bool finite(const position& p) { return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()); }

TopoDS_Wire wire_of(const TopoDS_Edge& e) {
  BRepBuilderAPI_MakeWire w(e);
  if (!w.IsDone()) raise_geometry_error(0);
  return w.Wire();
}

// What a profile gives to sweep, in model coordinates: its faces, or its
// wires when it has none.
struct profile_shapes {
  std::vector<TopoDS_Face> faces;
  std::vector<TopoDS_Wire> wires;
  BODY* in_place = nullptr;  // a BODY profile
};

BODY* body_of(ENTITY* e) {
  BODY* b = nullptr;
  if (is_FACE(e)) b = static_cast<FACE*>(e)->owning_body();
  if (is_EDGE(e)) b = static_cast<EDGE*>(e)->owning_body();
  if (is_WIRE(e)) b = static_cast<WIRE*>(e)->owning_body();
  if (!b) raise_api_error(2);
  return b;
}

// The free wire of the body that a WIRE entity stands for, in model
// coordinates.
TopoDS_Wire wire_shape(WIRE* wire) {
  if (!wire->coedge() || !wire->coedge()->edge()) raise_api_error(2);
  BODY* body = body_of(wire);
  const TopoDS_Wire found = free_wire_holding(rep_of(body).shape, bound_shape(wire->coedge()->edge()));
  if (found.IsNull()) raise_api_error(2);
  return TopoDS::Wire(model_shape(body, found));
}

// Whether the face is the other side of one of the faces (a double-sided
// sheet's back face: the same edges all round), which sweeps nothing more.
bool is_back_of(const TopoDS_Face& face, const std::vector<TopoDS_Face>& faces) {
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(face, TopAbs_EDGE, edges);
  for (const TopoDS_Face& other : faces) {
    TopTools_IndexedMapOfShape others;
    TopExp::MapShapes(other, TopAbs_EDGE, others);
    bool same = others.Extent() == edges.Extent();
    for (int i = 1; same && i <= edges.Extent(); ++i) same = others.Contains(edges(i));
    if (same) return true;
  }
  return false;
}

profile_shapes read_profile(ENTITY* profile) {
  if (!profile) raise_api_error(1);
  profile_shapes p;
  if (is_BODY(profile)) {
    BODY* body = static_cast<BODY*>(profile);
    fold_body_transform(body);  // the swept shape replaces the body's own
    p.in_place = body;
    const TopoDS_Shape& s = rep_of(body).shape;
    for (TopExp_Explorer f(s, TopAbs_FACE); f.More(); f.Next())
      if (!is_back_of(TopoDS::Face(f.Current()), p.faces)) p.faces.push_back(TopoDS::Face(f.Current()));
    if (p.faces.empty()) {
      for (TopExp_Explorer w(s, TopAbs_WIRE); w.More(); w.Next()) p.wires.push_back(TopoDS::Wire(w.Current()));
      for (TopExp_Explorer e(s, TopAbs_EDGE, TopAbs_WIRE); e.More(); e.Next())
        p.wires.push_back(wire_of(TopoDS::Edge(e.Current())));
    }
  } else if (is_FACE(profile)) {
    auto* face = static_cast<FACE*>(profile);
    p.faces.push_back(TopoDS::Face(model_shape(body_of(face), bound_shape(face))));
  } else if (is_WIRE(profile)) {
    p.wires.push_back(wire_shape(static_cast<WIRE*>(profile)));
  } else if (is_EDGE(profile)) {
    auto* edge = static_cast<EDGE*>(profile);
    if (!edge->geometry()) raise_api_error(2);
    p.wires.push_back(wire_of(TopoDS::Edge(model_shape(body_of(edge), bound_shape(edge)))));
  } else {
    raise_api_error(2);
  }
  if (p.faces.empty() && p.wires.empty()) raise_api_error(2);
  return p;
}

// The path as OCCT's wire and as the kernel's coedges in chain order (the
// order rail laws are given in), with the body they belong to.
struct path_shape {
  TopoDS_Wire wire;
  std::vector<COEDGE*> coedges;  // empty for a single edge
  EDGE* single = nullptr;
  BODY* body = nullptr;
  std::vector<path_edge> edges() const {
    std::vector<path_edge> out;
    if (single) out.push_back({single, false});
    for (COEDGE* c : coedges) out.push_back({c->edge(), c->sense() == REVERSED});
    return out;
  }
  const transf* transform() const { return body->transform() ? &body->transform()->transform() : nullptr; }
};

path_shape read_path(ENTITY* path) {
  if (!path) raise_api_error(1);
  path_shape p;
  WIRE* wire = nullptr;
  if (is_BODY(path)) {
    auto* b = static_cast<BODY*>(path);
    wire = b->wire();
    if (!wire && b->lump() && b->lump()->shell()) wire = b->lump()->shell()->wire();
    if (!wire) raise_api_error(2);
  } else if (is_WIRE(path)) {
    wire = static_cast<WIRE*>(path);
  } else if (is_EDGE(path)) {
    p.single = static_cast<EDGE*>(path);
    if (!p.single->geometry()) raise_api_error(2);
    p.body = body_of(p.single);
    p.wire = wire_of(TopoDS::Edge(model_shape(p.body, bound_shape(p.single))));
    return p;
  } else {
    raise_api_error(2);
  }
  p.body = body_of(wire);
  p.wire = wire_shape(wire);
  for (COEDGE* c = wire->coedge(); c; c = c->next()) {
    p.coedges.push_back(c);
    if (c->next() == wire->coedge() || p.coedges.size() > 100000) break;
  }
  return p;
}

BRepBuilderAPI_TransitionMode transition_of(sweep_miter_type miter) {
  switch (miter) {
    case miter_crimp:
      return BRepBuilderAPI_Transformed;
    case miter_bend:
      return BRepBuilderAPI_RoundCorner;
    default:
      return BRepBuilderAPI_RightCorner;
  }
}

// How each profile wire is carried along the path.
struct pipe_setup {
  TopoDS_Wire spine;
  TopoDS_Wire aux;             // null: the pipe's own frame
  Handle(Law_Function) scale;  // null: none
  BRepBuilderAPI_TransitionMode transition = BRepBuilderAPI_RightCorner;
};

// The start and end sections the sweep made, for the cap attributes.
struct section_ends {
  TopoDS_Compound first, last;
  BRep_Builder b;
  bool capped = true;  // false for closed paths and full turns
  section_ends() {
    b.MakeCompound(first);
    b.MakeCompound(last);
  }
  void add(const TopoDS_Shape& f, const TopoDS_Shape& l) {
    if (!f.IsNull()) b.Add(first, f);
    if (!l.IsNull()) b.Add(last, l);
  }
};

TopoDS_Shape pipe(const pipe_setup& s, const TopoDS_Wire& profile, bool solid, section_ends& ends) {
  acis_check_interrupt("sweep");
  Handle(interrupt_poll) poll = new interrupt_poll("sweep");
  BRepOffsetAPI_MakePipeShell pipe(s.spine);
  if (!s.aux.IsNull()) pipe.SetMode(s.aux, Standard_False, BRepFill_NoContact);
  // OCCT's pipe mitres no corner where an auxiliary spine turns the
  // profile: those corners are rounded.
  pipe.SetTransitionMode(!s.aux.IsNull() && s.transition == BRepBuilderAPI_RightCorner ? BRepBuilderAPI_RoundCorner
                                                                                       : s.transition);
  if (s.scale.IsNull())
    pipe.Add(profile, Standard_False, Standard_False);
  else
    pipe.SetLaw(profile, s.scale, Standard_False, Standard_False);
  pipe.Build(poll->Start());
  poll->raise_if_broken();
  if (!pipe.IsDone()) raise_geometry_error(0);
  if (solid && !pipe.MakeSolid()) raise_geometry_error(0);
  ends.add(pipe.FirstShape(), pipe.LastShape());
  return pipe.Shape();
}

bool closed(const TopoDS_Wire& w) { return BRep_Tool::IsClosed(w); }

// A planar face bounded by a closed wire; raises for a wire in no plane.
TopoDS_Face face_of(const TopoDS_Wire& w) {
  BRepBuilderAPI_MakeFace f(w, Standard_True);
  if (!f.IsDone()) raise_topology_error(5);
  return f.Face();
}

// Sweeps every section of the profile by sweep_wire (one wire, capped or
// not); a face's holes are cut from its solid.
template <class SweepWire>
TopoDS_Shape sweep_sections(const profile_shapes& p, bool solid, SweepWire&& sweep_wire) {
  std::vector<TopoDS_Shape> pieces;
  for (const TopoDS_Face& f : p.faces) {
    const TopoDS_Wire outer = BRepTools::OuterWire(f);
    if (!solid) {
      for (TopExp_Explorer w(f, TopAbs_WIRE); w.More(); w.Next())
        pieces.push_back(sweep_wire(TopoDS::Wire(w.Current()), false));
      continue;
    }
    TopoDS_Shape made = sweep_wire(outer, true);
    for (TopExp_Explorer w(f, TopAbs_WIRE); w.More(); w.Next()) {
      if (w.Current().IsSame(outer)) continue;
      BRepAlgoAPI_Cut cut(made, sweep_wire(TopoDS::Wire(w.Current()), true));
      if (!cut.IsDone() || cut.HasErrors()) raise_geometry_error(0);
      made = cut.Shape();
    }
    pieces.push_back(made);
  }
  for (const TopoDS_Wire& w : p.wires) pieces.push_back(sweep_wire(w, solid && closed(w)));
  if (pieces.size() == 1) return pieces.front();
  TopoDS_Compound all;
  BRep_Builder b;
  b.MakeCompound(all);
  for (const TopoDS_Shape& s : pieces) b.Add(all, s);
  return all;
}

// Checks each solid (turned outwards) and each sheet; with intersection
// checking, a result that intersects itself fails.
TopoDS_Shape checked(const TopoDS_Shape& made, bool check_intersections) {
  TopoDS_Compound all;
  BRep_Builder b;
  b.MakeCompound(all);
  for (TopExp_Explorer s(made, TopAbs_SOLID); s.More(); s.Next()) {
    TopoDS_Shape solid = s.Current();
    check_solid(solid);
    b.Add(all, solid);
  }
  // Solids are checked above; sheets here.
  TopoDS_Compound sheets;
  b.MakeCompound(sheets);
  bool anySheet = false;
  for (TopExp_Explorer s(made, TopAbs_SHELL, TopAbs_SOLID); s.More(); s.Next(), anySheet = true) b.Add(sheets, s.Current());
  for (TopExp_Explorer s(made, TopAbs_FACE, TopAbs_SHELL); s.More(); s.Next(), anySheet = true) b.Add(sheets, s.Current());
  if (anySheet) {
    if (!BRepCheck_Analyzer(sheets).IsValid()) raise_geometry_error(1);
    for (TopoDS_Iterator s(sheets); s.More(); s.Next()) b.Add(all, s.Value());
  }
  if (check_intersections) {
    BOPAlgo_ArgumentAnalyzer analyzer;
    analyzer.SetShape1(all);
    analyzer.ArgumentTypeMode() = Standard_False;
    analyzer.SelfInterMode() = Standard_True;
    analyzer.SmallEdgeMode() = Standard_False;
    analyzer.Perform();
    for (BOPAlgo_ListIteratorOfListOfCheckResult it(analyzer.GetCheckResult()); it.More(); it.Next())
      if (it.Value().GetCheckStatus() == BOPAlgo_SelfIntersect) raise_geometry_error(1);
  }
  TopoDS_Iterator one(all);
  if (!one.More()) raise_geometry_error(0);
  const TopoDS_Shape first = one.Value();
  one.Next();
  return one.More() ? TopoDS_Shape(all) : first;
}

// The vertex positions of a shape.
std::vector<gp_Pnt> vertex_points(const TopoDS_Shape& s) {
  std::vector<gp_Pnt> out;
  for (TopExp_Explorer v(s, TopAbs_VERTEX); v.More(); v.Next()) out.push_back(BRep_Tool::Pnt(TopoDS::Vertex(v.Current())));
  return out;
}
bool all_among(const TopoDS_Shape& face, const std::vector<gp_Pnt>& points, double tol) {
  bool any = false;
  for (TopExp_Explorer v(face, TopAbs_VERTEX); v.More(); v.Next()) {
    const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(v.Current()));
    bool found = false;
    for (const gp_Pnt& q : points) found = found || p.Distance(q) <= tol;
    if (!found) return false;
    any = true;
  }
  return any;
}

// The new shape into the profile body or a new body; the caps named when
// the options ask for it.
void bind_result(const profile_shapes& p, const TopoDS_Shape& made, const sweep_options& o, const section_ends& ends,
                 BODY*& new_body) {
  BODY* body = p.in_place;
  if (body)
    replace_shape(body, made, false);
  else
    body = new_body = make_body(made, false);
  if (!o.cap_attributes() || !o.solid() || !ends.capped) return;
  const std::vector<gp_Pnt> first = vertex_points(ends.first), last = vertex_points(ends.last);
  const double tol = 1e-6;
  for (FACE* f : rep_of(body).faces) {
    if (!f || !f->geometry() || !is_PLANE(f->geometry())) continue;
    const TopoDS_Face& s = bound_shape(f);
    if (all_among(s, first, tol))
      new ATTRIB_GEN_NAME(f, "sweep_start_face");
    else if (all_among(s, last, tol))
      new ATTRIB_GEN_NAME(f, "sweep_end_face");
  }
}

void refuse_portion(const sweep_options& o) {
  // Only a path is cut to a portion; elsewhere the whole (the default and
  // portion 5) is all this kernel sweeps.
  if (o.sweep_portion() != 0 && o.sweep_portion() != 5) raise_topology_error(7);
}

// The part of the path the options' portion sweeps: all of it, or the part
// between the points nearest the portion's start and end, with the profile
// carried along the path to the part's start.
TopoDS_Wire portion_of(const TopoDS_Wire& path, const sweep_options& o, profile_shapes& p) {
  if (o.sweep_portion() == 0 || o.sweep_portion() == 5) return path;
  if ((o.portion_start_given() && !finite(o.portion_start())) || (o.portion_end_given() && !finite(o.portion_end())))
    raise_api_error(2);
  return occt_guard([&] {
    const double length = wire_length(path);
    const double from = o.portion_start_given() ? length_to_nearest(path, to_occ(o.portion_start())) : 0;
    const double to = o.portion_end_given() ? length_to_nearest(path, to_occ(o.portion_end())) : length;
    if (!(to - from > get_resabs())) raise_api_error(2);  // nothing, or the wrong way along the path
    if (from > 0) {
      const gp_Trsf move = carried_along(path, from);
      for (TopoDS_Face& f : p.faces) f = TopoDS::Face(BRepBuilderAPI_Transform(f, move, Standard_True).Shape());
      for (TopoDS_Wire& w : p.wires) w = TopoDS::Wire(BRepBuilderAPI_Transform(w, move, Standard_True).Shape());
    }
    return wire_between(path, from, to);
  });
}

// The path sweep of a read profile: with rail laws, a twist or a rail as
// the auxiliary spine.
TopoDS_Shape sweep_along(const profile_shapes& p, const pipe_setup& setup, const sweep_options& o,
                         section_ends& ends) {
  if (closed(setup.spine)) ends.capped = false;
  return occt_guard([&] {
    TopoDS_Shape made = sweep_sections(p, o.solid(), [&](const TopoDS_Wire& w, bool solid) {
      return pipe(setup, w, solid, ends);
    });
    return checked(made, o.check_intersections());
  });
}

// A drafted path sweep: each profile wire's offsets as the sections of one
// pipe shell. A face with holes is not drafted.
TopoDS_Shape drafted_along(const profile_shapes& p, const pipe_setup& setup, const sweep_options& o,
                           section_ends& ends) {
  if (!std::isfinite(o.draft_angle()) || std::fabs(o.draft_angle()) >= 1.5707963267948966) raise_api_error(2);
  for (double d : {o.start_draft_dist(), o.end_draft_dist()})
    if (!std::isfinite(d) || d < 0) raise_api_error(2);
  for (const TopoDS_Face& f : p.faces) {
    TopExp_Explorer w(f, TopAbs_WIRE);
    w.Next();
    if (w.More()) raise_topology_error(7);
  }
  if (closed(setup.spine)) ends.capped = false;
  drafted_path d;
  d.angle = o.draft_angle();
  d.start_dist = o.start_draft_dist();
  d.end_dist = o.end_draft_dist();
  d.transition = setup.transition;
  return occt_guard([&] {
    TopoDS_Shape made = sweep_sections(p, o.solid(), [&](const TopoDS_Wire& w, bool solid) {
      TopoDS_Shape first, last;
      TopoDS_Shape s = drafted_pipe(setup.spine, w, d, solid, first, last);
      ends.add(first, last);
      return s;
    });
    return checked(made, o.check_intersections());
  });
}

// The offset of an auxiliary spine made from directions: small beside the
// path, so that the normal planes meet it once.
double aux_offset(const TopoDS_Wire& spine) { return std::fmax(1e-3, 0.05 * wire_length(spine)); }

// The centroid of what the profile sweeps.
gp_Pnt centroid(const profile_shapes& p) {
  GProp_GProps all;
  for (const TopoDS_Face& f : p.faces) {
    GProp_GProps g;
    BRepGProp::SurfaceProperties(f, g);
    all.Add(g);
  }
  for (const TopoDS_Wire& w : p.wires) {
    GProp_GProps g;
    BRepGProp::LinearProperties(w, g);
    all.Add(g);
  }
  return all.CentreOfMass();
}

// A straight drafted sweep: each face (or closed planar wire) along its
// normal, which must be the vector's line.
TopoDS_Shape drafted(const profile_shapes& p, const vector& direction, const sweep_options& o) {
  if (!o.solid()) raise_topology_error(7);  // a drafted sheet is not built
  std::vector<TopoDS_Face> faces = p.faces;
  for (const TopoDS_Wire& w : p.wires) {
    if (!closed(w)) raise_topology_error(7);
    faces.push_back(face_of(w));
  }
  const gp_Vec v = to_occ(direction);
  TopoDS_Compound all;
  BRep_Builder b;
  b.MakeCompound(all);
  for (const TopoDS_Face& f : faces) {
    BRepAdaptor_Surface s(f);
    if (s.GetType() != GeomAbs_Plane) raise_topology_error(5);
    gp_Dir n = s.Plane().Axis().Direction();
    if (gp_Vec(n).Crossed(v).Magnitude() > get_resnor() * v.Magnitude()) raise_topology_error(7);
    if (gp_Vec(n).Dot(v) < 0) n.Reverse();
    b.Add(all, drafted_prism(f, n, v.Magnitude(), o.draft_angle()));
  }
  return all;
}

// The arc the profile's centroid turns on about the axis through the turn.
TopoDS_Wire centroid_circle(const profile_shapes& p, const gp_Ax1& axis, double turn) {
  const gp_Pnt c = centroid(p);
  const gp_Vec d(axis.Direction());
  const gp_Pnt foot = axis.Location().Translated(d * gp_Vec(axis.Location(), c).Dot(d));
  const double radius = foot.Distance(c);
  if (radius <= get_resabs()) raise_topology_error(2);  // the profile is centred on the axis
  const gp_Circ circle(gp_Ax2(foot, axis.Direction(), gp_Dir(gp_Vec(foot, c))), radius);
  BRepBuilderAPI_MakeEdge arc(circle, 0, turn);
  if (!arc.IsDone()) raise_geometry_error(0);
  return wire_of(arc.Edge());
}

// A profile's open wire closed to the axis: its ends joined to their feet
// on the axis and the feet joined along it.
TopoDS_Wire closed_to_axis(const TopoDS_Wire& w, const gp_Ax1& axis) {
  TopoDS_Vertex a, b;
  TopExp::Vertices(w, a, b);
  const gp_Pnt pa = BRep_Tool::Pnt(a), pb = BRep_Tool::Pnt(b);
  auto foot = [&](const gp_Pnt& p) {
    const gp_Vec d(axis.Direction());
    return axis.Location().Translated(d * gp_Vec(axis.Location(), p).Dot(d));
  };
  BRepBuilderAPI_MakeWire mw(w);
  TopoDS_Vertex at = b;
  auto line_to = [&](const TopoDS_Vertex& to) {
    if (BRep_Tool::Pnt(at).Distance(BRep_Tool::Pnt(to)) <= 1e-7) return;
    mw.Add(BRepBuilderAPI_MakeEdge(at, to).Edge());
    at = to;
  };
  BRep_Builder bb;
  TopoDS_Vertex fb, fa;
  bb.MakeVertex(fb, foot(pb), 1e-7);
  bb.MakeVertex(fa, foot(pa), 1e-7);
  line_to(fb);
  line_to(fa);
  line_to(a);
  if (!mw.IsDone()) raise_geometry_error(0);
  return mw.Wire();
}
}  // namespace

outcome api_sweep_with_options(ENTITY* profile, ENTITY* path, sweep_options* options, BODY*& new_body) {
  new_body = nullptr;
  return api_call("api_sweep_with_options", bb_normal, [&] {
    const sweep_options& o = options_or_defaults(options);
    record_sweep("path", o);
    if (!std::isfinite(o.twist_angle())) raise_api_error(2);
    const path_shape spine = read_path(path);
    profile_shapes p = read_profile(profile);
    pipe_setup setup;
    setup.spine = portion_of(spine.wire, o, p);
    setup.transition = transition_of(o.miter());
    if (o.draft_angle() != 0) {
      // A draft with the profile turned on the way is not built.
      if (o.twist_angle() != 0 || o.rail_law_count() > 0) raise_topology_error(7);
      section_ends ends;
      const TopoDS_Shape made = drafted_along(p, setup, o, ends);
      bind_result(p, made, o, ends, new_body);
      return;
    }
    occt_guard([&] {
      if (o.rail_law_count() > 0)
        setup.aux = rail_law_spine(spine.edges(), spine.transform(), o, aux_offset(spine.wire));
      else if (o.twist_angle() != 0)
        setup.aux = twist_spine(setup.spine, o.twist_angle(), aux_offset(setup.spine));
    });
    section_ends ends;
    const TopoDS_Shape made = sweep_along(p, setup, o, ends);
    bind_result(p, made, o, ends, new_body);
  });
}

outcome api_sweep_with_options(ENTITY* profile, const vector& direction, sweep_options* options, BODY*& new_body) {
  new_body = nullptr;
  return api_call("api_sweep_with_options", bb_normal, [&] {
    const sweep_options& o = options_or_defaults(options);
    record_sweep("vector", o);
    if (!finite(direction) || direction.len() < get_resabs()) raise_api_error(2);
    if (!std::isfinite(o.draft_angle()) || std::fabs(o.draft_angle()) >= 1.5707963267948966 ||
        !std::isfinite(o.twist_angle()))
      raise_api_error(2);
    refuse_portion(o);
    const profile_shapes p = read_profile(profile);
    section_ends ends;
    if (o.twist_angle() != 0) {
      if (o.draft_angle() != 0) raise_topology_error(7);  // a twisted draft is not built
      pipe_setup setup;
      occt_guard([&] {
        const gp_Pnt c = centroid(p);
        setup.spine = wire_of(BRepBuilderAPI_MakeEdge(c, c.Translated(to_occ(direction))).Edge());
        setup.aux = twist_spine(setup.spine, o.twist_angle(), aux_offset(setup.spine));
      });
      bind_result(p, sweep_along(p, setup, o, ends), o, ends, new_body);
      return;
    }
    const TopoDS_Shape made = occt_guard([&] {
      if (o.draft_angle() != 0) {
        const TopoDS_Shape d = checked(drafted(p, direction, o), o.check_intersections());
        // The caps: the profile as it lies, and the vertices the vector's
        // length away along it.
        for (const TopoDS_Face& f : p.faces) ends.add(f, TopoDS_Shape());
        for (const TopoDS_Wire& w : p.wires) ends.add(w, TopoDS_Shape());
        const gp_Vec v = to_occ(direction);
        const gp_Pnt start = vertex_points(ends.first).front();
        for (TopExp_Explorer x(d, TopAbs_VERTEX); x.More(); x.Next()) {
          const gp_Pnt q = BRep_Tool::Pnt(TopoDS::Vertex(x.Current()));
          if (std::fabs(gp_Vec(start, q).Dot(v) / v.Magnitude() - v.Magnitude()) < 1e-6)
            ends.add(TopoDS_Shape(), x.Current());
        }
        return d;
      }
      const TopoDS_Shape s = sweep_sections(p, o.solid(), [&](const TopoDS_Wire& w, bool solid) {
        acis_check_interrupt("sweep");
        const TopoDS_Shape base = solid ? TopoDS_Shape(face_of(w)) : TopoDS_Shape(w);
        BRepPrimAPI_MakePrism prism(base, to_occ(direction), Standard_True);
        if (!prism.IsDone()) raise_geometry_error(0);
        ends.add(prism.FirstShape(), prism.LastShape());
        return prism.Shape();
      });
      return checked(s, o.check_intersections());
    });
    bind_result(p, made, o, ends, new_body);
  });
}

outcome api_sweep_with_options(ENTITY* profile, const position& root, const vector& axis, sweep_options* options,
                               BODY*& new_body) {
  new_body = nullptr;
  return api_call("api_sweep_with_options", bb_normal, [&] {
    const sweep_options& o = options_or_defaults(options);
    record_sweep("axis", o);
    // A draft and a twist together are not built, as along a path.
    if (o.draft_angle() != 0 && o.twist_angle() != 0) raise_topology_error(7);
    if (!std::isfinite(o.twist_angle())) raise_api_error(2);
    const double angle = o.sweep_angle();
    if (!std::isfinite(angle) || angle == 0 || std::fabs(angle) > kTwoPi + 1e-12) raise_topology_error(2);
    if (!finite(root) || !finite(axis) || axis.len() < get_resnor()) raise_api_error(2);
    const profile_shapes p = read_profile(profile);
    const bool full = std::fabs(std::fabs(angle) - kTwoPi) < 1e-12;
    const double turn = full ? kTwoPi : std::fabs(angle);
    const gp_Ax1 ax(to_occ(root), gp_Dir(angle > 0 ? to_occ(axis) : -to_occ(axis)));
    section_ends ends;
    ends.capped = !full;
    if (o.draft_angle() != 0 || o.twist_angle() != 0) {
      // Drafted or twisted: swept along the circle the profile's centroid
      // turns on, as a path sweep.
      if (o.draft_angle() != 0 && full) raise_geometry_error(1);  // its ends would overlap
      pipe_setup setup;
      occt_guard([&] { setup.spine = centroid_circle(p, ax, turn); });
      TopoDS_Shape made;
      if (o.draft_angle() != 0) {
        made = drafted_along(p, setup, o, ends);
      } else {
        occt_guard([&] { setup.aux = twist_spine(setup.spine, o.twist_angle(), aux_offset(setup.spine)); });
        made = sweep_along(p, setup, o, ends);
      }
      bind_result(p, made, o, ends, new_body);
      return;
    }
    const TopoDS_Shape made = occt_guard([&] {
      profile_shapes q = p;
      if (o.close_to_axis())
        for (TopoDS_Wire& w : q.wires)
          if (!closed(w)) w = closed_to_axis(w, ax);
      const TopoDS_Shape s = sweep_sections(q, o.solid(), [&](const TopoDS_Wire& w, bool solid) {
        acis_check_interrupt("sweep");
        const TopoDS_Shape base = solid ? TopoDS_Shape(face_of(w)) : TopoDS_Shape(w);
        BRepPrimAPI_MakeRevol revol(base, ax, turn, Standard_True);
        if (!revol.IsDone()) raise_geometry_error(0);
        ends.add(revol.FirstShape(), revol.LastShape());
        return revol.Shape();
      });
      return checked(s, o.check_intersections());
    });
    bind_result(p, made, o, ends, new_body);
  });
}

outcome api_sweep_two_rails(ENTITY* profile, ENTITY* path, ENTITY* rail, sweep_options* options, BODY*& new_body) {
  new_body = nullptr;
  return api_call("api_sweep_two_rails", bb_normal, [&] {
    const sweep_options& o = options_or_defaults(options);
    record_sweep("two_rails", o);
    if (o.draft_angle() != 0) raise_topology_error(7);  // no draft along a path
    refuse_portion(o);
    if (!rail) raise_api_error(1);
    const path_shape spine = read_path(path);
    const path_shape second = read_path(rail);
    occt_guard(
        [&] { standin_kernel_state().sweeps.back().rail_distance = start_of(spine.wire).Distance(start_of(second.wire)); });
    const profile_shapes p = read_profile(profile);
    pipe_setup setup;
    setup.spine = spine.wire;
    setup.aux = second.wire;
    setup.transition = transition_of(o.miter());
    section_ends ends;
    TopoDS_Shape made;
    if (o.x_scaling() != o.y_scaling()) {
      // Scaled one way only: sections stretched across the path.
      if (closed(setup.spine)) ends.capped = false;
      made = occt_guard([&] {
        const TopoDS_Shape s = sweep_sections(p, o.solid(), [&](const TopoDS_Wire& w, bool solid) {
          TopoDS_Shape first, last;
          TopoDS_Shape swept = one_way_scaled_pipe(setup.spine, setup.aux, w, o.x_scaling(), o.y_scaling(),
                                                   setup.transition, solid, first, last);
          ends.add(first, last);
          return swept;
        });
        return checked(s, o.check_intersections());
      });
    } else {
      // The pipe's scaling law scales both ways at once.
      if (o.x_scaling()) occt_guard([&] { setup.scale = rail_distance_law(spine.wire, second.wire); });
      made = sweep_along(p, setup, o, ends);
    }
    bind_result(p, made, o, ends, new_body);
  });
}
