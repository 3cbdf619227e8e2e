// The kernel's api functions. Each runs in the kernel call frame (frame.h)
// and returns an outcome; the bodies and entities it hands out belong to
// the caller, who ends them with api_del_entity.
#pragma once

#include "kernel/approx.h"
#include "kernel/attrib.h"
#include "kernel/checks.h"
#include "kernel/construct.h"
#include "kernel/frame.h"
#include "kernel/geometry.h"
#include "kernel/heap.h"
#include "kernel/history.h"
#include "kernel/lists.h"
#include "kernel/makers.h"
#include "kernel/massprops.h"
#include "kernel/messages.h"
#include "kernel/modeler.h"
#include "kernel/named_attrib.h"
#include "kernel/options.h"
#include "kernel/outcome.h"
#include "kernel/queries.h"
#include "kernel/rgb_attrib.h"
#include "kernel/savestream.h"
#include "kernel/laws.h"
#include "kernel/sweeps.h"
#include "kernel/topology.h"

// --- Primitives: solids centred on the origin, axes along z ----------------

// A box of the given extents along x, y and z (each > 0).
outcome api_make_cuboid(double width, double depth, double height, BODY*& body);
// A frustum of the given height (> 0) from z = -height/2 to height/2, with
// base radii radius1 (along x) and radius2 (along y) and top radius top
// (along x). A zero top radius makes a cone. Bases of unequal radii
// (both > 0) give elliptical sections of the one ratio radius2 / radius1: the
// side is a CONE of that ratio, the ends are bounded by ellipses; such a
// frustum needs a top (> 0).
outcome api_make_frustum(double height, double radius1, double radius2, double top, BODY*& body);
outcome api_make_sphere(double radius, BODY*& body);
// A torus about the z axis: major radius of the centre circle, minor radius
// of the tube, 0 < minor < major.
outcome api_make_torus(double major_radius, double minor_radius, BODY*& body);

// --- Wires and sheets -------------------------------------------------------

// An elliptical edge: centre, normal, major axis (its length the major
// radius, perpendicular to the normal), minor/major ratio in (0, 1] (1 makes
// a circle) and the angles it runs between (start < end, at most a full
// turn; a full turn closes it on one vertex). The edge is that of a new
// one-edge wire body, which api_del_entity of the edge ends.
outcome api_mk_ed_ellipse(const position& centre, const unit_vector& normal, const vector& major_axis,
                          double radius_ratio, double start_angle, double end_angle, EDGE*& ellipse);

// A polyline wire body through the points (closed when the last equals the
// first); one point makes a wire of one vertex (an edge without a curve on
// it). A given body to extend is not supported (null only).
outcome api_make_wire(BODY* body_to_extend, int count, const position* points, BODY*& wire);
// Covers each closed wire of a wire body with a planar face bounded by it;
// the body becomes a sheet. The faces made are added to faces.
outcome api_cover_wires(BODY* body, const plane& surface, ENTITY_LIST& faces);
outcome api_cover_wires(BODY* body, ENTITY_LIST& faces);
// Covers the free boundary of a sheet with planar faces, so that a one-face
// sheet becomes a closed double-sided shell of two faces. The new faces come
// first in the shell's face list.
outcome api_cover_sheet(BODY* sheet, const plane& surface, ENTITY_LIST& faces, bool multiple_cover = false);
// Sweeps a planar face of a body along its normal by distance; the body
// becomes the swept solid. A nonzero draft angle leans the sides outwards
// (inwards when negative), distance still measured along the normal; gap
// type is kept.
outcome api_sw_face_norm(FACE* face, bool solid, double distance, double draft_angle = 0.0, int gap_type = 2);

// --- Booleans ---------------------------------------------------------------

enum BOOL_TYPE { UNION = 0, INTERSECTION = 1, SUBTRACTION = 2 };

// tool and blank are bodies; the result replaces blank and tool is lost.
// Subtraction is blank minus tool. An empty result leaves blank without lumps.
// Two sheets (coplanar regions) give a sheet whose faces share one shell,
// pieces in one surface merged into single faces.
outcome api_unite(BODY* tool, BODY* blank);
outcome api_intersect(BODY* tool, BODY* blank);
outcome api_subtract(BODY* tool, BODY* blank);
// The edges of both wire bodies, split where they cross, in blank; tool is lost.
outcome api_unite_wires(BODY* tool, BODY* blank);
// Merges faces that share a surface and edges that share a curve, except
// entities marked no-merge.
outcome api_clean_body(BODY* body);

class QVR_BOOLEAN {
 public:
  void set_legacy_single_sided_sheet_behavior(bool on) { legacy_sheets_ = on; }
  bool legacy_single_sided_sheet_behavior() const { return legacy_sheets_; }
  outcome do_full_boolean(BODY* tool, BODY* blank, int type, void* options = nullptr);
  // Imprints the intersection curves of the two bodies on blank's faces (and
  // on tool's as well unless keep_tool); the new edges of blank are added to
  // edges. Neither body is lost; a body that does not meet the other is left
  // as it is. Splitting the bodies into separate pieces (split_tool,
  // split_blank) is not supported and fails.
  outcome do_imprint(BODY* tool, BODY* blank, bool split_tool, bool split_blank, bool keep_tool, ENTITY_LIST& edges,
                     void* options = nullptr);

 private:
  bool legacy_sheets_ = false;
};

// --- Copy, transform, delete ------------------------------------------------

// A copy of a body with its attributes (each copied as it allows), of an
// edge as a one-edge wire body whose edge is handed out, or of a face as a
// one-face sheet body whose face is handed out (api_del_entity of either
// ends its body).
outcome api_copy_entity(ENTITY* entity, ENTITY*& copy);
// The same as a copy that shares nothing with the entity. An attribute that
// is not deep-copyable makes it fail, unless dpcpy_skip leaves it out.
outcome api_deep_copy_entity(ENTITY* entity, ENTITY*& copy, bool dpcpy_skip = false);
// Copies made through make_copy and deep_copy are remembered: get_copy and
// get_original pair the entity and each of its lumps, shells, faces, loops,
// coedges, edges, vertices and wires with its copy until the object ends.
// Made on the kernel heap.
class QVR_COPY : public ACIS_OBJECT {
 public:
  QVR_COPY();
  virtual ~QVR_COPY();
  QVR_COPY(const QVR_COPY&) = delete;
  QVR_COPY& operator=(const QVR_COPY&) = delete;
  outcome copy_body(BODY* body, BODY*& copy);
  outcome copy_edge(EDGE* edge, EDGE*& copy);
  // The copy of api_copy_entity (flag kept for the kernel's signature) and
  // of api_deep_copy_entity (dpcpy_skip as there; flag kept).
  outcome make_copy(const ENTITY* entity, ENTITY*& copy, bool flag = true);
  outcome deep_copy(const ENTITY* entity, ENTITY*& copy, bool dpcpy_skip = false, bool flag = true);
  // Null for an entity this object did not copy (or did not make).
  ENTITY* get_copy(const ENTITY* original) const;
  ENTITY* get_original(const ENTITY* copy) const;

 private:
  struct pairs;
  pairs* pairs_;
};

// Composes the transform into the body's transform (the geometry stays in
// body coordinates) and tells the attributes (trans_owner).
outcome api_apply_transf(ENTITY* entity, const transf& t);
// Brings the body's geometry into model coordinates under a new transform
// (null: none), so that positions read from the graph include the old one.
outcome api_change_body_trans(BODY* body, TRANSFORM* new_transform, bool negate = false);

// Moves the lumps and wires of from into to, with their entities and
// attributes, without a boolean (the pieces may overlap); from is lost. When
// the result has lumps, the free wires of both become one lump of wires.
outcome api_combine_body(BODY* from, BODY* to);
// One body per lump of the body, in lump order: the body keeps its first
// lump and each other lump moves with its entities and attributes into a
// new body. bodies gets a kernel-heap array (acis_discard with
// eDeleteArray) of the n_bodies bodies, the given body first; a body of
// fewer than two lumps gives itself only.
outcome api_separate_body(BODY* body, int& n_bodies, BODY**& bodies);

// Ends a body (with its graph) or a one-edge wire body through its edge;
// entities inside a larger body cannot be deleted alone.
outcome api_del_entity(ENTITY* entity);

// --- Facets -----------------------------------------------------------------

// Deletes the meshes attached to the body's faces (faceter.h).
outcome api_delete_body_facets(BODY* body);

// Facets the curve between the parameters start < end into a polyline that
// strays from it by at most tolerance (> 0): the count points, the first at
// start and the last at end, go into points, which has room for max_points
// (at least 2). Fails, with count 0, when the polyline needs more points.
outcome api_facet_curve(const curve& crv, double start, double end, double tolerance, int max_points, int& count,
                        position* points);

// --- Queries ----------------------------------------------------------------

outcome api_get_faces(ENTITY* entity, ENTITY_LIST& faces);
outcome api_get_edges(ENTITY* entity, ENTITY_LIST& edges);
outcome api_get_vertices(ENTITY* entity, ENTITY_LIST& vertices);

// Volume, centroid and inertia of a solid body (model coordinates). The
// tensor is about the centroid; principal axes are its eigenvectors.
struct mass_props {
  double volume = 0;
  position centroid;
  double inertia[3][3] = {};
  double principal_moments[3] = {};
  unit_vector principal_axes[3];
  double achieved_accuracy = 0;
};
outcome api_body_mass_pr(BODY* body, mass_props& props, double requested_accuracy = 0.001);
outcome api_ent_area(ENTITY* entity, double requested_accuracy, double& area, double& achieved);
// Area and centroid of a planar face of a body (model coordinates), to the
// requested relative accuracy (> 0); est_rel_accy is the relative accuracy
// reached. A null face, an entity that is not a face of a body, and a face
// whose surface is not planar are refused.
outcome api_planar_face_pr(const FACE* face, double req_rel_accy, double& area, position& centroid,
                           double& est_rel_accy);
// The axis-aligned box of a face of a body in model coordinates, as tight as
// its geometry allows; empty for a face without a surface (or without a
// body). Not an api function: it runs in no frame and raises nothing.
box get_face_box(const FACE* face);

// A representative point of an entity, in model coordinates.
class entity_signature : public ACIS_OBJECT {
 public:
  // Gives 1 and the point: for a face a point of its surface inside its
  // boundary (strictly inside, off the boundary, when inside is true), for
  // an edge its mid point, for a vertex its position. Gives 0, leaving point
  // as it is, when no point is found (a face without a surface, or whose
  // samples all fall outside it; an entity of another kind or without a
  // body).
  int createEntitySignature(const ENTITY* entity, position& point, bool inside);
};

// A text of the entity's shape (geometry kinds, counts, volume, area,
// centroid, box) that
// compares equal for equal shapes; the text is the caller's (delete[]).
outcome api_entity_checksum(ENTITY* entity, char*& text, int flags = 0);
// Compares two checksum texts on the parts whose bits are set in mask
// (bit 0 the kinds of surfaces and curves, 1 counts, 2 volume, 3 area,
// 4 centroid, 5 box); differ is 1 when a
// checked part differs. text, when made, is the caller's (delete[]).
outcome api_compare_entity_checksums(const char* first, const char* second, int mask, int& differ, char*& text);

class QVR_DEBUG {
 public:
  class entity_checksum {
   public:
    entity_checksum() = default;
    ~entity_checksum();
    entity_checksum(const entity_checksum&) = delete;
    entity_checksum& operator=(const entity_checksum&) = delete;
    outcome set(ENTITY* entity, bool with_massprops = true);
    const char* text() const { return text_; }

   private:
    char* text_ = nullptr;
  };
};

class entity_checksum_compare {
 public:
  void set_massprops_check(bool on) { massprops_ = on; }
  void set_shape_check(bool on) { shape_ = on; }
  // same is true when the checked parts agree.
  outcome compare(const QVR_DEBUG::entity_checksum& first, const QVR_DEBUG::entity_checksum& second, bool& same);

 private:
  bool massprops_ = false;
  bool shape_ = false;
};
