// Approximation of bodies for saving in an older save version.
#pragma once

#include "kernel/outcome.h"

class ENTITY;

class QVR_APPROX_BODY {
 public:
  explicit QVR_APPROX_BODY(ENTITY* entity = nullptr) : entity_(entity) {}
  // The save version to approximate for, as major * 100 + minor.
  void set_approx_for_sat_version(int version) { version_ = version; }
  // What approx() converts into splines (B-spline surfaces and curves): the
  // kinds of surfaces, lines and ellipses. The further flags of cones and
  // tori, and the face trimming, are kept: every face of a kind asked for is
  // converted whole, its boundary kept.
  void set_convert_planes_to_splines(bool on) { planes_ = on; }
  void set_convert_spheres_to_splines(bool on) { spheres_ = on; }
  void set_convert_cones_to_splines(bool on, bool) { cones_ = on; }
  void set_convert_toruses_to_splines(bool on, bool, bool, bool, bool) { tori_ = on; }
  void set_convert_analytics_to_splines(bool on) { analytics_ = on; }
  void set_convert_straights_to_intcurves(bool on) { straights_ = on; }
  void set_convert_ellipses_to_intcurves(bool on) { ellipses_ = on; }
  void set_trim_faces(bool, bool) {}
  // With conversions asked for, converts the geometry of the body or face
  // (a face of a body) into splines in place. Otherwise replaces in the body
  // what the save version cannot read by approximations: every record this
  // kernel writes is read by each save version it accepts (1.5 up to its
  // own), so no body needs approximating and the body is left as it is.
  // Fails for an entity that is not a body (or face, when converting) and
  // for a version the kernel does not accept.
  outcome approx();
  bool converting() const { return planes_ || spheres_ || cones_ || tori_ || analytics_ || straights_ || ellipses_; }
  struct conversions {
    bool planes, spheres, cones, tori, analytics, straights, ellipses;
  };
  conversions conversions_asked() const { return {planes_, spheres_, cones_, tori_, analytics_, straights_, ellipses_}; }

 private:
  ENTITY* entity_;
  int version_ = 0;
  bool planes_ = false, spheres_ = false, cones_ = false, tori_ = false, analytics_ = false, straights_ = false,
       ellipses_ = false;
};
