// Wires, edges and sheets made and changed by the kernel, curve copies of
// edges, edge and wire measures, boxes of bodies and wires, and the
// manifold classification of a body's edges and vertices.
#pragma once

#include "kernel/curves.h"
#include "kernel/lists.h"
#include "kernel/outcome.h"
#include "kernel/topology.h"

// --- Wires and edges ----------------------------------------------------------

// A line edge from start to end (distinct points), the edge of a new
// one-edge wire body, which api_del_entity of the edge ends.
outcome api_mk_ed_line(const position& start, const position& end, EDGE*& line);
// An edge along the line from start in the direction without an end (a
// ray): its start vertex only, its range unbounded above; the edge of a new
// one-edge wire body.
outcome api_mk_ed_ray(const position& start, const unit_vector& direction, EDGE*& ray);
// A wire body through the points, each segment straight or, where its bulge
// is nonzero, a circular arc in the plane of the normal: bulge i belongs to
// the segment from point i to point i + 1 and is the tangent of a quarter of
// the arc's angle, positive when the arc turns counter-clockwise about the
// normal. Closed when the last point is the first. A body to extend is not
// supported (null only); bulges may be null (all straight).
outcome api_make_kwire(BODY* body_to_extend, const unit_vector& normal, int count, const position* points,
                       const double* bulges, BODY*& wire);
// A wire body of the edges, joined end to end in the order given. Each edge
// must be the one edge of a wire body (as the makers above give them); the
// new body takes the edges over (their entities stay) and their old bodies
// end. options is kept for the kernel's signature and must be null.
outcome api_make_ewire(int count, EDGE* const* edges, BODY*& wire, void* options = nullptr);
// A copy of the edge, in model coordinates, as the edge of a new one-edge
// wire body.
outcome api_edge(EDGE* edge, EDGE*& copy);

// --- Sheets and faces ---------------------------------------------------------

// A new sheet body of copies of the faces (model coordinates), one shell.
outcome api_sheet_from_ff(int count, FACE* const* faces, BODY*& sheet);
// Takes the face out of its body; its edges that no other face uses stay
// as wires of the body.
outcome api_uncover_face(FACE* face);
// A new body of the body's shape with every curve and surface as a B-spline
// (model coordinates); the body stays as it is.
outcome api_convert_to_spline(BODY* body, BODY*& spline_body);
// Makes every face of the body double-sided (a two-dimensional body).
outcome api_body_to_2d(BODY* body);
// Turns every face of the body the other way.
outcome api_reverse_body(BODY* body);
// Turns one face the other way in its shell.
outcome api_reverse_face(FACE* face);

// --- Curves of edges ------------------------------------------------------------

class QVR_MAKE_CURVE {
 public:
  // A copy of the edge's curve in model coordinates, limited to the edge's
  // parameter range; null for an edge without a curve. The copy is the
  // caller's (curve_xs::destroy). apply_sense is kept for the kernel's
  // signature: the copy always runs the way the curve does.
  static outcome from_edge(EDGE* edge, bool apply_sense, curve*& copy);
  // A curve joining first to second with tangent (continuity 1: a cubic)
  // or curvature (2: a quintic) continuity, as an intcurve over a Bezier
  // B-spline on [0, 1] (the caller's). It leaves first at its end (at its
  // start with first_at_start) along the curve's direction away from it,
  // and arrives at second's start (at its end with second_at_end) along the
  // direction into it. Its end tangents have the lengths magnitude1 and
  // magnitude2 times the distance between the two ends (> 0).
  static outcome blend_curve(int continuity, const curve* first, const curve* second, curve*& result,
                             bool first_at_start, bool second_at_end, double magnitude1, double magnitude2);
  // The curve projected along the normal onto the plane through point (a
  // line as a line, any other curve within its limits as an intcurve); the
  // caller's. Null for a line along the normal.
  static outcome projected_curve_to_plane(const curve* c, const position& point, const unit_vector& normal,
                                          curve*& projected);
  // The curve on the surface along the parameter-space curve (which may run
  // past a periodic direction's period): an intcurve over a par_int_cur
  // holding a copy of both and a 3d B-spline fitted to the surface's points
  // within resabs; the caller's (curve_xs::destroy). A null or empty curve,
  // or one running off a bounded surface, fails.
  static outcome param_curve(const surface& on, bs2_curve pcur, curve*& result);
};

class QVR_CONSTRUCT {
 public:
  // An edge over the curve between the range's ends (null: the curve's
  // limits), the edge of a new one-edge wire body. flag must be 0.
  static outcome edge_from_curve(const curve& crv, EDGE*& edge, const interval* range = nullptr, int flag = 0);
  // api_make_ewire as an interface call; keep_edges is kept for the
  // kernel's signature (the edges are always taken over).
  static outcome wire_from_edges(int count, EDGE* const* edges, BODY*& wire, bool keep_edges = false);
  // A face on a copy of the surface over the parameter box (null: the
  // surface's own range, which must be bounded), the face of a new one-face
  // sheet body (api_del_entity of the face ends it). illegal_geometry_mode
  // must be 0: a face that does not check out valid fails with the
  // geometry module's error.
  static outcome face_from_surface(const surface& surf, FACE*& face, const par_box* range = nullptr,
                                   int illegal_geometry_mode = 0);
  // The face on a copy of the new surface, the one face of a new sheet body
  // (the caller's): the face's boundary keeps its parameter-space curves,
  // which are put on the new surface, its edge curves and vertices made
  // again from them, and the face fixed up (ShapeFix_Face) and checked.
  // The face and its body are not changed. illegal_geometry_mode 1 refuses
  // a result that does not check out valid (the geometry module's error),
  // as does a boundary that leaves the new surface's bounded range; 0
  // takes what the fix gives.
  static outcome modify_face_to_surface(FACE* face, BODY*& body, const surface& new_surface,
                                        int illegal_geometry_mode);
  // A planar one-face sheet bounded by the first wire body's closed wire,
  // with a hole for the closed wire of each later one; all must lie in the
  // first one's plane, the holes inside it and apart. The face's normal
  // follows the first wire's turn; the holes run against it. The first wire
  // body becomes the sheet (its edges and theirs the face's) and the others
  // end; on a failure all stay as they were. check is kept for the kernel's
  // signature: the wires are always checked.
  static outcome sheet_from_coplanar_wires(ENTITY_LIST& wires, BODY*& sheet, bool check = true);
};

// --- Measures and boxes -----------------------------------------------------------

// The summed length of the edges of the body's wires, in model coordinates.
outcome api_wire_len(BODY* wire_body, double& length);
// The box of the body (or wire) in model coordinates, mapped further by t
// when given; empty for no geometry. Not api functions: they run in no
// frame.
box get_body_box(const BODY* body, const transf* t = nullptr);
box get_wire_box(const WIRE* wire, const transf* t = nullptr);

// --- Manifold classification --------------------------------------------------------

// Sorts the edges and vertices of the body by how their faces meet. The
// arrays (null for a body without lumps) have one list per lump, made with
// new[] and the caller's to delete[]:
//   manifold_edges      edges that two faces use;
//   nonmanifold_edges   edges that more than two faces use;
//   wire_edges          edges no face uses;
//   wire_vertices       vertices of wire edges only.
// laminar_edges gets the edges that one face uses (an open sheet's
// boundary), nonmanifold_vertices the vertices of wire edges (the body's
// own wires included) and of non-manifold edges.
outcome api_manifold_class(BODY* body, ENTITY_LIST*& manifold_edges, ENTITY_LIST*& nonmanifold_edges,
                           ENTITY_LIST& laminar_edges, ENTITY_LIST& nonmanifold_vertices, ENTITY_LIST*& wire_edges,
                           ENTITY_LIST*& wire_vertices);

// --- Spline edges -----------------------------------------------------------------

// A cubic B-spline edge through the count points (at least 2), the edge of a
// new one-edge wire body. With fit_tolerance 0 the curve interpolates them
// with knots at the points (chord-length parameters); otherwise it
// approximates them within the tolerance. A given tangent (null: a free end)
// fixes the direction at that end, its length scaled to the curve's.
outcome api_mk_ed_cubic(int count, const position* points, const unit_vector* start_tangent,
                        const unit_vector* end_tangent, double fit_tolerance, EDGE*& edge);
// An edge on the B-spline of the control points, weights (null or empty
// when not rational) and full knot vector (see kernel/splines.h); with
// periodic, the control points' last degree points repeat the first and the
// curve is made periodic. Points closer than point_tol and knots closer than
// knot_tol count as equal. closed asks for coinciding end points.
outcome api_mk_ed_int_ctrlpts(int degree, int rational, int closed, int periodic, int count,
                              const position* ctrlpts, const double* weights, double point_tol, int num_knots,
                              const double* knots, double knot_tol, EDGE*& edge);
// An edge on a copy of the B-spline over its whole range.
outcome api_mk_ed_bs3_curve(bs3_curve cur, EDGE*& edge);
// A copy of the edge made fit for a wire: a tolerant edge gets a tolerance
// of its own within resabs. make_copy must be 1 (the edge is copied),
// t (null: none) maps the copy.
outcome api_make_edge_for_wire(EDGE* edge, EDGE*& copy, int make_copy = 1, const transf* t = nullptr);
// True when the edge's tolerance exceeds resabs (a tolerant edge).
bool is_edge_tolerant(const EDGE* edge);
// The parameters where the edge's curve is less than C1 smooth (tangent
// direction jumps), as a list of records (the caller frees each with
// delete), in increasing parameter order; count gets their number.
class curve_irregularities;
outcome api_check_cur_smoothness(EDGE* edge, curve_irregularities*& records, int& count);
