// The faceter: tessellates a body's faces with OCCT's incremental mesher and
// hands each face's triangles to the current mesh manager, node by node and
// polygon by polygon, with the coedges the boundary nodes lie on.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Surface.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Vec2d.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/display/facet_run.h"
#include "kernel/api.h"
#include "kernel/faceter.h"
#include "standin/kernel/display/testing_faceter.h"

namespace {

standin::kernel::test::facet_run_record g_last_run;
int g_abort_face = -1;

constexpr double kDefaultAngle = 15.0;  // degrees, when no normal tolerance is set

// The deflection and angle a refinement asks for on a body of the box's
// diagonal: the surface deviation, else the surface tolerance, else no limit
// (the diagonal); a maximum edge length tightens the deflection to a quarter
// of it; the normal tolerance is the angle.
void mesher_limits(const REFINEMENT* r, double diagonal, double& deflection, double& angle) {
  deflection = diagonal > 0 ? diagonal : 1.0;
  double degrees = kDefaultAngle;
  if (r) {
    if (r->get_surface_deviation() > 0)
      deflection = r->get_surface_deviation();
    else if (r->get_surface_tol() > 0)
      deflection = r->get_surface_tol();
    if (r->get_max_edge_length() > 0) deflection = std::min(deflection, r->get_max_edge_length() / 4);
    if (r->get_normal_tol() > 0) degrees = std::min(r->get_normal_tol(), 90.0);
  }
  angle = degrees * M_PI / 180.0;
}

void record_refinement(const REFINEMENT* r) {
  g_last_run = {};
  g_last_run.ran = true;
  if (!r) return;
  g_last_run.had_refinement = true;
  g_last_run.surface_deviation = r->get_surface_deviation();
  g_last_run.surface_tol = r->get_surface_tol();
  g_last_run.normal_tol = r->get_normal_tol();
  g_last_run.flatness = r->get_flatness();
  g_last_run.grid_aspect_ratio = r->get_grid_aspect_ratio();
  g_last_run.max_edge_length = r->get_max_edge_length();
  g_last_run.aspect_ratio = r->get_aspect_ratio();
  g_last_run.mode = r->get_mode();
  g_last_run.grid_mode = r->get_grid_mode();
  g_last_run.triang_mode = r->get_triang_mode();
  g_last_run.conversion_mode = r->get_conversion_mode();
  g_last_run.max_grid_lines = r->get_max_grid_lines();
  g_last_run.min_u_grid_lines = r->get_min_u_grid_lines();
  g_last_run.min_v_grid_lines = r->get_min_v_grid_lines();
}

// The coedge of the face's loops on the edge (the first, for a seam used
// twice).
COEDGE* coedge_on(FACE* face, EDGE* edge) {
  for (LOOP* l = face->loop(); l; l = l->next()) {
    COEDGE* c = l->start();
    for (int guard = 0; c && guard < 1 << 20; ++guard) {
      if (c->edge() == edge) return c;
      c = c->next();
      if (c == l->start()) break;
    }
  }
  return nullptr;
}

struct range_scope {
  explicit range_scope(const facet_surface_range* r) { set_current_facet_range(r); }
  ~range_scope() { set_current_facet_range(nullptr); }
};

// One face's triangulation, announced to the manager.
void announce_face(MESH_MANAGER* mm, FACE* face, const TopoDS_Face& cf, const TopTools_IndexedMapOfShape& copy_edges,
                   const std::vector<EDGE*>& edges, int face_number, const char* where) {
  VERTEX_TEMPLATE* format = template_for(face);
  TopLoc_Location loc;
  Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(cf, loc);
  if (tri.IsNull() || tri->NbTriangles() == 0) return;
  const gp_Trsf trsf = loc.Transformation();
  const bool reversed = cf.Orientation() == TopAbs_REVERSED;
  const int n = tri->NbNodes();

  // Seam and pole nodes once, unless the manager asks for duplicates.
  std::vector<int> same(n + 1);
  std::iota(same.begin(), same.end(), 0);
  auto root = [&](int i) {
    while (same[i] != i) i = same[i] = same[same[i]];
    return i;
  };
  auto join = [&](int keep, int other) {
    keep = root(keep), other = root(other);
    if (keep != other) same[std::max(keep, other)] = std::min(keep, other);
  };
  const bool seam_once = !mm->need_duplicate_indexed_nodes_on_surface_seams();
  const bool pole_once = !mm->need_duplicate_indexed_nodes_at_poles();
  std::vector<ENTITY*> coedge_of(n + 1, nullptr);
  std::vector<char> at_pole(n + 1, 0);
  const bool want_coedges = mm->need_coedge_pointers_on_polyedges();
  for (TopExp_Explorer x(cf, TopAbs_EDGE); x.More(); x.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(x.Current());
    TopLoc_Location el;
    Handle(Poly_PolygonOnTriangulation) poly = BRep_Tool::PolygonOnTriangulation(e, tri, el);
    if (poly.IsNull()) continue;
    const TColStd_Array1OfInteger& nodes = poly->Nodes();
    if (BRep_Tool::Degenerated(e)) {
      for (int i = nodes.Lower(); i <= nodes.Upper(); ++i) at_pole[nodes(i)] = 1;
      if (pole_once)
        for (int i = nodes.Lower() + 1; i <= nodes.Upper(); ++i) join(nodes(nodes.Lower()), nodes(i));
      continue;
    }
    if (seam_once && BRep_Tool::IsClosed(e, cf)) {
      Handle(Poly_PolygonOnTriangulation) other =
          BRep_Tool::PolygonOnTriangulation(TopoDS::Edge(e.Reversed()), tri, el);
      if (!other.IsNull() && other->NbNodes() == poly->NbNodes())
        for (int i = 1; i <= poly->NbNodes(); ++i) join(poly->Node(i), other->Node(i));
    }
    const int slot = copy_edges.FindIndex(e);
    EDGE* edge = slot > 0 ? edges[slot - 1] : nullptr;
    COEDGE* coedge = edge && want_coedges ? coedge_on(face, edge) : nullptr;
    if (coedge)
      for (int i = nodes.Lower(); i <= nodes.Upper(); ++i) coedge_of[nodes(i)] = coedge;
  }

  // Triangles wound outward, without the ones merging made degenerate.
  std::vector<std::array<int, 3>> triangles;
  triangles.reserve(tri->NbTriangles());
  for (int t = 1; t <= tri->NbTriangles(); ++t) {
    int a, b, c;
    tri->Triangle(t).Get(a, b, c);
    if (reversed) std::swap(b, c);
    a = root(a), b = root(b), c = root(c);
    if (a == b || b == c || a == c) continue;
    triangles.push_back({a, b, c});
  }

  // Positions and surface normals. At a pole, where a first derivative
  // vanishes, the cross product of the derivatives is rounding noise whose
  // sign can flip (a node a few ulps past the pole's parameter), so the normal
  // there is the surface's limit normal, approached from inside the face;
  // where even that is undefined, the mean of the triangles' normals.
  std::vector<gp_Pnt> points(n + 1);
  for (int i = 1; i <= n; ++i) points[i] = tri->Node(i).Transformed(trsf);
  std::vector<gp_Vec> fallback(n + 1, gp_Vec(0, 0, 0));
  std::vector<gp_Vec2d> inward(n + 1, gp_Vec2d(0, 0));  // towards the node's triangles, in (u, v)
  for (const auto& t : triangles) {
    gp_Vec nv = gp_Vec(points[t[0]], points[t[1]]).Crossed(gp_Vec(points[t[0]], points[t[2]]));
    const gp_XY middle = (tri->UVNode(t[0]).XY() + tri->UVNode(t[1]).XY() + tri->UVNode(t[2]).XY()) / 3;
    for (int k : t) {
      fallback[k] += nv;
      inward[k] += gp_Vec2d(middle - tri->UVNode(k).XY());
    }
  }
  TopLoc_Location sl;
  Handle(Geom_Surface) surf = BRep_Tool::Surface(cf, sl);
  GeomLProp_SLProps props(surf, 1, Precision::Confusion());
  auto oriented = [&](const gp_Vec& v) {
    gp_Dir d = gp_Dir(v).Transformed(sl.Transformation());
    if (reversed) d.Reverse();
    return unit_vector(d.X(), d.Y(), d.Z());
  };
  // The derivative of Su x Sv along the inward direction: at a pole, where
  // Su x Sv itself vanishes, it points along the limit normal.
  auto limit_normal = [&](int i, gp_Vec& out) {
    const gp_Pnt2d uv = tri->UVNode(i);
    const gp_Vec2d& d = inward[i];
    if (d.Magnitude() <= Precision::PConfusion()) return false;
    gp_Pnt p;
    gp_Vec su, sv, suu, svv, suv;
    surf->D2(uv.X(), uv.Y(), p, su, sv, suu, svv, suv);
    const gp_Vec along_u = suu * d.X() + suv * d.Y(), along_v = suv * d.X() + svv * d.Y();
    out = su.Crossed(along_v) + along_u.Crossed(sv);
    const double scale = (su.Magnitude() + sv.Magnitude()) * (along_u.Magnitude() + along_v.Magnitude());
    return scale > 0 && out.Magnitude() > get_resnor() * scale;
  };
  auto normal_at = [&](int i) {
    gp_Vec limit;
    if (at_pole[i] && limit_normal(i, limit)) return oriented(limit);
    const gp_Pnt2d uv = tri->UVNode(i);
    props.SetParameters(uv.X(), uv.Y());
    if (!at_pole[i] && props.IsNormalDefined()) return oriented(props.Normal());
    if (!at_pole[i] && limit_normal(i, limit)) return oriented(limit);
    const gp_Vec& f = fallback[i];
    return unit_vector(f.X(), f.Y(), f.Z());
  };

  int nodes_used = 0;
  std::vector<int> number(n + 1, -1);
  for (int i = 1; i <= n; ++i)
    if (root(i) == i) number[i] = nodes_used++;
  // A node on an edge keeps the coedge any of its merged copies names.
  for (int i = 1; i <= n; ++i)
    if (coedge_of[i] && !coedge_of[root(i)]) coedge_of[root(i)] = coedge_of[i];

  mm->begin_mesh_output(face, nullptr, format);
  const int polygons = static_cast<int>(triangles.size());
  mm->announce_counts(polygons, nodes_used, 3 * polygons);
  if (face_number == g_abort_face) {
    mm->abort_mesh_output(face, nullptr, format);
    return;
  }
  std::vector<void*> ids(n + 1, nullptr);
  for (int i = 1; i <= n; ++i) {
    if (number[i] < 0) continue;
    gp_Pnt2d uv = tri->UVNode(i);
    ids[i] = mm->announce_indexed_node(number[i], par_pos(uv.X(), uv.Y()), from_occ(points[i]), normal_at(i));
  }
  for (int p = 0; p < polygons; ++p) {
    acis_check_interrupt(where);
    mm->start_indexed_polygon(p, 3, 0);
    for (int k = 0; k < 3; ++k) {
      const int node = triangles[p][k];
      if (want_coedges)
        mm->announce_indexed_polynode(coedge_of[node], p, k, ids[node]);
      else
        mm->announce_indexed_polynode(p, k, ids[node]);
    }
    mm->end_indexed_polygon(p);
  }
  mm->end_mesh_output(face, nullptr, format);
  mm->save_mesh_output(face, nullptr, format);
}

// Facets the listed faces of one body.
void facet_faces(BODY* body, const std::vector<FACE*>& faces, const char* where) {
  MESH_MANAGER* mm = nullptr;
  api_get_mesh_manager(mm);
  if (!mm) raise_api_error(2);
  const REFINEMENT* first = faces.empty() ? refinement_for(nullptr) : refinement_for(faces.front());
  record_refinement(first);
  struct abort_reset {
    ~abort_reset() { g_abort_face = -1; }
  } reset_abort;
  if (faces.empty()) return;
  BODY_REP& rep = rep_of(body);
  const box b = shape_box(rep.shape);
  const double diagonal = b.empty() ? 1.0 : (b.high() - b.low()).len();
  // The whole shape is meshed at once, so that neighbouring faces share their
  // edge nodes, with the finest limits the faces ask for.
  double deflection = 0, angle = 0;
  mesher_limits(first, diagonal, deflection, angle);
  for (FACE* f : faces) {
    double d, a;
    mesher_limits(refinement_for(f), diagonal, d, a);
    deflection = std::min(deflection, d);
    angle = std::min(angle, a);
  }
  g_last_run.deflection = deflection;
  g_last_run.angle = angle;
  TopoDS_Shape copy;
  TopTools_IndexedMapOfShape copy_edges;
  std::vector<TopoDS_Face> copy_faces;
  occt_guard([&] {
    BRepBuilderAPI_Copy copier(rep.shape, false, false);
    copy = copier.Shape();
    for (int i = 1; i <= rep.edge_map.Extent(); ++i) copy_edges.Add(copier.ModifiedShape(rep.edge_map(i)));
    for (FACE* f : faces) {
      const TopoDS_Face& original = bound_shape(f);
      copy_faces.push_back(TopoDS::Face(copier.ModifiedShape(original).Oriented(original.Orientation())));
    }
    BRepMesh_IncrementalMesh mesher(copy, deflection, false, angle, false);
    if (!mesher.IsDone()) raise_geometry_error(0);
  });
  for (size_t i = 0; i < faces.size(); ++i) {
    acis_check_interrupt(where);
    facet_surface_range range;
    occt_guard([&] {
      double u0, u1, v0, v1;
      BRep_Tool::Surface(copy_faces[i])->Bounds(u0, u1, v0, v1);
      range.u_bounded = !Precision::IsInfinite(u0) && !Precision::IsInfinite(u1);
      range.v_bounded = !Precision::IsInfinite(v0) && !Precision::IsInfinite(v1);
      range.u_low = u0, range.u_high = u1, range.v_low = v0, range.v_high = v1;
    });
    range_scope scope(&range);
    occt_guard([&] { announce_face(mm, faces[i], copy_faces[i], copy_edges, rep.edges, static_cast<int>(i), where);
    });
    ++g_last_run.faces;
  }
}

void add_faces(SHELL* shell, bool unfaceted_only, std::vector<FACE*>& faces) {
  for (FACE* f = shell->first_face(); f; f = f->next_face())
    if (!unfaceted_only || !IsFacetted(f)) faces.push_back(f);
}

void add_faces(LUMP* lump, bool unfaceted_only, std::vector<FACE*>& faces) {
  for (SHELL* s = lump->shell(); s; s = s->next()) add_faces(s, unfaceted_only, faces);
}

std::vector<FACE*> faces_of(BODY* body, bool unfaceted_only) {
  std::vector<FACE*> faces;
  for (LUMP* l = body->lump(); l; l = l->next()) add_faces(l, unfaceted_only, faces);
  return faces;
}

void facet(ENTITY* entity, bool unfaceted_only, const char* where) {
  if (!entity) raise_topology_error(0);
  if (is_BODY(entity)) {
    BODY* body = static_cast<BODY*>(entity);
    facet_faces(body, faces_of(body, unfaceted_only), where);
  } else if (is_LUMP(entity) || is_SHELL(entity)) {
    BODY* body = static_cast<TOPOLOGY*>(entity)->owning_body();
    if (!body) raise_topology_error(1);
    std::vector<FACE*> faces;
    if (is_LUMP(entity))
      add_faces(static_cast<LUMP*>(entity), unfaceted_only, faces);
    else
      add_faces(static_cast<SHELL*>(entity), unfaceted_only, faces);
    facet_faces(body, faces, where);
  } else if (is_FACE(entity)) {
    FACE* face = static_cast<FACE*>(entity);
    if (!face->owning_body()) raise_topology_error(1);
    std::vector<FACE*> one;
    if (!unfaceted_only || !IsFacetted(face)) one.push_back(face);
    facet_faces(face->owning_body(), one, where);
  } else {
    raise_topology_error(1);
  }
}
}  // namespace

outcome api_facet_body(BODY* body) {
  return api_call("api_facet_body", bb_none, [&] {
    if (body && !is_BODY(body)) raise_topology_error(1);
    facet(body, false, "api_facet_body");
  });
}

outcome api_facet_entity(ENTITY* entity) {
  return api_call("api_facet_entity", bb_none, [&] { facet(entity, false, "api_facet_entity"); });
}

outcome api_facet_unfaceted_entity(ENTITY* entity) {
  return api_call("api_facet_unfaceted_entity", bb_none, [&] { facet(entity, true, "api_facet_unfaceted_entity"); });
}

namespace standin::kernel::test {
facet_run_record last_facet_run() { return g_last_run; }
void abort_face_after_counts(int n) { g_abort_face = n; }
}  // namespace standin::kernel::test
