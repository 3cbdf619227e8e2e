// The kernel's faceter: refinements and vertex templates (use-counted, on the
// kernel heap), indexed meshes of faces, the mesh manager the faceter calls
// while it tessellates each face, and the api functions that facet bodies and
// faces and attach meshes to them.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/geometry.h"
#include "kernel/heap.h"
#include "kernel/meshes.h"
#include "kernel/outcome.h"
#include "kernel/splines.h"

class BODY;
class ENTITY;
class ENTITY_LIST;
class FACE;
class VERTEX;

// What a faceting run is asked for. Tolerances of 0 place no limit; the
// surface deviation and the surface tolerance are distances, the normal
// tolerance an angle in degrees. Created with a use count of 0: every
// setting as the default, body or face refinement adds one, every reset
// removes one, and the refinement frees itself when the count falls to 0.
class REFINEMENT : public ACIS_OBJECT {
 public:
  REFINEMENT() = default;
  REFINEMENT(const REFINEMENT&) = delete;
  REFINEMENT& operator=(const REFINEMENT&) = delete;

  void set_surface_tol(double v) { surface_tol_ = v; }
  void set_surface_deviation(double v) { surface_deviation_ = v; }
  void set_normal_tol(double degrees) { normal_tol_ = degrees; }
  void set_flatness(double v) { flatness_ = v; }
  void set_aspect_ratio(float v) { aspect_ratio_ = v; }
  void set_grid_aspect_ratio(double v) { grid_aspect_ratio_ = v; }
  void set_max_edge_length(double v) { max_edge_length_ = v; }
  void set_mode(int v) { mode_ = v; }
  void set_grid_mode(int v) { grid_mode_ = v; }
  void set_triang_mode(int v) { triang_mode_ = v; }
  void set_conversion_mode(int v) { conversion_mode_ = v; }
  void set_max_grid_lines(int v) { max_grid_lines_ = v; }
  void set_min_u_grid_lines(int v) { min_u_grid_lines_ = v; }
  void set_min_v_grid_lines(int v) { min_v_grid_lines_ = v; }
  // Kept and read back; the mesher is not shaped by them.
  void set_silhouette_tol(double v) { silhouette_tol_ = v; }
  void set_pixel_area_tol(double v) { pixel_area_tol_ = v; }
  void set_flatness_tol(double v) { flatness_tol_ = v; }
  void set_adjust_mode(int v) { adjust_mode_ = v; }
  void set_surf_mode(int v) { surf_mode_ = v; }
  void set_grading_mode(int v) { grading_mode_ = v; }
  void set_postcheck_mode(int v) { postcheck_mode_ = v; }

  double get_surface_tol() const { return surface_tol_; }
  double get_surface_deviation() const { return surface_deviation_; }
  double get_normal_tol() const { return normal_tol_; }
  double get_flatness() const { return flatness_; }
  float get_aspect_ratio() const { return aspect_ratio_; }
  double get_grid_aspect_ratio() const { return grid_aspect_ratio_; }
  double get_max_edge_length() const { return max_edge_length_; }
  int get_mode() const { return mode_; }
  int get_grid_mode() const { return grid_mode_; }
  int get_triang_mode() const { return triang_mode_; }
  int get_conversion_mode() const { return conversion_mode_; }
  int get_max_grid_lines() const { return max_grid_lines_; }
  int get_min_u_grid_lines() const { return min_u_grid_lines_; }
  int get_min_v_grid_lines() const { return min_v_grid_lines_; }
  double get_silhouette_tol() const { return silhouette_tol_; }
  double get_pixel_area_tol() const { return pixel_area_tol_; }
  double get_flatness_tol() const { return flatness_tol_; }
  int get_adjust_mode() const { return adjust_mode_; }
  int get_surf_mode() const { return surf_mode_; }
  int get_grading_mode() const { return grading_mode_; }
  int get_postcheck_mode() const { return postcheck_mode_; }

  void add_ref() { ++uses_; }
  // Frees the refinement when the last use goes.
  void remove_ref();
  int use_count() const { return uses_; }

 private:
  ~REFINEMENT() = default;
  double surface_tol_ = 0, surface_deviation_ = 0, normal_tol_ = 0, flatness_ = 0, grid_aspect_ratio_ = 0,
         max_edge_length_ = 0, silhouette_tol_ = 0, pixel_area_tol_ = 0, flatness_tol_ = 0;
  float aspect_ratio_ = 0;
  int mode_ = 0, grid_mode_ = 0, triang_mode_ = 0, conversion_mode_ = 0, max_grid_lines_ = 0, min_u_grid_lines_ = 0,
      min_v_grid_lines_ = 0, adjust_mode_ = 0, surf_mode_ = 0, grading_mode_ = 0, postcheck_mode_ = 0;
  int uses_ = 0;
};

// The data a mesh vertex carries: tokens 0 (position) and 1 (normal) are
// always there; any other token names one data word of each vertex (token 8,
// the per-vertex word, among them). Use-counted as REFINEMENT.
class VERTEX_TEMPLATE : public ACIS_OBJECT {
 public:
  VERTEX_TEMPLATE(int count, const int* tokens);
  VERTEX_TEMPLATE(const VERTEX_TEMPLATE&) = delete;
  VERTEX_TEMPLATE& operator=(const VERTEX_TEMPLATE&) = delete;
  int num_tokens() const { return static_cast<int>(tokens_.size()); }
  int token(int i) const { return tokens_[i]; }
  bool has_token(int token) const;

  void add_ref() { ++uses_; }
  void remove_ref();
  int use_count() const { return uses_; }

 private:
  ~VERTEX_TEMPLATE() = default;
  std::vector<int> tokens_;
  int uses_ = 0;
};

// One node of an indexed mesh: position, unit normal, surface parameter and
// the data words of its template's tokens.
class polygon_vertex : public ACIS_OBJECT {
 public:
  polygon_vertex(const position& p, const unit_vector& n, const par_pos& uv) : position_(p), normal_(n), uv_(uv) {}
  const position& get_position() const { return position_; }
  const unit_vector& get_normal() const { return normal_; }
  const par_pos& get_uv() const { return uv_; }
  void set_uv(const par_pos& uv) { uv_ = uv; }
  // The data word of a token of the template: false (and nothing set or
  // read) without a template or when the template has no such token. A word
  // never set reads as null.
  bool set_parameter_data(const VERTEX_TEMPLATE* tmpl, int token, void* data);
  bool get_parameter_data(const VERTEX_TEMPLATE* tmpl, int token, void*& data) const;

 private:
  position position_;
  unit_vector normal_;
  par_pos uv_;
  std::vector<std::pair<int, void*>> words_;
};

// One polygon of an indexed mesh: its vertices, shared with the polygons
// around it.
class indexed_polygon {
 public:
  int num_vertex() const { return static_cast<int>(vertices_.size()); }
  polygon_vertex* get_vertex(int i) const { return i >= 0 && i < num_vertex() ? vertices_[i] : nullptr; }

 private:
  friend class INDEXED_MESH;
  std::vector<polygon_vertex*> vertices_;
};

// A face's tessellation: nodes and the polygons over them. Owns its
// vertices. Meshes are attached to entities with af_update.
class INDEXED_MESH : public MESH {
 public:
  // Room for the announced numbers of nodes, polygons and polygon nodes.
  INDEXED_MESH(int nodes, int polygons, int polynodes);
  ~INDEXED_MESH() override;
  polygon_vertex* add_vertex(const position& p, const unit_vector& n, const par_pos& uv);
  // Makes polygon number index with room for count vertices (null until
  // set); false for a negative index or count. The template and the share
  // mode are not kept.
  bool add_polygon(int index, int count, VERTEX_TEMPLATE* tmpl, int share);
  // Places the vertex at a position of a polygon; false out of range.
  bool set_poly_vertex(int polygon, int position, polygon_vertex* vertex);
  int get_num_polygon() const { return static_cast<int>(polygons_.size()); }
  int get_num_vertex() const { return static_cast<int>(vertices_.size()); }
  indexed_polygon* get_polygon(int i) { return i >= 0 && i < get_num_polygon() ? &polygons_[i] : nullptr; }
  polygon_vertex* get_vertex(int i) const { return i >= 0 && i < get_num_vertex() ? vertices_[i] : nullptr; }
  // Maps the vertices' parameters into 0..1: over the surface's whole range
  // in a bounded direction of the face's surface (when the mesh was made in
  // a faceting run), otherwise over the range the vertices span.
  void map_uv_into_01();

 private:
  std::vector<polygon_vertex*> vertices_;
  std::vector<indexed_polygon> polygons_;
  bool u_bounded_ = false, v_bounded_ = false;
  double u_low_ = 0, u_high_ = 0, v_low_ = 0, v_high_ = 0;
};

// The faceter's client: called for each face while it is tessellated. Every
// operation has the kernel's default behaviour (ask for nothing, take
// nothing); a manager overrides what it needs.
class MESH_MANAGER : public ACIS_OBJECT {
 public:
  MESH_MANAGER() = default;
  virtual ~MESH_MANAGER();
  virtual unsigned get_app_id() const;
  virtual unsigned get_user_id() const;
  virtual void set_app_id(unsigned id);
  virtual void set_user_id(unsigned id);
  virtual int query_search_order();
  virtual void* null_node_id();
  virtual bool check_applicable_refinement(REFINEMENT* refinement);
  virtual bool check_applicable_format_entity(ENTITY* entity);
  virtual bool check_edge_refinement(REFINEMENT* refinement);
  virtual bool need_edge_grading();
  virtual bool need_edge_grading_on_face(FACE* face);
  virtual bool avoid_edge_polyedge_intersections();
  virtual void begin_mesh_output(ENTITY* entity, ENTITY* app_ref, VERTEX_TEMPLATE* format);
  virtual void end_mesh_output(ENTITY* entity, ENTITY* app_ref, VERTEX_TEMPLATE* format);
  virtual void save_mesh_output(ENTITY* entity, ENTITY* app_ref, VERTEX_TEMPLATE* format);
  virtual void abort_mesh_output(ENTITY* entity, ENTITY* app_ref, VERTEX_TEMPLATE* format);
  virtual bool need_counts();
  virtual bool need_approx_counts();
  virtual void announce_counts(int polygons, int nodes, int polynodes);
  virtual void reannounce_counts(int polygons, int nodes, int polynodes);
  virtual bool need_indexed_polygons();
  virtual bool need_duplicate_indexed_nodes_on_surface_seams();
  virtual bool treat_model_edges_along_seams_as_surface_seams();
  virtual bool need_duplicate_indexed_nodes_at_poles();
  virtual void* announce_indexed_node(const void* node_data);
  virtual void* announce_indexed_node(int node, const par_pos& uv, const position& p, const unit_vector& n);
  virtual bool need_full_indexed_node_data();
  virtual bool need_coedge_pointers_on_polyedges();
  virtual bool need_indexed_polynode_with_data();
  virtual void announce_indexed_polynode(ENTITY* entity, int polygon, int position, const void* node,
                                         const double& edge_param, const par_pos& uv, const class position& p,
                                         const unit_vector& n);
  virtual void announce_indexed_polynode(ENTITY* entity, int polygon, int position, void* node);
  virtual void announce_indexed_polynode(int polygon, int position, void* node);
  virtual bool need_indexed_polyedges();
  virtual void announce_indexed_polyedge(int polygon, int position, ENTITY* entity);
  virtual void announce_indexed_polyedge(int polygon, int position, void* node);
  virtual void announce_indexed_polyedge(int polygon, int position);
  virtual void start_indexed_polygon(int polygon, int count, int share);
  virtual void start_shareable_indexed_polygon(int polygon, int count, int share);
  virtual void end_indexed_polygon(int polygon);
  virtual bool need_edge_indices();
  virtual void announce_edge_indices(int polygon, int count, const int* indices);
  virtual bool need_coordinate_polygons();
  virtual void announce_coordinate_polygon_node(int polygon, int position, const class position& p,
                                                const unit_vector& n);
  virtual void start_shareable_coordinate_polygon(int polygon, int count);
  virtual void start_coordinate_polygon(int polygon, int count);
  virtual void end_coordinate_polygon(int polygon);
  virtual void begin_global_mesh_output(ENTITY* entity, ENTITY* app_ref, VERTEX_TEMPLATE* format);
  virtual void end_global_mesh_output(ENTITY* entity, ENTITY* app_ref, VERTEX_TEMPLATE* format);
  virtual void save_global_mesh_output(ENTITY* entity, ENTITY* app_ref, VERTEX_TEMPLATE* format);
  virtual bool need_global_indexed_polygons();
  virtual bool need_precount_of_global_indexed_polygons();
  virtual void announce_polygon_model_face(int polygon, FACE* face);
  virtual void* announce_global_node(int node, FACE* face, const class position& p, const par_pos& uv);
  virtual void* announce_global_node(int node, class EDGE* edge, const class position& p, double param);
  virtual void* announce_global_node(int node, VERTEX* vertex, const class position& p);

 private:
  unsigned app_id_ = 0, user_id_ = 0;
};

// A manager that builds one POLYGON_POINT_MESH per face: each polygon's
// vertices carry the point, and the normal and surface parameters where the
// face's template asks for them (tokens 1 and 5). Nodes on surface seams and
// at poles are kept once per side, so every polygon's parameters lie in one
// span of the surface. The meshes are not the manager's: a client takes each
// one (get_mesh) once its face has begun and deletes it; the manager only
// forgets it when the next face begins.
class POLYGON_POINT_MESH_MANAGER : public MESH_MANAGER {
 public:
  POLYGON_POINT_MESH_MANAGER() = default;
  ~POLYGON_POINT_MESH_MANAGER() override;
  // Starts a new current mesh for the face.
  void begin_mesh_output(ENTITY* face, ENTITY* app_ref, VERTEX_TEMPLATE* format) override;
  // Empties the current mesh (the face's output is void).
  void abort_mesh_output(ENTITY* face, ENTITY* app_ref, VERTEX_TEMPLATE* format) override;
  void announce_counts(int polygons, int nodes, int polynodes) override;
  bool need_indexed_polygons() override { return true; }
  bool need_duplicate_indexed_nodes_on_surface_seams() override { return true; }
  bool need_duplicate_indexed_nodes_at_poles() override { return true; }
  void* announce_indexed_node(int node, const par_pos& uv, const position& p, const unit_vector& n) override;
  using MESH_MANAGER::announce_indexed_node;
  void start_indexed_polygon(int polygon, int count, int share) override;
  void announce_indexed_polynode(ENTITY* coedge, int polygon, int position, void* node) override;
  void announce_indexed_polynode(int polygon, int position, void* node) override;
  using MESH_MANAGER::announce_indexed_polynode;
  void end_indexed_polygon(int polygon) override;
  // The mesh of the face being output (null before the first face).
  POLYGON_POINT_MESH* get_mesh() const { return mesh_; }

 private:
  struct node {
    position p;
    unit_vector n;
    par_pos uv;
  };
  POLYGON_POINT_MESH* mesh_ = nullptr;
  POLYGON* polygon_ = nullptr;  // the polygon being announced
  VERTEX_TEMPLATE* format_ = nullptr;
  std::vector<node> nodes_;
};

// --- Faceter state: process-wide, set for a run and reset after it ---------

// The current mesh manager (null: none; faceting then fails). The kernel
// does not own it.
outcome api_set_mesh_manager(MESH_MANAGER* manager);
outcome api_get_mesh_manager(MESH_MANAGER*& manager);
// A template of the tokens (0 and 1 are added where missing); the caller
// makes it in use by setting it.
outcome api_create_vertex_template(int count, const int* tokens, VERTEX_TEMPLATE*& tmpl);
outcome api_set_default_vertex_template(VERTEX_TEMPLATE* tmpl);
outcome api_get_default_vertex_template(VERTEX_TEMPLATE*& tmpl);
// A new refinement of every setting 0 (use count 0).
outcome api_create_refinement(REFINEMENT*& refinement);
outcome api_set_default_refinement(REFINEMENT* refinement);
// Refinements hold for every kind of surface: surface mode 0 is the only
// one kept, any other fails with an argument error.
outcome api_get_default_refinement(REFINEMENT*& refinement, int surface_mode = 0);
// A body's settings hold for its faces that have none of their own; with
// apply_to_descendants the faces' own settings are reset as well.
outcome api_set_body_refinement(BODY* body, REFINEMENT* refinement, bool apply_to_descendants = true);
outcome api_get_body_refinement(BODY* body, REFINEMENT*& refinement);
outcome api_set_body_vertex_template(BODY* body, VERTEX_TEMPLATE* tmpl, bool apply_to_descendants = true);
outcome api_get_body_vertex_template(BODY* body, VERTEX_TEMPLATE*& tmpl);
outcome api_set_face_refinement(FACE* face, REFINEMENT* refinement);
outcome api_get_face_refinement(FACE* face, REFINEMENT*& refinement);
// The face's own template (null when it has none).
outcome api_set_face_vertex_template(FACE* face, VERTEX_TEMPLATE* tmpl);
outcome api_get_face_vertex_template(FACE* face, VERTEX_TEMPLATE*& tmpl);
// The refinement of a body or face, as the body and face functions above
// (apply_to_descendants concerns a body only); other kinds fail.
outcome api_set_entity_refinement(ENTITY* entity, REFINEMENT* refinement, bool apply_to_descendants = true);
outcome api_get_entity_refinement(ENTITY* entity, REFINEMENT*& refinement, int surface_mode = 0);

// --- Faceting ---------------------------------------------------------------

// Tessellates every face of the body (or of the lump or shell, or the face)
// through the current mesh manager, in face order; the
// unfaceted form skips faces that already carry a mesh under the manager's
// ids. Poly nodes are announced with the coedge they lie on where the
// manager asks for coedge pointers. The interrupt checker is called for
// every face and every polygon; what it raises (a user break: code 12 of the
// base module) ends the run with that error.
outcome api_facet_body(BODY* body);
outcome api_facet_entity(ENTITY* entity);
outcome api_facet_unfaceted_entity(ENTITY* entity);
// Whether the face, or every face of the body, carries a mesh.
bool IsFacetted(ENTITY* entity);

// The mesh attached to the entity under the application and user ids (null
// when none); false for a null entity.
bool af_query(ENTITY* entity, unsigned app_id, unsigned user_id, MESH*& mesh);
// Attaches the mesh under the ids, deleting one attached there before; the
// entity owns it from then on. A null mesh only deletes. keep_old is
// accepted for the kernel's interface (old meshes always go).
bool af_update(ENTITY* entity, unsigned app_id, unsigned user_id, MESH* mesh, bool keep_old = true);

// The edges that end at the vertex, in the body's edge order.
outcome api_q_edges_around_vertex(VERTEX* vertex, ENTITY_LIST* edges);
