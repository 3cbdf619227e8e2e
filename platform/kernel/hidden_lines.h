// The hidden-line engine: the edges of placed bodies seen from a view point,
// in pieces that are visible, hidden or smooth, and the outlines of curved
// faces. Results are entities of the engine's result class, ended by lose.
#pragma once

#include <memory>
#include <vector>

#include "kernel/entity.h"
#include "kernel/geometry.h"
#include "kernel/outcome.h"

class BODY;
class EDGE;
class ENTITY_LIST;
class AHL_options;

// Segment kinds.
enum : int { AHL_VISIBLE = 0, AHL_HIDDEN = 1, AHL_SMOOTH = 4 };
// Result types: an edge of a placed body, and an outline of a curved face
// (its edge is the result's own, in model space).
enum : int { AHL_EDGE_RESULT = 1, AHL_OUTLINE_RESULT = 2 };
// The result class's type number, below the numbers registered classes get.
inline constexpr int AHL_RESULT_TYPE = FIRST_REGISTERED_TYPE - 1;

// A piece of the result's edge: kind and interval in edge parameters (the
// negated curve parameters for an edge reversed on its curve).
struct ahl_segment {
  int kind;
  double start, end;
};

class AHL_RESULT : public ENTITY {
 public:
  // owned_edge_body, when given, is the one-edge wire body of edge, which
  // the result ends with itself.
  AHL_RESULT(int instance, EDGE* edge, int type, std::vector<ahl_segment> segments, BODY* owned_edge_body = nullptr);
  int identity(int level = 0) const override;
  const char* type_name() const override { return "ahl_result"; }
  int level() const override { return 1; }
  void lose() override;
  // The body instance, counted from 1 over all instances of all bodies.
  int instance() const { return instance_; }
  EDGE* edge() const { return edge_; }
  int type() const { return type_; }
  const std::vector<ahl_segment>& segments() const { return segments_; }

 private:
  int instance_;
  EDGE* edge_;
  int type_;
  std::vector<ahl_segment> segments_;
  BODY* owned_;
};

class AHL {
 public:
  explicit AHL(AHL_options* options = nullptr);
  ~AHL();
  AHL(const AHL&) = delete;
  AHL& operator=(const AHL&) = delete;

  // Off: nothing hides anything (every piece is visible).
  void set_occlusion(bool on);
  // Edges whose faces meet within the angle (radians; 0 for tangency) are
  // smooth; flag is kept for the kernel's signature.
  void set_smooth_angle(double angle, bool flag);
  // Seen from eye towards target: along that direction in a parallel view,
  // from the eye in a perspective one.
  outcome set_view(const position& eye, const position& target, bool perspective);
  // Kept for the kernel's signature: silhouettes stay exact curves.
  void set_polyline_silhouette_curve(bool on);
  // n bodies; counts (null: one each) instances per body, placed by
  // transforms (one per instance, bodies' instances in order; null: as
  // they are). interference and the last argument are kept for the
  // kernel's signature.
  outcome set_bodies(int n, BODY* const* bodies, const int* counts, const transf* transforms, bool interference,
                     int reserved);
  // A null body or an empty view is a kernel error. Results of an earlier
  // computation not fetched are lost.
  outcome compute_hidden_line();
  // Hands the results over, appended to the list in order.
  outcome get_hidden_line_results(ENTITY_LIST& results);

  struct state;

 private:
  std::unique_ptr<state> s_;
};
