// The kernel's topology and geometry entities: a body's graph of lumps,
// shells, faces, loops, coedges, edges and vertices, and the geometry that
// edges, faces and vertices carry. The graph belongs to its body and changes
// only through kernel operations.
#pragma once

#include "kernel/entity.h"
#include "kernel/geometry.h"

class BODY;
class LUMP;
class SHELL;
class FACE;
class LOOP;
class COEDGE;
class EDGE;
class VERTEX;
class WIRE;
class PCURVE;
struct BODY_REP;  // the stand-in's shape and entity table of a body
class surface;
class curve;

// Members shared by the entities of a body's graph.
class TOPOLOGY : public ENTITY {
 public:
  int level() const override { return 1; }
  BODY* owning_body() const { return body_; }

 protected:
  friend struct BODY_REP;
  friend class body_builder;
  BODY* body_ = nullptr;
  int slot_ = -1;            // index of the bound sub-shape in the body's table
  unsigned build_mark_ = 0;  // the graph build that last bound the entity
};

class TRANSFORM : public ENTITY {
 public:
  explicit TRANSFORM(const transf& t = transf()) : t_(t) {}
  int identity(int level = 0) const override;
  const char* type_name() const override { return "transform"; }
  int level() const override { return 1; }
  const transf& transform() const { return t_; }
  void set_transform(const transf& t) { t_ = t; }
  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;

 private:
  transf t_;
};

class APOINT : public ENTITY {
 public:
  explicit APOINT(const position& p = position()) : p_(p) {}
  int identity(int level = 0) const override;
  const char* type_name() const override { return "point"; }
  int level() const override { return 1; }
  const position& coords() const { return p_; }
  // Moves the point. The point of a body's vertex moves the vertex in the
  // body's shape (undoably); the body's geometry entities are made again.
  void set_coords(const position& p);

 private:
  friend class body_builder;
  friend struct spline_write_through;
  friend struct face_surface_change;
  position p_;
  VERTEX* vertex_ = nullptr;  // the vertex whose point this is
};

// Geometry of an edge. The subclasses carry the analytic description.
class CURVE : public ENTITY {
 public:
  int identity(int level = 0) const override;
  const char* type_name() const override { return "curve"; }
  int level() const override { return 1; }
  // True when the curve's equation repeats with a period (circles, ellipses,
  // periodic splines).
  virtual bool periodic() const { return false; }
  // The curve's definition in body coordinates (a straight, an ellipse, or an
  // intcurve over a B-spline of the edge's curve); a CURVE made without one
  // raises the invalid argument error.
  const curve& equation() const;
  // The same definition, to change (its limits); the change lasts while the
  // edge's geometry entity does.
  curve& equation_for_update();

 protected:
  ~CURVE() override;
  // Replaces the definition (taking the new one over).
  void set_equation(curve* c);

 private:
  friend class EDGE;
  curve* equation_ = nullptr;
};

class STRAIGHT : public CURVE {
 public:
  STRAIGHT(const position& root, const unit_vector& direction) : root_(root), dir_(direction) {}
  int identity(int level = 0) const override;
  const char* type_name() const override { return "straight"; }
  int level() const override { return 2; }
  const position& root_point() const { return root_; }
  const unit_vector& direction() const { return dir_; }
  // Edits written through to the edge's curve in the body's shape
  // (undoably), as the ellipse's are; the edge's range and vertices stay.
  // The direction must not be zero.
  void set_root_point(const position& root);
  void set_direction(const unit_vector& direction);

 private:
  friend class EDGE;
  void write_through();
  position root_;
  unit_vector dir_;
  EDGE* edge_ = nullptr;  // the edge whose curve this is
};

// Circle or ellipse: centre, normal, major axis (its length is the major
// radius) and the ratio of minor to major radius.
class ELLIPSE : public CURVE {
 public:
  ELLIPSE(const position& centre, const unit_vector& normal, const vector& major_axis, double ratio)
      : centre_(centre), normal_(normal), major_(major_axis), ratio_(ratio) {}
  int identity(int level = 0) const override;
  const char* type_name() const override { return "ellipse"; }
  int level() const override { return 2; }
  const position& centre() const { return centre_; }
  const unit_vector& normal() const { return normal_; }
  const vector& major_axis() const { return major_; }
  double radius_ratio() const { return ratio_; }
  bool periodic() const override { return true; }
  // Edits written through to the edge's curve in the body's shape
  // (undoably: a roll-back gives the edge its old curve and a new ELLIPSE);
  // the edge's range and vertices stay. The major axis must be at right
  // angles to the normal; the ratio is kept as given (above 1 the minor
  // axis is the longer one, below 0 the ellipse runs the other way).
  void set_centre(const position& centre);
  void set_major_axis(const vector& major_axis);
  void set_radius_ratio(double ratio);

 private:
  friend class EDGE;
  void write_through();
  position centre_;
  unit_vector normal_;
  vector major_;
  double ratio_;
  EDGE* edge_ = nullptr;  // the edge whose curve this is
};

// Any other curve (splines, intersection curves).
class INTCURVE : public CURVE {
 public:
  explicit INTCURVE(bool periodic = false) : periodic_(periodic) {}
  int identity(int level = 0) const override;
  const char* type_name() const override { return "intcurve"; }
  int level() const override { return 2; }
  bool periodic() const override { return periodic_; }

 private:
  bool periodic_;
};

class SURFACE : public ENTITY {
 public:
  int identity(int level = 0) const override;
  const char* type_name() const override { return "surface"; }
  int level() const override { return 1; }
  // The surface's definition; a SURFACE made without one raises the
  // invalid argument error.
  const surface& equation() const;
  // The definition to change (see spline::set_sur); raises as equation().
  surface& equation_for_update();

 protected:
  ~SURFACE() override;

 private:
  friend class FACE;
  surface* equation_ = nullptr;
};

class PLANE : public SURFACE {
 public:
  PLANE(const position& root, const unit_vector& normal) : root_(root), normal_(normal) {}
  int identity(int level = 0) const override;
  const char* type_name() const override { return "plane"; }
  int level() const override { return 2; }
  const position& root_point() const { return root_; }
  const unit_vector& normal() const { return normal_; }
  plane equation() const { return plane(root_, normal_); }

 private:
  position root_;
  unit_vector normal_;
};

// Cylinder or cone: base ellipse (centre, axis, major axis, ratio) and the
// sine and cosine of the half angle (sine 0 for a cylinder).
class CONE : public SURFACE {
 public:
  CONE(const position& centre, const unit_vector& axis, const vector& major, double ratio, double sine, double cosine)
      : centre_(centre), axis_(axis), major_(major), ratio_(ratio), sine_(sine), cosine_(cosine) {}
  int identity(int level = 0) const override;
  const char* type_name() const override { return "cone"; }
  int level() const override { return 2; }
  const position& root_point() const { return centre_; }
  const unit_vector& direction() const { return axis_; }
  const vector& major_axis() const { return major_; }
  double radius_ratio() const { return ratio_; }
  double sine_angle() const { return sine_; }
  double cosine_angle() const { return cosine_; }
  bool cylinder() const { return sine_ == 0; }

 private:
  position centre_;
  unit_vector axis_;
  vector major_;
  double ratio_, sine_, cosine_;
};

class SPHERE : public SURFACE {
 public:
  SPHERE(const position& centre, double radius) : centre_(centre), radius_(radius) {}
  int identity(int level = 0) const override;
  const char* type_name() const override { return "sphere"; }
  int level() const override { return 2; }
  const position& centre() const { return centre_; }
  double radius() const { return radius_; }

 private:
  position centre_;
  double radius_;
};

class TORUS : public SURFACE {
 public:
  TORUS(const position& centre, const unit_vector& normal, double major, double minor)
      : centre_(centre), normal_(normal), major_(major), minor_(minor) {}
  int identity(int level = 0) const override;
  const char* type_name() const override { return "torus"; }
  int level() const override { return 2; }
  const position& centre() const { return centre_; }
  const unit_vector& normal() const { return normal_; }
  double major_radius() const { return major_; }
  double minor_radius() const { return minor_; }

 private:
  position centre_;
  unit_vector normal_;
  double major_, minor_;
};

// Any other surface (splines, offsets, sweeps).
class SPLINE : public SURFACE {
 public:
  int identity(int level = 0) const override;
  const char* type_name() const override { return "spline"; }
  int level() const override { return 2; }
};

// A body: solids (lumps of closed shells), sheets (lumps of open shells) or
// wires. Free wires are the body's own (wire()), or, when gathered into a
// lump of wires (as api_combine_body does for a body with lumps), belong to
// that lump's one shell (SHELL::wire). A body transform, when present, maps
// body coordinates to the model.
class BODY : public ENTITY {
 public:
  BODY();
  int identity(int level = 0) const override;
  const char* type_name() const override { return "body"; }
  int level() const override { return 1; }
  void lose() override;
  void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, bool dpcpy_skip = false) const override;
  void save_common(ENTITY_LIST& list) const override;

  LUMP* lump() const { return bind(), lump_; }
  WIRE* wire() const { return bind(), wire_; }
  TRANSFORM* transform() const { return transform_; }
  // The box of the body's geometry in model coordinates (the body transform
  // applied); empty only for a body without geometry.
  box bound() const;

  BODY_REP* rep() const { return bind(), rep_; }

 protected:
  ~BODY() override;

 private:
  friend struct BODY_REP;
  friend class body_builder;
  // A restored body's graph is made on its first use.
  void bind() const {
    if (unbound_) bind_graph();
  }
  void bind_graph() const;
  mutable bool unbound_ = false;
  BODY_REP* rep_;
  LUMP* lump_ = nullptr;
  WIRE* wire_ = nullptr;
  TRANSFORM* transform_ = nullptr;
};

class LUMP : public TOPOLOGY {
 public:
  int identity(int level = 0) const override;
  const char* type_name() const override { return "lump"; }
  ENTITY* owner() const override;
  void save_common(ENTITY_LIST& list) const override;
  LUMP* next() const { return next_; }
  // The next lump; the argument (a filter of the kernel's) is not used.
  LUMP* next(unsigned /*filter*/) const { return next_; }
  SHELL* shell() const { return shell_; }
  BODY* body() const { return body_; }

 private:
  friend class body_builder;
  LUMP* next_ = nullptr;
  SHELL* shell_ = nullptr;
};

class SHELL : public TOPOLOGY {
 public:
  int identity(int level = 0) const override;
  const char* type_name() const override { return "shell"; }
  ENTITY* owner() const override;
  void save_common(ENTITY_LIST& list) const override;
  SHELL* next() const { return next_; }
  SHELL* next(unsigned /*filter*/) const { return next_; }
  FACE* face() const { return face_; }
  FACE* first_face() const { return face_; }
  WIRE* wire() const { return wire_; }
  LUMP* lump() const { return lump_; }

 private:
  friend class body_builder;
  SHELL* next_ = nullptr;
  FACE* face_ = nullptr;
  WIRE* wire_ = nullptr;
  LUMP* lump_ = nullptr;
};

enum FACE_SIDES { SINGLE_SIDED = 0, DOUBLE_SIDED = 1 };
enum FACE_CONT { BOTH_OUTSIDE = 0, BOTH_INSIDE = 1 };

class FACE : public TOPOLOGY {
 public:
  int identity(int level = 0) const override;
  const char* type_name() const override { return "face"; }
  ENTITY* owner() const override;
  void save_common(ENTITY_LIST& list) const override;
  FACE* next() const { return next_; }
  FACE* next_face() const { return next_; }
  LOOP* loop() const { return loop_; }
  SHELL* shell() const { return shell_; }
  // FORWARD when the face's normal is its surface's normal.
  REVBIT sense() const { return sense_; }
  int sides() const { return sides_; }
  int cont() const { return cont_; }
  void set_sides(int sides, int cont = BOTH_OUTSIDE);
  // Sets what a double-sided face holds on both sides (FACE_CONT), keeping
  // its sides; reset_pattern is kept for the kernel's signature.
  void set_cont(int cont, bool reset_pattern = true);
  // The surface, made on first use; null when the face has none.
  SURFACE* geometry() const;

 protected:
  ~FACE() override;

 private:
  friend class body_builder;
  friend struct face_surface_change;
  FACE* next_ = nullptr;
  LOOP* loop_ = nullptr;
  SHELL* shell_ = nullptr;
  REVBIT sense_ = FORWARD;
  int sides_ = SINGLE_SIDED;
  int cont_ = BOTH_OUTSIDE;
  mutable SURFACE* geometry_ = nullptr;
};

class LOOP : public TOPOLOGY {
 public:
  int identity(int level = 0) const override;
  const char* type_name() const override { return "loop"; }
  ENTITY* owner() const override;
  void save_common(ENTITY_LIST& list) const override;
  LOOP* next() const { return next_; }
  LOOP* next(unsigned /*filter*/) const { return next_; }
  COEDGE* start() const { return start_; }
  FACE* face() const { return face_; }

 private:
  friend class body_builder;
  LOOP* next_ = nullptr;
  COEDGE* start_ = nullptr;
  FACE* face_ = nullptr;
};

class COEDGE : public TOPOLOGY {
 public:
  int identity(int level = 0) const override;
  const char* type_name() const override { return "coedge"; }
  ENTITY* owner() const override { return owner_; }
  void save_common(ENTITY_LIST& list) const override;
  COEDGE* next() const { return next_; }
  COEDGE* previous() const { return prev_; }
  // The next coedge of the same edge (around the edge); null for a free edge.
  COEDGE* partner() const { return partner_; }
  EDGE* edge() const { return edge_; }
  // FORWARD when the coedge runs the way its edge does.
  REVBIT sense() const { return sense_; }
  LOOP* loop() const;
  WIRE* wire() const;
  VERTEX* start() const;
  VERTEX* end() const;
  // The curve in the face's parameter plane; null until one is set (see
  // sg_add_pcurve_to_coedge). The coedge owns it.
  PCURVE* geometry() const { return geometry_; }
  // Replaces the parameter-space curve (null: none), undoably in the open
  // bulletin board; the old one goes when the change is committed.
  void set_geometry(PCURVE* pcurve);

 protected:
  ~COEDGE() override;

 private:
  friend class body_builder;
  friend struct coedge_pcurve_change;
  PCURVE* geometry_ = nullptr;
  COEDGE* next_ = nullptr;
  COEDGE* prev_ = nullptr;
  COEDGE* partner_ = nullptr;
  EDGE* edge_ = nullptr;
  REVBIT sense_ = FORWARD;
  ENTITY* owner_ = nullptr;
};

class EDGE : public TOPOLOGY {
  friend class ELLIPSE;
  friend class STRAIGHT;
  friend struct edge_curve_change;
  friend struct spline_write_through;
  friend struct face_surface_change;

 public:
  int identity(int level = 0) const override;
  const char* type_name() const override { return "edge"; }
  // The edge's first coedge.
  ENTITY* owner() const override { return coedge_; }
  void save_common(ENTITY_LIST& list) const override;
  VERTEX* start() const { return start_; }
  VERTEX* end() const { return end_; }
  COEDGE* coedge() const { return coedge_; }
  // The edge's coedge in a loop of the face (the first round the partner
  // ring); null when none lies on it.
  COEDGE* coedge(const FACE* face) const;
  // The derivative of the given order (1 or 2) of the curve at the middle of
  // the edge's range, the way the curve runs (zero without a curve).
  vector mid_point_deriv(int order = 1) const;
  // FORWARD when the edge runs the way its curve does; REVERSED when it runs
  // from the curve's end parameter to its start (its start vertex is then at
  // the end of the parameter range).
  REVBIT sense() const { return sense_; }
  // Sets which way the edge runs along its curve, in the body's shape
  // (undoably; the body's geometry entities are made again). The curve and
  // its parameter range stay; the start and end vertices swap.
  void set_sense(REVBIT sense, bool reset_pattern = true);
  // Makes the vertex the edge's start (end), in the body's shape (undoably):
  // a vertex of the same body is shared, a vertex of no body (a new one on
  // its point) joins the body. With set_range the parameter range is found
  // from the vertices afterwards (set_param_range()). reset_pattern is kept
  // for the kernel's signature.
  void set_start(VERTEX* vertex, bool reset_pattern = true, bool set_range = false);
  void set_end(VERTEX* vertex, bool reset_pattern = true, bool set_range = false);
  // The curve, made on first use; null for a degenerate edge (a cone's apex).
  CURVE* geometry() const;
  interval param_range() const { return range_; }
  // Sets the parameter range, in the body's shape (undoably; the body's
  // geometry entities are made again). With none, the range is found from the
  // vertices: the curve parameters of the start and end points (a closed
  // edge on a periodic curve spans one period from its start). An edge
  // without a curve keeps its range.
  void set_param_range(const interval* range = nullptr);
  double start_param() const { return range_.start_pt(); }
  double end_param() const { return range_.end_pt(); }
  position start_pos() const;
  position end_pos() const;
  position mid_pos() const;
  double length() const;
  bool closed() const { return start_ == end_; }

 protected:
  ~EDGE() override;

 private:
  friend class body_builder;
  VERTEX* start_ = nullptr;
  VERTEX* end_ = nullptr;
  COEDGE* coedge_ = nullptr;
  interval range_;
  REVBIT sense_ = FORWARD;
  bool sense_bound_ = false;  // sense_ was read from or written to the shape
  mutable CURVE* geometry_ = nullptr;
};

class VERTEX : public TOPOLOGY {
 public:
  VERTEX() = default;
  // A vertex of no body on the point, which it then owns.
  explicit VERTEX(APOINT* point);
  int identity(int level = 0) const override;
  // A vertex of a body's edges leaves their shape (each such edge is left
  // without that end until set_start or set_end gives it one) and is lost;
  // any other vertex is lost as an entity is.
  void lose() override;
  // Records an edge the vertex bounds (the body's graph keeps this for its
  // own vertices). reset_pattern is kept for the kernel's signature.
  void set_edge(EDGE* edge, bool reset_pattern = true);
  const char* type_name() const override { return "vertex"; }
  // The edge the vertex bounds.
  ENTITY* owner() const override { return edge_; }
  void save_common(ENTITY_LIST& list) const override;
  EDGE* edge() const { return edge_; }
  // The edges the vertex bounds: 0 gives edge(), the others follow in the
  // order of the body's graph; null past the last (vertex_neighbours.cpp).
  EDGE* edge(int index) const;
  // The point; made with the vertex.
  APOINT* geometry() const { return point_; }

 protected:
  ~VERTEX() override;

 private:
  friend class body_builder;
  EDGE* edge_ = nullptr;
  APOINT* point_ = nullptr;
};

class WIRE : public TOPOLOGY {
 public:
  int identity(int level = 0) const override;
  const char* type_name() const override { return "wire"; }
  ENTITY* owner() const override { return owner_; }
  void save_common(ENTITY_LIST& list) const override;
  WIRE* next() const { return next_; }
  COEDGE* coedge() const { return coedge_; }
  BODY* body() const { return body_; }
  SHELL* shell() const;

 private:
  friend class body_builder;
  WIRE* next_ = nullptr;
  COEDGE* coedge_ = nullptr;
  ENTITY* owner_ = nullptr;
};

// The faces, edges and vertices of a body (or of a face), each once, in the
// order of the body's graph.
void body_face_edge_vert(const BODY* body, ENTITY_LIST& faces, ENTITY_LIST& edges, ENTITY_LIST& vertices);
void face_edge_vert(const FACE* face, ENTITY_LIST& edges, ENTITY_LIST& vertices);
