// Edge blending: smooth edge chains and blend graphs, the implicit blend
// marks (constant rounds, constant chamfers, vertex blends) and their fix,
// the blend sheet path, and the edge blend interface object.
#pragma once

#include <vector>

#include "kernel/attrib.h"
#include "kernel/frame.h"
#include "kernel/lists.h"
#include "kernel/outcome.h"
#include "kernel/topology.h"

// --- Chains ------------------------------------------------------------------

// The edges joined to the edge at vertices where exactly one other edge
// continues and the tangents there agree within resnor, in order from one
// end of the chain to the other (a closed chain starts at the edge). A chain
// ends where no edge, or more than one, continues.
outcome api_smooth_edge_seq(EDGE* edge, ENTITY_LIST& edges);
// What a blend on the entity touches: for an edge, its smooth chain followed
// by the vertices of the chain; for a vertex, the edges ending there, each
// followed by the rest of its chain, then the chains' vertices. Polls.
outcome api_blend_graph(ENTITY* entity, ENTITY_LIST& entities);

// --- Implicit blend marks ----------------------------------------------------

enum blend_how { bl_how_default = 0, bl_how_roll_on = 1, bl_how_cap = 2 };

// The mark classes: "blend-sys-attrib" (level 3) over ATTRIB_SYS, the
// face-face blends (level 4) and the constant round and chamfer (level 5),
// and the vertex blend (level 4). Found with find_attrib(owner,
// ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ...). Not saved or copied; they stay
// with the piece that keeps their owner.
extern int ATTRIB_SYS_TYPE;
extern int ATTRIB_BLEND_TYPE;
extern int ATTRIB_FFBLEND_TYPE;
extern int ATTRIB_CONST_ROUND_TYPE;
extern int ATTRIB_CONST_CHAMFER_TYPE;
extern int ATTRIB_VBLEND_TYPE;

class ATTRIB_BLEND : public ATTRIB {
 public:
  int identity(int level = 0) const override;
  const char* type_name() const override { return "blend"; }
  int level() const override { return 3; }
  bool savable() const override { return false; }
  bool copyable() const override { return false; }

 protected:
  explicit ATTRIB_BLEND(ENTITY* owner) : ATTRIB(owner) {}
};

class ATTRIB_FFBLEND : public ATTRIB_BLEND {
 public:
  int identity(int level = 0) const override;
  const char* type_name() const override { return "ffblend"; }
  int level() const override { return 4; }

 protected:
  explicit ATTRIB_FFBLEND(ENTITY* owner) : ATTRIB_BLEND(owner) {}
};

// A round of constant radius on an edge, with the values a round takes at
// its ends (the fix takes only 0 there).
class ATTRIB_CONST_ROUND : public ATTRIB_FFBLEND {
 public:
  ATTRIB_CONST_ROUND(ENTITY* owner, double radius, double start_setback, double end_setback)
      : ATTRIB_FFBLEND(owner), radius_(radius), start_setback_(start_setback), end_setback_(end_setback) {}
  int identity(int level = 0) const override;
  const char* type_name() const override { return "const_round"; }
  int level() const override { return 5; }
  double radius() const { return radius_; }
  double start_setback() const { return start_setback_; }
  double end_setback() const { return end_setback_; }

 private:
  double radius_, start_setback_, end_setback_;
};

// A chamfer on an edge: left_range on the face of the edge's forward
// coedge, right_range on the other face.
class ATTRIB_CONST_CHAMFER : public ATTRIB_FFBLEND {
 public:
  ATTRIB_CONST_CHAMFER(ENTITY* owner, double left_range, double right_range)
      : ATTRIB_FFBLEND(owner), left_(left_range), right_(right_range) {}
  int identity(int level = 0) const override;
  const char* type_name() const override { return "const_chamfer"; }
  int level() const override { return 5; }
  double left_range() const { return left_; }
  double right_range() const { return right_; }

 private:
  double left_, right_;
};

// A blend at a vertex: with given values, or one that adapts to the edge
// blends meeting there (autoblend).
class ATTRIB_VBLEND : public ATTRIB_BLEND {
 public:
  ATTRIB_VBLEND(ENTITY* owner, bool autoblend, double bulge, double value, int continuity, int property)
      : ATTRIB_BLEND(owner),
        autoblend_(autoblend),
        bulge_(bulge),
        value_(value),
        continuity_(continuity),
        property_(property) {}
  int identity(int level = 0) const override;
  const char* type_name() const override { return "vblend"; }
  int level() const override { return 4; }
  bool autoblend() const { return autoblend_; }
  double bulge() const { return bulge_; }
  double value() const { return value_; }
  int continuity() const { return continuity_; }
  int property() const { return property_; }

 private:
  bool autoblend_;
  double bulge_, value_;
  int continuity_, property_;
};

// Marks each edge of the list with a constant round (replacing a blend mark
// it had). The radius must be above 0; the start and end differences, their
// flags and the stop angles are kept for the kernel's signature. A null or
// non-edge entry refuses the whole list.
outcome api_set_const_rounds(const ENTITY_LIST& edges, double radius, double start_setback, double end_setback,
                             double start_setback_diff, double end_setback_diff, int start_diff_set, int end_diff_set,
                             double start_stop_angle, double end_stop_angle, blend_how how = bl_how_default);
// Marks each edge with a chamfer: left_range on the face of its forward
// coedge, right_range on the other (both above 0). The further values are
// kept for the kernel's signature.
outcome api_set_const_chamfers(const ENTITY_LIST& edges, double left_range, double right_range,
                               double start_setback, double end_setback, double start_setback_diff,
                               double end_setback_diff, int start_diff_set, int end_diff_set,
                               double start_stop_angle, double end_stop_angle);
// Marks the vertex with a vertex blend (replacing one it had).
outcome api_set_vblend(VERTEX* vertex, double bulge, double value, int continuity, int property);
outcome api_set_vblend_autoblend(VERTEX* vertex, double bulge, int continuity, int property);
// Takes every blend mark off the listed edges and vertices.
outcome api_delete_blends(const ENTITY_LIST& entities);

// Carries out the marks of the listed edges and vertices (all of one body)
// on the body in place: rounds first (OCCT's fillet), then chamfers, each
// chamfer distance on its own face. The blended edges go, and with them
// their marks; each leaves a deletion bulletin in the current board. A
// vertex blend is made where the vertex's edges are all rounded (the corner
// the fillet builds). What OCCT cannot make fails with code 7 of the
// topology module ("not supported by this kernel"): any other vertex blend,
// and a round with a setback other than 0. A null entry, an unmarked one or
// one of another body fails with code 1 of the api module. Polls.
outcome api_fix_blends(const ENTITY_LIST& entities);
// The blend faces the marks of the listed entities make, computed on a copy
// of their body, as a new sheet body.
outcome api_make_blend_sheet(const ENTITY_LIST& entities, BODY*& sheet);
// The boundary of a blend sheet (the edges used by one of its faces only),
// where it meets the body's faces, as a new wire body.
outcome api_make_blend_wire(BODY* sheet, BODY* body, BODY*& wire);
// Applies the blends marked on the body (as api_fix_blends of every marked
// edge and vertex of it) and ends the sheet and the wire.
outcome api_complete_blends(BODY* wire, BODY* sheet, BODY* body);

// The entity's latest bulletin in the current bulletin board: the innermost
// open board, else the last board committed to the current delta state;
// null when it has none there.
BULLETIN* find_bulletin(const ENTITY* entity);

// --- The edge blend interface object ------------------------------------------

enum corner_type { corner_default = 0, corner_smooth = 1, corner_roll = 2, corner_mitre = 3, corner_patch = 4 };
enum compute_order { order_default = 0, order_rounds_first = 1, order_chamfers_first = 2 };

// Blends on one body: constant rounds and sided chamfers set edge by edge,
// computed on the body or previewed on a copy. Made on the kernel heap; the
// rollon preference, the preserve-all-features flag and the default corner
// type are kept but do not shape the result (OCCT makes its own corners).
class QVR_edge_blend : public ACIS_OBJECT {
 public:
  // What compute reports while it works.
  class blend_callback_object {
   public:
    // The faces the blends made.
    virtual outcome blends_made(ENTITY_LIST faces) = 0;
    // A failed blend and the number of edges it left unblended.
    virtual outcome blend_failed(outcome failure, int edges) = 0;
    virtual ~blend_callback_object() = default;
  };

  explicit QVR_edge_blend(BODY* body);
  virtual ~QVR_edge_blend();
  QVR_edge_blend(const QVR_edge_blend&) = delete;
  QVR_edge_blend& operator=(const QVR_edge_blend&) = delete;

  BODY* body() const { return body_; }
  // Forgets every blend set.
  outcome reset();
  void set_rollon_preference(blend_how how) { rollon_ = how; }
  void set_preserve_all_features(bool on) { preserve_ = on; }
  void set_default_corner_type(corner_type type) { corner_ = type; }
  blend_how rollon_preference() const { return rollon_; }
  bool preserve_all_features() const { return preserve_; }
  corner_type default_corner_type() const { return corner_; }
  // Rounds the edges with the radius (above 0); the flag and the last value
  // are kept for the kernel's signature. Edges of another body are refused.
  outcome set_const_blends(const ENTITY_LIST& edges, double radius, bool flag = true, double value = 1.0);
  // Chamfers the edges: first on the face of each edge's forward coedge,
  // second on the other; face1 and face2 receive those faces (of the last
  // edge). Edges of another body are refused.
  outcome set_sided_chamfer(const ENTITY_LIST& edges, double first, double second, FACE*& face1, FACE*& face2);
  // The blends applied to the body in place; a failed blend (reported to
  // the callback) leaves the body as it was. Raises only kernel errors.
  outcome compute(blend_callback_object* callback, bool flag, compute_order order, ENTITY_LIST* faces);
  // The blended body as a new body; the body stays as it was.
  outcome preview(BODY*& result, bool flag) const;

  struct request {
    EDGE* edge;
    bool round;
    double first, second;  // radius (round), or the two chamfer distances
  };
  const request* requests() const { return requests_.data(); }
  int request_count() const { return static_cast<int>(requests_.size()); }

 private:
  BODY* body_;
  blend_how rollon_ = bl_how_default;
  bool preserve_ = false;
  corner_type corner_ = corner_default;
  std::vector<request> requests_;
};
