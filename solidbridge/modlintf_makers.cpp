// Small body makers and converters.
#include "kernel/api.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmakers.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlsection.h"

namespace {
// Makes small bodies, thickens sheets, converts geometry and climbs from an entity to the body
// that owns it. Failures reach the host as a status, in several functions through reportedStatus,
// which also reports the outcome. PushedOption changes kernel options just for the length of one
// operation.
constexpr int kMaxOwnerLevels = 20;

Vorn::ErrorStatus reportedStatus(outcome& result, bool flag, int line) {
  return modelerReportOutcome(result, nullptr, flag, modlintf::kSourceFile, line) ? Vorn::eOK
                                                                                   : Vorn::eGeneralModelingFailure;
}

// An option pushed for the scope of an operation, when the kernel has it.
class PushedOption {
 public:
  PushedOption(const char* name, int value) : option_(find_option(name)) {
    // An option the kernel does not know gives null; then nothing is pushed, and the destructor
    // pops nothing.
    if (option_) option_->push(value);
  }
  ~PushedOption() {
    if (option_) option_->pop();
  }
  // A copy would pop the same option a second time, so copying is ruled out.
  PushedOption(const PushedOption&) = delete;
  PushedOption& operator=(const PushedOption&) = delete;

 private:
  option_header* option_;
};
}  // namespace

Vorn::ErrorStatus modelerMakePyramid(double height, double radius1, double radius2, double top, unsigned int sides,
                                     BODY*& result) {
  result = nullptr;
  outcome made = api_make_pyramid(height, radius1, radius2, top, static_cast<int>(sides), result);
  // No pyramid means failure without a report; the outcome is reported only when a body came back.
  if (!result) return Vorn::eGeneralModelingFailure;
  return reportedStatus(made, false, __LINE__);
}

BODY* modelerMakeSinglePointWire(const OvGePoint3d& point) {
  const position p(point.x, point.y, point.z);
  BODY* wire = nullptr;
  // The kernel takes an array of points, so the address of the single one is passed with a count
  // of 1.
  if (!api_make_wire(nullptr, 1, &p, wire).ok()) return nullptr;
  return wire;
}

Vorn::ErrorStatus modelerThickenSheet(double thickness, bool bothSides, BODY* sheet) {
  if (modelerCheckEntity(sheet) != Vorn::eOK) return Vorn::eGeneralModelingFailure;
  // These objects must live until the thickening is done. Their destructors restore the options in
  // reverse order on every way out.
  PushedOption ffInt("lop_ff_int", 0), repair("lop_repair_self_int", 1), invert("lop_check_invert", 0),
      removeInverted("rbi_remove_inv_face", 1);
  outcome result =
      api_sheet_thicken(sheet, thickness, bothSides, position(0, 0, 0), position(0, 0, 0), nullptr, false);
  return result.ok() ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerApproxBody(BODY* body, long version) {
  if (!body) return Vorn::eInvalidInput;
  QVR_APPROX_BODY approx(body);
  approx.set_approx_for_sat_version(static_cast<int>(version));
  outcome result = approx.approx();
  return reportedStatus(result, true, __LINE__);
}

Vorn::ErrorStatus modelerConvertToSpline(ENTITY* entity) {
  // identity(1) gives the type at the first level below ENTITY, so classes derived from BODY or
  // FACE are accepted too.
  if (!entity || (entity->identity(1) != BODY_TYPE && entity->identity(1) != FACE_TYPE)) return Vorn::eInvalidInput;
  QVR_APPROX_BODY approx(entity);
  approx.set_convert_planes_to_splines(true);
  approx.set_convert_spheres_to_splines(true);
  approx.set_convert_cones_to_splines(true, false);
  approx.set_convert_toruses_to_splines(true, true, true, true, true);
  approx.set_convert_analytics_to_splines(true);
  approx.set_convert_straights_to_intcurves(true);
  approx.set_convert_ellipses_to_intcurves(true);
  approx.set_trim_faces(true, true);
  // The settings above only prepare the conversion, so they must come before this call, which does
  // the work.
  outcome result = approx.approx();
  return reportedStatus(result, true, __LINE__);
}

BODY* modelerGetTopBody(ENTITY* entity) {
  if (!entity) return nullptr;
  int levels = 0;
  while (ENTITY* owner = entity->owner()) {
    entity = owner;
    // Twenty steps up are allowed and the twenty-first gives null, which also ends a loop of
    // owners.
    if (++levels > kMaxOwnerLevels) return nullptr;
  }
  // An entity without an owner is tested itself, so a top body is returned as it is.
  return entity->identity(1) == BODY_TYPE ? static_cast<BODY*>(entity) : nullptr;
}
