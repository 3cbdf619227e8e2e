// Primitive solids: four kernel constructors and a wedge swept from a
// triangle. A failure never hands out a body: a failed kernel call has
// rolled back what it made, and the wedge deletes what its steps built.
#include "solidbridge/modlintf_prims.h"

#include <string>

#include "kernel/api.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"

namespace {

// A constructor that left no body gives 150 without a report.
Vorn::ErrorStatus handOut(outcome& result, BODY* made, BODY*& body, int line) {
  if (!made) return Vorn::eGeneralModelingFailure;
  if (!modelerReportOutcome(result, nullptr, false, modlintf::kSourceFile, line)) return Vorn::eGeneralModelingFailure;
  body = made;
  return Vorn::eOK;
}

FACE* firstFace(BODY* body) {
  LUMP* lump = body ? body->lump() : nullptr;
  SHELL* shell = lump ? lump->shell() : nullptr;
  return shell ? shell->first_face() : nullptr;
}

}  // namespace

Vorn::ErrorStatus modelerMakeBox(double x, double y, double z, BODY*& body) {
  BODY* made = nullptr;
  outcome result = api_make_cuboid(x, y, z, made);
  return handOut(result, made, body, __LINE__);
}

Vorn::ErrorStatus modelerMakeFrustum(double a, double b, double c, double d, BODY*& body) {
  BODY* made = nullptr;
  outcome result = api_make_frustum(a, b, c, d, made);
  return handOut(result, made, body, __LINE__);
}

Vorn::ErrorStatus modelerMakeSphere(double radius, BODY*& body) {
  BODY* made = nullptr;
  outcome result = api_make_sphere(radius, made);
  return handOut(result, made, body, __LINE__);
}

Vorn::ErrorStatus modelerMakeTorus(double a, double b, BODY*& body) {
  BODY* made = nullptr;
  outcome result = api_make_torus(a, b, made);
  return handOut(result, made, body, __LINE__);
}

Vorn::ErrorStatus modelerMakeWedge(double x, double y, double z, BODY*& body) {
  const std::u16string context = modelerMessageText(modlmsg::kWedgeFailed);
  BODY* made = nullptr;
  // A failed step is reported; the body built so far was never handed out,
  // so it is deleted here.
  auto failed = [&](outcome& result, int line) {
    if (modelerReportOutcome(result, context.c_str(), false, modlintf::kSourceFile, line)) return false;
    if (made) api_del_entity(made);
    return true;
  };

  // The triangle in the plane y = -y/2: the right angle at (-x/2, -z/2).
  const double hx = x / 2, hy = y / 2, hz = z / 2;
  const position corners[] = {position(-hx, -hy, -hz), position(hx, -hy, -hz), position(-hx, -hy, hz),
                              position(-hx, -hy, -hz)};
  outcome result = api_make_wire(nullptr, 4, corners, made);
  if (failed(result, __LINE__)) return Vorn::eGeneralModelingFailure;

  const plane surface(position(0, -hy, 0), x * z > 0 ? unit_vector(0, -1, 0) : unit_vector(0, 1, 0));
  ENTITY_LIST faces;
  result = api_cover_wires(made, surface, faces);
  if (failed(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  result = api_cover_sheet(made, surface, faces, false);
  if (failed(result, __LINE__)) return Vorn::eGeneralModelingFailure;

  // The side swept follows the signs of x, z and y, so that the solid spans y
  // from -|y|/2 to |y|/2 whatever the sign of y.
  FACE* first = firstFace(made);
  FACE* second = first ? first->next_face() : nullptr;
  const bool sameSign = (x > 0 && z > 0) || (x < 0 && z < 0);
  FACE* swept = (sameSign == (y > 0)) ? first : second;
  const double distance = y > 0 ? y : -y;
  result = api_sw_face_norm(swept, false, distance, 0.0, 2);
  if (failed(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  body = made;
  return Vorn::eOK;
}
