// Approximation of bodies for saving in an older save version.
#pragma once

#include "kernel/outcome.h"

class ENTITY;

class QVR_APPROX_BODY {
 public:
  explicit QVR_APPROX_BODY(ENTITY* entity = nullptr) : entity_(entity) {}
  // The save version to approximate for, as major * 100 + minor.
  void set_approx_for_sat_version(int version) { version_ = version; }
  // Replaces in the body what the save version cannot read by
  // approximations. Every record this kernel writes is read by each save
  // version it accepts (1.5 up to its own), so no body needs approximating
  // and the body is left as it is. Fails for an entity that is not a body
  // and for a version the kernel does not accept.
  outcome approx();

 private:
  ENTITY* entity_;
  int version_ = 0;
};
