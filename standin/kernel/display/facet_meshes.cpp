// Refinements, vertex templates, indexed meshes and the mesh manager's
// default behaviour.
#include <algorithm>

#include "standin/kernel/display/facet_run.h"
#include "kernel/faceter.h"

// Drops one use and deletes the object when the last one goes, so the caller must not touch the
// pointer afterwards unless it holds another use. At zero uses the call does nothing, which keeps
// the count from going negative.
void REFINEMENT::remove_ref() {
  if (uses_ > 0 && --uses_ == 0) delete this;
}

// Tokens 0 and 1 are in every template and come first; the caller's follow in order without
// repeats, so {1, 5, 5} gives 0, 1, 5. Null tokens leave just the two, whatever the count.
VERTEX_TEMPLATE::VERTEX_TEMPLATE(int count, const int* tokens) {
  tokens_ = {0, 1};
  for (int i = 0; tokens && i < count; ++i)
    if (!has_token(tokens[i])) tokens_.push_back(tokens[i]);
}

bool VERTEX_TEMPLATE::has_token(int token) const {
  return std::find(tokens_.begin(), tokens_.end(), token) != tokens_.end();
}

// Counts as REFINEMENT::remove_ref does: the last use deletes the template, and a call at zero
// uses has no effect.
void VERTEX_TEMPLATE::remove_ref() {
  if (uses_ > 0 && --uses_ == 0) delete this;
}

// A token the template lacks is refused and nothing is stored. Otherwise words_ keeps one entry
// per token, so setting a token again replaces its pointer. The data is neither copied nor freed
// here.
bool polygon_vertex::set_parameter_data(const VERTEX_TEMPLATE* tmpl, int token, void* data) {
  if (!tmpl || !tmpl->has_token(token)) return false;
  for (auto& w : words_)
    if (w.first == token) {
      w.second = data;
      return true;
    }
  words_.emplace_back(token, data);
  return true;
}

// False means the template lacks the token, and data is then left as it was. True with null data
// means the token is allowed but was not set on this vertex, or was set to null.
bool polygon_vertex::get_parameter_data(const VERTEX_TEMPLATE* tmpl, int token, void*& data) const {
  if (!tmpl || !tmpl->has_token(token)) return false;
  data = nullptr;
  for (const auto& w : words_)
    if (w.first == token) data = w.second;
  return true;
}

INDEXED_MESH::INDEXED_MESH(int nodes, int polygons, int polynodes) {
  (void)polynodes;
  // The counts are hints that reserve room without adding elements. A negative one is raised to 0,
  // since as an unsigned size it would be enormous and make reserve throw.
  vertices_.reserve(std::max(nodes, 0));
  polygons_.reserve(std::max(polygons, 0));
  // A mesh made while a face is faceted maps its parameters over that face's
  // surface.
  if (const facet_surface_range* r = current_facet_range()) {
    // The bounds are copied because the range belongs to the faceter's loop and goes away after
    // the face, while the mesh may be mapped later.
    u_bounded_ = r->u_bounded;
    v_bounded_ = r->v_bounded;
    u_low_ = r->u_low;
    u_high_ = r->u_high;
    v_low_ = r->v_low;
    v_high_ = r->v_high;
  }
}

// The mesh owns the vertices made by add_vertex. Polygons merely point at them, so a vertex shared
// by several polygons is still deleted once.
INDEXED_MESH::~INDEXED_MESH() {
  for (polygon_vertex* v : vertices_) delete v;
}

// Each vertex is its own allocation, so the returned pointer stays good while vertices_ grows,
// until the mesh is destroyed.
polygon_vertex* INDEXED_MESH::add_vertex(const position& p, const unit_vector& n, const par_pos& uv) {
  auto* v = new polygon_vertex(p, n, uv);
  vertices_.push_back(v);
  return v;
}

bool INDEXED_MESH::add_polygon(int index, int count, VERTEX_TEMPLATE*, int) {
  if (index < 0 || count < 0) return false;
  // Polygons may come in any order: index 5 in an empty mesh makes six, the first five without
  // vertices. Growing can move the polygons, so pointers to them taken earlier may no longer hold.
  if (index >= get_num_polygon()) polygons_.resize(index + 1);
  // The slots start null for set_poly_vertex to fill; adding an index again discards the vertices
  // it had.
  polygons_[index].vertices_.assign(count, nullptr);
  return true;
}

// Fills a slot that add_polygon has made and does not extend the polygon. The vertex is not
// checked for belonging to this mesh.
bool INDEXED_MESH::set_poly_vertex(int polygon, int position, polygon_vertex* vertex) {
  indexed_polygon* p = get_polygon(polygon);
  if (!p || position < 0 || position >= p->num_vertex()) return false;
  p->vertices_[position] = vertex;
  return true;
}

void INDEXED_MESH::map_uv_into_01() {
  if (vertices_.empty()) return;
  double ul = u_low_, uh = u_high_, vl = v_low_, vh = v_high_;
  // A direction without finite surface bounds, such as the axis of a cylinder, is scaled by the
  // range its vertices span. The scan starts from the first vertex, hence the early return for an
  // empty mesh.
  if (!u_bounded_ || !v_bounded_) {
    double su0 = vertices_[0]->get_uv().u, su1 = su0, sv0 = vertices_[0]->get_uv().v, sv1 = sv0;
    for (const polygon_vertex* v : vertices_) {
      su0 = std::min(su0, v->get_uv().u);
      su1 = std::max(su1, v->get_uv().u);
      sv0 = std::min(sv0, v->get_uv().v);
      sv1 = std::max(sv1, v->get_uv().v);
    }
    if (!u_bounded_) ul = su0, uh = su1;
    if (!v_bounded_) vl = sv0, vh = sv1;
  }
  // With bounds 2 and 6, a parameter of 3 becomes 0.25. Values outside the bounds are clamped, and
  // a range of no width maps to 0 instead of dividing by zero.
  auto unit = [](double x, double lo, double hi) { return hi > lo ? std::clamp((x - lo) / (hi - lo), 0.0, 1.0) : 0.0; };
  for (polygon_vertex* v : vertices_) v->set_uv(par_pos(unit(v->get_uv().u, ul, uh), unit(v->get_uv().v, vl, vh)));
}

// --- The mesh manager's defaults: ask for nothing, take nothing -----------------------------

MESH_MANAGER::~MESH_MANAGER() = default;
unsigned MESH_MANAGER::get_app_id() const { return app_id_; }
unsigned MESH_MANAGER::get_user_id() const { return user_id_; }
void MESH_MANAGER::set_app_id(unsigned id) { app_id_ = id; }
void MESH_MANAGER::set_user_id(unsigned id) { user_id_ = id; }
int MESH_MANAGER::query_search_order() { return 0; }
void* MESH_MANAGER::null_node_id() { return nullptr; }
bool MESH_MANAGER::check_applicable_refinement(REFINEMENT*) { return true; }
bool MESH_MANAGER::check_applicable_format_entity(ENTITY*) { return true; }
bool MESH_MANAGER::check_edge_refinement(REFINEMENT*) { return true; }
bool MESH_MANAGER::need_edge_grading() { return false; }
bool MESH_MANAGER::need_edge_grading_on_face(FACE*) { return false; }
bool MESH_MANAGER::avoid_edge_polyedge_intersections() { return false; }
// For a face, the faceter calls begin, announces the counts, nodes and polygons, then calls end
// and save. When it stops after the counts it calls abort in place of the rest.
void MESH_MANAGER::begin_mesh_output(ENTITY*, ENTITY*, VERTEX_TEMPLATE*) {}
void MESH_MANAGER::end_mesh_output(ENTITY*, ENTITY*, VERTEX_TEMPLATE*) {}
void MESH_MANAGER::save_mesh_output(ENTITY*, ENTITY*, VERTEX_TEMPLATE*) {}
void MESH_MANAGER::abort_mesh_output(ENTITY*, ENTITY*, VERTEX_TEMPLATE*) {}
// Unlike the other need queries, this one answers yes by default.
bool MESH_MANAGER::need_counts() { return true; }
bool MESH_MANAGER::need_approx_counts() { return false; }
void MESH_MANAGER::announce_counts(int, int, int) {}
void MESH_MANAGER::reannounce_counts(int, int, int) {}
bool MESH_MANAGER::need_indexed_polygons() { return false; }
// Answering false makes the faceter join the matching nodes on the two sides of a seam into one;
// the query for poles below does the same for the nodes at a pole.
bool MESH_MANAGER::need_duplicate_indexed_nodes_on_surface_seams() { return false; }
bool MESH_MANAGER::treat_model_edges_along_seams_as_surface_seams() { return false; }
bool MESH_MANAGER::need_duplicate_indexed_nodes_at_poles() { return false; }
void* MESH_MANAGER::announce_indexed_node(const void*) { return nullptr; }
// The faceter keeps the returned pointer as the node's id and passes it back for each polygon
// corner that uses the node. A manager that needs to tell nodes apart must therefore override
// this.
void* MESH_MANAGER::announce_indexed_node(int, const par_pos&, const position&, const unit_vector&) {
  return nullptr;
}
bool MESH_MANAGER::need_full_indexed_node_data() { return false; }
// The answer also picks the polynode overload the faceter calls: with the coedge first if true,
// without it if false.
bool MESH_MANAGER::need_coedge_pointers_on_polyedges() { return false; }
bool MESH_MANAGER::need_indexed_polynode_with_data() { return false; }
void MESH_MANAGER::announce_indexed_polynode(ENTITY*, int, int, const void*, const double&, const par_pos&,
                                             const position&, const unit_vector&) {}
void MESH_MANAGER::announce_indexed_polynode(ENTITY*, int, int, void*) {}
void MESH_MANAGER::announce_indexed_polynode(int, int, void*) {}
bool MESH_MANAGER::need_indexed_polyedges() { return false; }
void MESH_MANAGER::announce_indexed_polyedge(int, int, ENTITY*) {}
void MESH_MANAGER::announce_indexed_polyedge(int, int, void*) {}
void MESH_MANAGER::announce_indexed_polyedge(int, int) {}
void MESH_MANAGER::start_indexed_polygon(int, int, int) {}
// Forwards to the plain form, so a manager that overrides just start_indexed_polygon still hears
// of shareable polygons.
void MESH_MANAGER::start_shareable_indexed_polygon(int polygon, int count, int share) {
  start_indexed_polygon(polygon, count, share);
}
void MESH_MANAGER::end_indexed_polygon(int) {}
bool MESH_MANAGER::need_edge_indices() { return false; }
void MESH_MANAGER::announce_edge_indices(int, int, const int*) {}
bool MESH_MANAGER::need_coordinate_polygons() { return false; }
void MESH_MANAGER::announce_coordinate_polygon_node(int, int, const position&, const unit_vector&) {}
// Forwards in the same way, to start_coordinate_polygon.
void MESH_MANAGER::start_shareable_coordinate_polygon(int polygon, int count) {
  start_coordinate_polygon(polygon, count);
}
void MESH_MANAGER::start_coordinate_polygon(int, int) {}
void MESH_MANAGER::end_coordinate_polygon(int) {}
void MESH_MANAGER::begin_global_mesh_output(ENTITY*, ENTITY*, VERTEX_TEMPLATE*) {}
void MESH_MANAGER::end_global_mesh_output(ENTITY*, ENTITY*, VERTEX_TEMPLATE*) {}
void MESH_MANAGER::save_global_mesh_output(ENTITY*, ENTITY*, VERTEX_TEMPLATE*) {}
bool MESH_MANAGER::need_global_indexed_polygons() { return false; }
bool MESH_MANAGER::need_precount_of_global_indexed_polygons() { return false; }
void MESH_MANAGER::announce_polygon_model_face(int, FACE*) {}
void* MESH_MANAGER::announce_global_node(int, FACE*, const position&, const par_pos&) { return nullptr; }
void* MESH_MANAGER::announce_global_node(int, EDGE*, const position&, double) { return nullptr; }
void* MESH_MANAGER::announce_global_node(int, VERTEX*, const position&) { return nullptr; }
