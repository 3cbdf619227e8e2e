// Sweeps of profiles with options: along a path, along a vector and about an
// axis, and between a path and a second rail; and the kernel version whose
// behaviour a scope asks for.
#pragma once

#include "kernel/geometry.h"
#include "kernel/outcome.h"

class BODY;
class ENTITY;
class law;

// A kernel release as major, minor and point numbers.
class AcisVersion {
 public:
  AcisVersion(int major, int minor, int point) : major_(major), minor_(minor), point_(point) {}
  int major_version() const { return major_; }
  int minor_version() const { return minor_; }
  int point_version() const { return point_; }
  bool operator==(const AcisVersion&) const = default;

 private:
  int major_, minor_, point_;
};

// The version the kernel behaves as: its own unless a yvk_set_version is in
// scope.
AcisVersion yvk_current_version();
// Makes the kernel behave as the version until the object goes (scopes
// nest). This kernel records the version each sweep ran under; its sweeps
// are built the same way under every version.
class yvk_set_version {
 public:
  explicit yvk_set_version(const AcisVersion& version);
  ~yvk_set_version();
  yvk_set_version(const yvk_set_version&) = delete;
  yvk_set_version& operator=(const yvk_set_version&) = delete;

 private:
  int previous_[3];
};

// How a sweep along a path turns its profile round a corner of the path.
// 0, 1 and 2 mitre the corner (the two sweeps meet in the corner's
// bisecting plane); 3 carries the profile round the corner without a mitre
// (each side swept on, then joined); 4 rounds the corner (the profile
// turned about the corner's vertex).
enum sweep_miter_type { miter_default = 0, miter_plain = 1, miter_reflected = 2, miter_crimp = 3, miter_bend = 4 };

// The null position reference of a sweep portion.
inline constexpr const position* NULL_REF = nullptr;

// The settings of one sweep. Shaping the result:
//   solid [1]              a closed profile (a closed wire, a face or a
//                          sheet) gives a capped solid, else the swept sides
//                          as a sheet; an open profile always gives a sheet
//   draft_angle [0]        the sides lean outwards (inwards when negative):
//                          straight sweeps of planar faces and closed planar
//                          wires along their normal, and sweeps of planar
//                          profiles along a path or about an axis (the
//                          profile offset in its plane by the length covered
//                          times tan(draft), an open wire to one side; about
//                          an axis, the length its centroid covers, and no
//                          full turn); no draft with a twist or rail laws, or
//                          of a face with holes along a path or about an
//                          axis (topology error 7)
//   start_draft_dist, end_draft_dist [0]
//                          along a path, the draft starts this far along it
//                          and ends this far before its end; the profile's
//                          offset stays as it is before and after
//   twist_angle [0]        the profile turned about the path by this much
//                          from start to end, in proportion to the length
//                          covered (radians); about an axis, about the circle
//                          its centroid turns on
//   miter [0]              the corner treatment (sweep_miter_type); where
//                          rail laws, a twist or a second rail turn the
//                          profile, mitred corners are rounded instead
//   rail_laws [none]       one direction law per path edge, in chain order:
//                          the profile's normal follows them; with rail laws
//                          the twist is not applied
//   x_scaling, y_scaling [0]
//                          a sweep between two rails scales the profile by
//                          the rail's distance from the path (relative to
//                          its start): x_scaling across the path towards the
//                          rail, y_scaling at right angles to that in the
//                          profile's plane, both set both ways
//   sweep_portion [0]      0 and 5 sweep the whole path; any other portion
//                          the part of the path between the points on it
//                          nearest the start and end positions (a null one:
//                          the path's own end); not along a vector or between
//                          two rails (topology error 7)
//   check_intersections [1] the result is checked for self-intersection,
//                          which fails the sweep (geometry error 1)
//   cap_attributes [0]     the start and end caps of a solid get the named
//                          attributes "sweep_start_face" and
//                          "sweep_end_face"
//   sweep_angle [0]        the turn about an axis (radians, its sign the
//                          sense; at most a full turn)
//   close_to_axis [0]      an open profile revolved about an axis is
//                          closed to the axis first (its ends joined to
//                          their feet on the axis), so that a solid sweep
//                          gives a solid
// Kept and read back, not shaping the result in this kernel:
//   use_linear_map [0], break_always [1].
class sweep_options {
 public:
  sweep_options();
  ~sweep_options();
  sweep_options(const sweep_options&) = delete;
  sweep_options& operator=(const sweep_options&) = delete;

  void set_solid(int on) { solid_ = on != 0; }
  void set_draft_angle(double angle) { draft_angle_ = angle; }
  void set_start_draft_dist(double d) { start_draft_dist_ = d; }
  void set_end_draft_dist(double d) { end_draft_dist_ = d; }
  void set_twist_angle(double angle) { twist_angle_ = angle; }
  void set_check_intersections(int on) { check_intersections_ = on != 0; }
  void set_miter(sweep_miter_type type) { miter_ = type; }
  void set_cap_attributes(int on) { cap_attributes_ = on != 0; }
  void set_use_linear_map(int on) { use_linear_map_ = on != 0; }
  void set_break_always(int on) { break_always_ = on != 0; }
  void set_x_scaling(int on) { x_scaling_ = on != 0; }
  void set_y_scaling(int on) { y_scaling_ = on != 0; }
  void set_sweep_angle(double angle) { sweep_angle_ = angle; }
  void set_close_to_axis(int on) { close_to_axis_ = on != 0; }
  // The portion of the path to sweep; the positions may be NULL_REF.
  void set_sweep_portion(int portion, const position* start, const position* end);
  // Takes a reference to each law (the caller keeps its own); replaces the
  // laws set before.
  void set_rail_laws(law* const* laws, int count);

  bool solid() const { return solid_; }
  double draft_angle() const { return draft_angle_; }
  double start_draft_dist() const { return start_draft_dist_; }
  double end_draft_dist() const { return end_draft_dist_; }
  double twist_angle() const { return twist_angle_; }
  bool check_intersections() const { return check_intersections_; }
  sweep_miter_type miter() const { return miter_; }
  bool cap_attributes() const { return cap_attributes_; }
  bool use_linear_map() const { return use_linear_map_; }
  bool break_always() const { return break_always_; }
  bool x_scaling() const { return x_scaling_; }
  bool y_scaling() const { return y_scaling_; }
  double sweep_angle() const { return sweep_angle_; }
  bool close_to_axis() const { return close_to_axis_; }
  int sweep_portion() const { return portion_; }
  bool portion_start_given() const { return portion_has_start_; }
  bool portion_end_given() const { return portion_has_end_; }
  const position& portion_start() const { return portion_start_; }
  const position& portion_end() const { return portion_end_; }
  int rail_law_count() const { return rail_count_; }
  law* rail_law(int i) const { return i >= 0 && i < rail_count_ ? rail_laws_[i] : nullptr; }

 private:
  void clear_rail_laws();
  bool solid_ = true;
  double draft_angle_ = 0, start_draft_dist_ = 0, end_draft_dist_ = 0, twist_angle_ = 0;
  bool check_intersections_ = true;
  sweep_miter_type miter_ = miter_default;
  bool cap_attributes_ = false, use_linear_map_ = false, break_always_ = true, x_scaling_ = false,
       y_scaling_ = false;
  double sweep_angle_ = 0;
  bool close_to_axis_ = false;
  int portion_ = 0;
  bool portion_has_start_ = false, portion_has_end_ = false;
  position portion_start_, portion_end_;
  law** rail_laws_ = nullptr;
  int rail_count_ = 0;
};

// The profile is an EDGE, a WIRE, a FACE or a BODY (a wire body, a sheet or
// a region). A BODY profile is swept in place (new_body is then null); any
// other gives the new body in new_body (the profile's body is unchanged).
// Null options stand for the defaults.
//
// Along the path (an EDGE, a WIRE or a wire body's first wire), the profile
// moved along it as it lies.
outcome api_sweep_with_options(ENTITY* profile, ENTITY* path, sweep_options* options, BODY*& new_body);
// Along the vector; with a twist, along the straight path from the
// profile's centroid.
outcome api_sweep_with_options(ENTITY* profile, const vector& direction, sweep_options* options, BODY*& new_body);
// About the axis through root along axis, by the options' sweep angle.
outcome api_sweep_with_options(ENTITY* profile, const position& root, const vector& axis, sweep_options* options,
                               BODY*& new_body);
// Along the path with the profile's normal towards the rail (an EDGE, a
// WIRE or a wire body beside the path, running the same way); scaled by
// the rail's distance from the path when the options ask for scaling. The
// twist and rail laws of the options are not applied.
outcome api_sweep_two_rails(ENTITY* profile, ENTITY* path, ENTITY* rail, sweep_options* options, BODY*& new_body);
