// Queries on faces, edges and coedges: face parameter boxes and loops, ray
// tests against bodies and faces, distances from points, edge ends and
// directions, and coedges evaluated in their face's parameter plane.
// Distances and ray tests are in model coordinates; edge points and
// directions, as the entities' own geometry, in body coordinates.
#pragma once

#include "kernel/geometry.h"
#include "kernel/lists.h"
#include "kernel/outcome.h"
#include "kernel/splines.h"
#include "kernel/surfaces.h"
#include "kernel/topology.h"

// --- Faces and loops --------------------------------------------------------

class QVR_QUERY {
 public:
  // The box of the face's parameters over its boundary.
  static outcome param_range(FACE* face, par_box& range);
  // The face's surface definition (the face's own, which stays the face's);
  // null when it has none.
  static outcome get_surface(FACE* face, const surface*& surf);
  // True for the outer loop of a face, and for each loop of a band round a
  // periodic direction (a cylinder's side: neither encloses the other).
  static outcome is_loop_external(LOOP* loop, bool& external);
  // Adds the face's loops, in the face's order.
  static outcome get_loops(FACE* face, ENTITY_LIST& loops);
  // Adds the edges of the loop's coedges, in the loop's order, each once.
  static outcome get_edges(LOOP* loop, ENTITY_LIST& edges);
};
// is_loop_external as an api function; external may be null.
outcome api_loop_external(LOOP* loop, bool* external);

// --- Ray tests --------------------------------------------------------------

class curve;
class straight;
class ellipse;
class intcurve;

// A ray from root along direction; radius is the pick tolerance about it
// for edges and vertices; hits_wanted 0 asks for every hit. After a recount
// (enquire_hit_list) it knows how many hits a list holds and the parameter
// of the last of them.
class ray : public ACIS_OBJECT {
 public:
  ray(const position& root, const unit_vector& direction, double radius = 0, int hits_wanted = 0)
      : root_(root), direction_(direction), radius_(radius), hits_wanted_(hits_wanted) {}
  const position& root_point() const { return root_; }
  const unit_vector& direction() const { return direction_; }
  double radius() const { return radius_; }
  int hits_wanted() const { return hits_wanted_; }
  int hits_found() const { return hits_found_; }
  double last_param() const { return last_param_; }
  void set_found(int hits, double last_param) { hits_found_ = hits, last_param_ = last_param; }

 private:
  position root_;
  unit_vector direction_;
  double radius_;
  int hits_wanted_;
  int hits_found_ = 0;
  double last_param_ = 0;
};

// What a hit is: 0 the ray crosses into the entity there (a solid it then
// runs inside) or through a face; 1 it leaves a solid, so that nothing of
// the entity lies between this hit and the next; 2 it touches the entity
// (grazes an edge, a vertex or a surface, or meets an edge or vertex of a
// face or of a wire) without crossing into it.
enum hit_type { hit_crossing = 0, hit_leaving = 1, hit_touching = 2 };
// How the ray meets a surface at a face hit (unknown at edges and vertices).
enum curve_surf_rel { cur_surf_unknown = 0, cur_surf_crossing = 1, cur_surf_tangent = 2 };

// One hit of a ray: a linked list the caller frees with delete_hit_list.
class hit : public ACIS_OBJECT {
 public:
  hit(hit* next, ENTITY* entity, double ray_param, hit_type type, curve_surf_rel relation = cur_surf_unknown)
      : next(next), entity_hit(entity), ray_param(ray_param), type(type), relation(relation) {}
  hit* next;
  ENTITY* entity_hit;
  double ray_param;  // distance from the ray's root along its direction
  hit_type type;
  curve_surf_rel relation;
};

// The ray tests below raise the kernel's errors for a bad entity or ray and
// give null when the ray misses; their lists run by increasing parameter
// and stop at the ray's hits wanted. A vertex within the radius hides its
// edges and the faces there, an edge the faces there. Rays are in model
// coordinates, except for the edge tests, which take the curve (and the
// ray) in the coordinates the curve is given in. raytest_body and
// raytest_vertex take injected faults (standin::kernel::test) and poll.

// The hits of the ray on the face: its inside crossed (0) or touched (2),
// its edges and vertices touched (2).
hit* raytest_face(const ray& r, FACE* face);
// The hits of the ray on the body, typed by what lies on either side of
// each: entering (0) and leaving (1) its solids, touching them (2); faces
// of sheets crossed (0), edges and vertices of sheets and wires touched.
hit* raytest_body(const ray& r, BODY* body);
// The vertex's point within the radius of the ray, at or after its root: a
// touching hit.
hit* raytest_vertex(const ray& r, VERTEX* vertex);
// The places where the ray passes within its radius of the part of the
// curve the edge spans (its ends found on the curve, which may be a
// reversed copy of the edge's own), by closest approach: touching hits on
// the edge. The curve must be of the function's kind.
hit* ray_straight_edge(const ray& r, EDGE* edge, const straight& c);
hit* ray_ellipse_edge(const ray& r, EDGE* edge, const ellipse& c);
hit* ray_intcurve_edge(const ray& r, EDGE* edge, const intcurve& c);
// True when the ray, widened by its radius, meets the box (not an empty one).
bool rayxbox(const ray& r, const box& b);
// The two lists as one, by increasing parameter (list's hits first among
// equal ones); both are used up. Every hit is kept.
hit* merge_hits(hit* list, hit* more);
// Counts the hits of the list and notes the count and the last parameter
// in the ray.
void enquire_hit_list(hit* list, ray& r);
void delete_hit_list(hit* list);
// A new copy of the curve (kernel heap, the caller's), mapped by t when
// given and turned round when negate is set.
curve* trans_curve(const curve& c, const transf* t = nullptr, bool negate = false);

// The hits of the ray on the body in entities (each once, at its first
// parameter), with one parameter each in a
// kernel-heap array (acis_discard) handed out in params (null when none).
// hits_wanted 0: all.
outcome api_ray_test_body(const position& root, const unit_vector& direction, double radius, int hits_wanted,
                          BODY* body, ENTITY_LIST& entities, double*& params);

// --- Distances --------------------------------------------------------------

enum param_info_type { unknown_param_info = 0, vertex_param_info = 1, edge_param_info = 2, face_param_info = 3 };

// Where on an entity a closest point lies: its kind, the sub-entity, and its
// parameters (an edge's in u).
class param_info {
 public:
  param_info() = default;
  param_info(param_info_type type, ENTITY* entity, double u, double v) : type_(type), entity_(entity), u_(u), v_(v) {}
  param_info_type entity_type() const { return type_; }
  ENTITY* entity() const { return entity_; }
  double u() const { return u_; }
  double v() const { return v_; }
  void set(param_info_type type, ENTITY* entity, double u, double v) { type_ = type, entity_ = entity, u_ = u, v_ = v; }

 private:
  param_info_type type_ = unknown_param_info;
  ENTITY* entity_ = nullptr;
  double u_ = 0, v_ = 0;
};

// The closest point of a body, face, edge or vertex to the point and its
// distance; info, when asked for an edge, gets the edge parameter there
// (as EDGE::param_range has them).
outcome api_entity_point_distance(ENTITY* entity, const position& point, position& closest, double& distance,
                                  param_info& info);
outcome api_entity_point_distance(ENTITY* entity, const position& point, position& closest, double& distance);

// --- Edge ends and coedges --------------------------------------------------

// Not api functions: they run in no frame, and an edge without a curve gives
// its vertex's point and a zero direction. Body coordinates, mapped by t
// when given; directions are unit tangents the way the edge runs.
position edge_start_pos(const EDGE* edge, const transf* t = nullptr);
position edge_end_pos(const EDGE* edge, const transf* t = nullptr);
unit_vector edge_start_dir(const EDGE* edge, const transf* t = nullptr);
unit_vector edge_end_dir(const EDGE* edge, const transf* t = nullptr);
// The point at an edge parameter (the parameters of EDGE::param_range: the
// curve's).
position edge_param_pos(const EDGE* edge, double t, const transf* tr = nullptr);
// The unit direction of the coedge where it runs through coedge parameter
// t (an edge parameter negated once for a reversed edge and once for a
// reversed coedge);
// guess is kept for the kernel's signature.
unit_vector coedge_in_dir(const COEDGE* coedge, double t, const transf* tr = nullptr, const double* guess = nullptr);

// A vector of a surface's parameter plane.
class par_vec {
 public:
  par_vec() = default;
  par_vec(double du, double dv) : du(du), dv(dv) {}
  double du = 0, dv = 0;
};

// Evaluation of a face's coedges in its parameter plane.
class QVR_FACE_PARAM {
 public:
  explicit QVR_FACE_PARAM(FACE* face) : face_(face) {}
  // The coedge's point at coedge parameter t on the face's parameter-space
  // curve, and nd derivatives (0 or 1) into derivs, along the coedge's
  // running direction. side and quadrant are kept for the kernel's
  // signature. Gives 1; 0 when the coedge has no curve on the face.
  int evaluate_coedge(COEDGE* coedge, double t, int side, int nd, par_pos& uv, par_vec* derivs,
                      const int* quadrant = nullptr);

 private:
  FACE* face_;
};
