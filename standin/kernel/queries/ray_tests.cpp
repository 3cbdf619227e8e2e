// Ray tests against bodies and faces: faces through OCCT's shape
// intersector (kept per body shape), edges and vertices within the ray's
// radius. A vertex within the radius hides its edges and the faces there,
// an edge the faces there; hits come by increasing parameter. A body's
// hits are typed by classifying the line between them against its solids.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/model/testing_state.h"

namespace {

// What a ray is tested against, in body coordinates: the faces (through the
// intersector), and the edges and vertices by their slots in the body's
// tables.
struct ray_scene {
  TopoDS_Shape shape;
  std::unique_ptr<IntCurvesFace_ShapeIntersector> faces;
  struct edge_item {
    int slot;
    TopoDS_Edge edge;
    Bnd_Box box;
  };
  std::vector<edge_item> edges;
  struct vertex_item {
    int slot;
    gp_Pnt point;
  };
  std::vector<vertex_item> vertices;
  Bnd_Box bounds;
};

void fill_scene(ray_scene& scene, const BODY_REP& r, const TopoDS_Shape& shape) {
  scene.shape = shape;
  scene.faces = std::make_unique<IntCurvesFace_ShapeIntersector>();
  scene.faces->Load(shape, get_resabs());
  TopTools_IndexedMapOfShape edges, vertices;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
  for (int i = 1; i <= edges.Extent(); ++i) {
    const int slot = r.edge_map.FindIndex(edges(i)) - 1;
    if (slot < 0 || !r.edges[slot] || BRep_Tool::Degenerated(TopoDS::Edge(edges(i)))) continue;
    ray_scene::edge_item item{slot, TopoDS::Edge(edges(i)), Bnd_Box()};
    BRepBndLib::Add(item.edge, item.box);
    scene.edges.push_back(item);
  }
  for (int i = 1; i <= vertices.Extent(); ++i) {
    const int slot = r.vertex_map.FindIndex(vertices(i)) - 1;
    if (slot < 0 || !r.vertices[slot]) continue;
    scene.vertices.push_back({slot, BRep_Tool::Pnt(TopoDS::Vertex(vertices(i)))});
  }
  BRepBndLib::Add(shape, scene.bounds);
}

// The body's scene, kept while its shape stays the same.
const ray_scene& body_scene(const BODY* body) {
  static const BODY* cached_body = nullptr;
  static ray_scene cached;
  const BODY_REP& r = rep_of(body);
  if (cached_body != body || !cached.shape.IsEqual(r.shape)) {
    cached = ray_scene();
    cached_body = body;
    fill_scene(cached, r, r.shape);
    ++standin_kernel_state().ray_scene_builds;
  }
  return cached;
}

// True when the line passes within tol of the box.
bool line_meets_box(const gp_Lin& line, const Bnd_Box& b, double tol) {
  if (b.IsVoid()) return false;
  Bnd_Box wide = b;
  wide.Enlarge(tol);
  return !wide.IsOut(line);
}

struct found {
  ENTITY* entity;
  double t;
  int order;             // vertices, then edges, then faces among equal parameters
  bool tangent = false;  // a face the ray grazes
};

// The hits of the ray (body coordinates; radius tol) on the scene; params in
// body units.
std::vector<found> ray_hits(const BODY_REP& r, const ray_scene& scene, const gp_Lin& line, double tol,
                            const FACE* only_face) {
  std::vector<found> out;
  const gp_Pnt root = line.Location();
  const gp_Dir dir = line.Direction();
  double reach = 1;
  if (!scene.bounds.IsVoid()) {
    double x0, y0, z0, x1, y1, z1;
    scene.bounds.Get(x0, y0, z0, x1, y1, z1);
    for (double x : {x0, x1})
      for (double y : {y0, y1})
        for (double z : {z0, z1}) reach = std::max(reach, root.Distance(gp_Pnt(x, y, z)));
  }
  reach += 2 * tol;

  // Vertices.
  std::vector<std::pair<int, gp_Pnt>> vertex_hits;  // slot, point
  for (const auto& v : scene.vertices) {
    const double t = gp_Vec(root, v.point).Dot(gp_Vec(dir));
    if (t < -tol) continue;
    if (line.Distance(v.point) > tol) continue;
    out.push_back({r.vertices[v.slot], std::max(t, 0.0), 0});
    vertex_hits.push_back({v.slot, v.point});
  }
  auto near_hit_vertex = [&](const gp_Pnt& p) {
    for (const auto& [slot, q] : vertex_hits)
      if (p.Distance(q) <= tol) return true;
    return false;
  };

  // Edges.
  std::vector<const ray_scene::edge_item*> edge_hits;
  TopoDS_Edge ray_edge;
  bool ray_made = false;
  for (const auto& e : scene.edges) {
    if (!line_meets_box(line, e.box, tol)) continue;
    if (!ray_made) {
      ray_edge = BRepBuilderAPI_MakeEdge(root, root.Translated(gp_Vec(dir) * reach)).Edge();
      ray_made = true;
    }
    BRepExtrema_DistShapeShape d(e.edge, ray_edge);
    if (!d.IsDone() || d.NbSolution() == 0 || d.Value() > tol) continue;
    edge_hits.push_back(&e);
    double best = -1;
    bool hidden = true;
    for (int i = 1; i <= d.NbSolution(); ++i) {
      if (near_hit_vertex(d.PointOnShape1(i))) continue;
      const double t = gp_Vec(root, d.PointOnShape2(i)).Dot(gp_Vec(dir));
      if (hidden || t < best) best = t;
      hidden = false;
    }
    if (!hidden) out.push_back({r.edges[e.slot], std::max(best, 0.0), 1});
  }
  auto near_hit_edge_of = [&](const TopoDS_Shape& face, const gp_Pnt& p) {
    if (edge_hits.empty()) return false;
    TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(p).Vertex();
    TopTools_IndexedMapOfShape face_edges;
    TopExp::MapShapes(face, TopAbs_EDGE, face_edges);
    for (const auto* e : edge_hits) {
      if (!face_edges.Contains(e->edge)) continue;
      BRepExtrema_DistShapeShape d(e->edge, v);
      if (d.IsDone() && d.Value() <= tol) return true;
    }
    return false;
  };

  // Faces.
  scene.faces->Perform(line, -tol, reach);
  if (scene.faces->IsDone()) {
    std::vector<std::pair<FACE*, double>> faces;
    for (int i = 1; i <= scene.faces->NbPnt(); ++i) {
      const TopoDS_Face& f = scene.faces->Face(i);
      const int slot = r.face_map.FindIndex(f) - 1;
      if (slot < 0 || !r.faces[slot]) continue;
      if (only_face && r.faces[slot] != only_face) continue;
      const gp_Pnt p = scene.faces->Pnt(i);
      if (near_hit_vertex(p) || near_hit_edge_of(f, p)) continue;
      out.push_back({r.faces[slot], std::max(scene.faces->WParameter(i), 0.0), 2,
                     scene.faces->Transition(i) == IntCurveSurface_Tangent});
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const found& a, const found& b) { return a.t < b.t || (a.t == b.t && a.order < b.order); });
  return out;
}

// A hit with what it is: entering or leaving the body's solids, touching.
struct typed_hit {
  found place;
  hit_type type;
  curve_surf_rel relation;
};

// Whether a point is inside one of the solids.
class solid_sides {
 public:
  explicit solid_sides(const TopoDS_Shape& shape) {
    for (TopExp_Explorer x(shape, TopAbs_SOLID); x.More(); x.Next())
      solids_.push_back(std::make_unique<BRepClass3d_SolidClassifier>(x.Current()));
  }
  bool any() const { return !solids_.empty(); }
  bool inside(const gp_Pnt& p, double tol) {
    for (auto& c : solids_) {
      c->Perform(p, tol);
      if (c->State() == TopAbs_IN) return true;
    }
    return false;
  }

 private:
  std::vector<std::unique_ptr<BRepClass3d_SolidClassifier>> solids_;
};

// Types the hits (in order) by the side of the solids on either side of
// each place (hits nearer than twice tol share a place): out then in
// enters (0), in then out leaves (1), else touches (2). Without solids a
// face crossed is 0 and everything else touched.
std::vector<typed_hit> typed_hits(const ray_scene& scene, const gp_Lin& line, double tol,
                                  const std::vector<found>& hits) {
  std::vector<typed_hit> out;
  solid_sides sides(scene.shape);
  const gp_Pnt root = line.Location();
  const gp_Vec dir(line.Direction());
  for (size_t i = 0; i < hits.size();) {
    size_t j = i + 1;
    while (j < hits.size() && hits[j].t - hits[i].t <= 2 * tol) ++j;
    const double t = hits[i].t;
    bool enters = false, leaves = false;
    if (sides.any()) {
      // The sides are sampled half-way to the neighbouring places; before
      // the first place between the root and it, or just behind the root.
      const double before = i > 0 ? 0.5 * (hits[i - 1].t + t) : t > 4 * tol ? 0.5 * t : t - 10 * tol;
      const double after = j < hits.size() ? 0.5 * (t + hits[j].t) : t + std::max(1.0, 10 * tol);
      const bool in_before = sides.inside(root.Translated(dir * before), tol);
      const bool in_after = sides.inside(root.Translated(dir * after), tol);
      enters = !in_before && in_after;
      leaves = in_before && !in_after;
    }
    for (size_t k = i; k < j; ++k) {
      const found& f = hits[k];
      const bool face = f.order == 2;
      hit_type type = enters ? hit_crossing : leaves ? hit_leaving : hit_touching;
      if (!sides.any()) type = face && !f.tangent ? hit_crossing : hit_touching;
      out.push_back({f, type, !face ? cur_surf_unknown : f.tangent ? cur_surf_tangent : cur_surf_crossing});
    }
    i = j;
  }
  return out;
}

// The ray in body coordinates: line, radius, and the factor that turns body
// parameters into model ones.
struct body_ray {
  gp_Lin line;
  double radius;
  double scale;
};

body_ray to_body(const BODY* body, const position& root, const unit_vector& dir, double radius) {
  transf inv;
  double scale = 1;
  if (body->transform()) {
    scale = body->transform()->transform().scaling();
    inv = body->transform()->transform().inverse();
  }
  const position r = root * inv;
  const vector d = vector(dir) * inv;
  return {gp_Lin(to_occ(r), gp_Dir(to_occ(d))), radius / scale, scale};
}

}  // namespace

// Refuses a ray with a bad root, direction or radius (ray_curves.cpp too).
void check_ray(const position& root, const unit_vector& dir, double radius) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(root.coordinate(i)) || !std::isfinite(dir.component(i))) raise_api_error(2);
  if (dir.len() < 0.5 || !std::isfinite(radius) || radius < 0) raise_api_error(2);
}

hit* raytest_face(const ray& r, FACE* face) {
  note_call("raytest_face");
  if (!face) raise_api_error(1);
  if (!is_FACE(face) || !face->owning_body()) raise_api_error(2);
  check_ray(r.root_point(), r.direction(), r.radius());
  BODY* body = face->owning_body();
  const body_ray br = to_body(body, r.root_point(), r.direction(), r.radius());
  const BODY_REP& rep = rep_of(body);
  std::vector<found> hits = occt_guard([&] {
    ray_scene scene;
    fill_scene(scene, rep, bound_shape(face));
    return ray_hits(rep, scene, br.line, std::max(br.radius, get_resabs()), face);
  });
  if (r.hits_wanted() > 0 && static_cast<int>(hits.size()) > r.hits_wanted()) hits.resize(r.hits_wanted());
  hit* list = nullptr;
  for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
    const bool crossing = it->order == 2 && !it->tangent;
    list = new hit(list, it->entity, it->t * br.scale, crossing ? hit_crossing : hit_touching,
                   it->order != 2 ? cur_surf_unknown : crossing ? cur_surf_crossing : cur_surf_tangent);
  }
  return list;
}

hit* raytest_body(const ray& r, BODY* body) {
  api_entry("raytest_body");
  if (!body) raise_api_error(1);
  if (!is_BODY(body)) raise_api_error(2);
  check_ray(r.root_point(), r.direction(), r.radius());
  const body_ray br = to_body(body, r.root_point(), r.direction(), r.radius());
  const BODY_REP& rep = rep_of(body);
  std::vector<typed_hit> hits = occt_guard([&] {
    const ray_scene& scene = body_scene(body);
    const double tol = std::max(br.radius, get_resabs());
    return typed_hits(scene, br.line, tol, ray_hits(rep, scene, br.line, tol, nullptr));
  });
  if (r.hits_wanted() > 0 && static_cast<int>(hits.size()) > r.hits_wanted()) hits.resize(r.hits_wanted());
  hit* list = nullptr;
  for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    list = new hit(list, it->place.entity, it->place.t * br.scale, it->type, it->relation);
  return list;
}

void delete_hit_list(hit* list) {
  while (list) {
    hit* next = list->next;
    delete list;
    list = next;
  }
}

outcome api_ray_test_body(const position& root, const unit_vector& direction, double radius, int hits_wanted,
                          BODY* body, ENTITY_LIST& entities, double*& params) {
  params = nullptr;
  return api_call("api_ray_test_body", bb_none, [&] {
    if (!body) raise_api_error(1);
    if (!is_BODY(body)) raise_api_error(2);
    check_ray(root, direction, radius);
    const body_ray br = to_body(body, root, direction, radius);
    const BODY_REP& rep = rep_of(body);
    std::vector<found> hits = occt_guard(
        [&] { return ray_hits(rep, body_scene(body), br.line, std::max(br.radius, get_resabs()), nullptr); });
    if (hits_wanted > 0 && static_cast<int>(hits.size()) > hits_wanted) hits.resize(hits_wanted);
    auto& extras = standin_kernel_state().next_ray_extras;
    for (const auto& [e, t] : extras) hits.push_back({static_cast<ENTITY*>(e), t / br.scale, 3});
    extras.clear();
    std::vector<double> kept;
    for (const found& f : hits) {
      const int before = entities.count();
      entities.add(f.entity);
      if (entities.count() > before) kept.push_back(f.t * br.scale);
    }
    if (kept.empty()) return;
    params = static_cast<double*>(acis_allocate(sizeof(double) * kept.size(), eDefault, eNewArray));
    std::copy(kept.begin(), kept.end(), params);
  });
}

namespace standin::kernel::test {
void add_to_next_ray_test(ENTITY* entity, double param) {
  standin_kernel_state().next_ray_extras.push_back({entity, param});
}
int ray_test_cache_builds() { return standin_kernel_state().ray_scene_builds; }
}  // namespace standin::kernel::test
