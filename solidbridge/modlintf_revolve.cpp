// Revolution of planar sheets into solids, after finding on which side of
// the axis the profile lies.
#include <cmath>

#include "kernel/api.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlBool.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlsweepsheet.h"
#include "solidbridge/modlsweepsheet_shared.h"
#include "solidbridge/modlwires.h"

using namespace modlsweep;

namespace {
// Whether the profile (a region in the axis frame, consumed) has area on
// the side of the axis that the rectangle from xLow to xHigh and from the
// axis to height covers: 1 nothing there, 0 something, -1 a failure.
int sideIsEmpty(BODY* profile, double xLow, double xHigh, double height) {
  // Swapping the x ends for a negative height keeps the rectangle counterclockwise. With x from 2
  // to 5 and height -1, the corners run (5,0), (2,0), (2,-1), (5,-1), which still encloses a
  // positive area.
  const bool positive = height > 0;
  const double a = positive ? xLow : xHigh, b = positive ? xHigh : xLow;
  // The first corner is repeated as the fifth point to close the wire, and zero bulges make its
  // edges straight.
  double points[5][3] = {{a, 0, 0}, {b, 0, 0}, {b, height, 0}, {a, height, 0}, {a, 0, 0}};
  double bulges[5] = {};
  BODY* rectangle = nullptr;
  // The steps stop at the first failure, so rectangle may be null or half built here. The profile
  // is deleted too, because the caller has given it up whatever the result.
  if (modelerMakeWire(5, points, bulges, rectangle) != Vorn::eOK || modelerCoverWire(rectangle, 0) != Vorn::eOK ||
      modelerMakeRegionDoubleSided(rectangle) != Vorn::eOK) {
    modelerDeleteEntity(rectangle);
    modelerDeleteEntity(profile);
    return -1;
  }
  // The common area is read back from profile, where null means that the two regions do not
  // overlap. Only the failure path still deletes rectangle.
  if (modelerBoolOperRegions(OvDb::kBoolIntersect, rectangle, profile) != Vorn::eOK) {
    modelerDeleteEntity(rectangle);
    modelerDeleteEntity(profile);
    return -1;
  }
  const bool empty = profile == nullptr;
  modelerDeleteEntity(profile);
  return empty ? 1 : 0;
}

void negate(double* v) {
  for (int i = 0; i < 3; ++i) v[i] = -v[i];
}

// Works out which way a face must point to be swept, using a copy of the sheet moved into the axis
// frame. The bounding box settles the plain cases and region intersections settle the rest. On
// success selectNormal is the sheet's normal or its reverse, and axisPoint has been moved along
// the axis. With area on both sides it fails and sets crossesAxis, which tells this failure from
// the others.
Vorn::ErrorStatus prepareRevolveProfile(BODY* sheet, double* axisPoint, double* axisDirection, double angle,
                                        double* selectNormal, int* crossesAxis) {
  vector n;
  if (!faceNormal(firstFace(sheet), n)) return Vorn::eGeneralModelingFailure;
  selectNormal[0] = n.x(), selectNormal[1] = n.y(), selectNormal[2] = n.z();
  BODY* copy = nullptr;
  outcome result = api_copy_body(sheet, copy);
  if (!reportedPlainly(result, __LINE__)) return Vorn::eGeneralModelingFailure;

  const unit_vector x(axisDirection[0], axisDirection[1], axisDirection[2]);
  // Gives the in-plane direction at right angles to the axis. A normal (0,0,1) and an axis (1,0,0)
  // give (0,1,0), so y in the frame is the signed distance from the axis.
  const vector across = n * x;
  // An axis along the normal has no frame: the profile seen along it is a line.
  if (across.len() < get_resnor()) {
    printMessage(modlmsg::kProfileIsLine);
    modelerDeleteEntity(copy);
    return Vorn::eGeneralModelingFailure;
  }
  const unit_vector y(across);
  const transf frame = Yvk::coordinate_transf(position(axisPoint[0], axisPoint[1], axisPoint[2]), x, y);
  // The inverse takes the copy from model space into the frame, where the axis is the x axis. The
  // next call works the transform into the geometry, so the box and the test rectangles share
  // these coordinates.
  result = api_apply_transf(copy, frame.inverse());
  reportedPlainly(result, __LINE__);
  result = api_change_body_trans(copy, nullptr, false);
  reportedPlainly(result, __LINE__);

  const box b = sheetBox(copy);
  if (b.empty()) {
    modelerDeleteEntity(copy);
    return Vorn::eGeneralModelingFailure;
  }
  const double resabs = get_resabs();
  const double xl = b.low().x(), xh = b.high().x(), yl = b.low().y(), yh = b.high().y();
  if (xh - xl < resabs || yh - yl < resabs) {
    printMessage(modlmsg::kProfileIsLine);
    modelerDeleteEntity(copy);
    return Vorn::eGeneralModelingFailure;
  }
  // Moves the axis point to the middle of the profile's extent: x from 2 to 6 moves it by 4 times
  // axisDirection, which must therefore have unit length. The array belongs to the caller, who
  // sees the change.
  for (int i = 0; i < 3; ++i) axisPoint[i] += (xl + xh) / 2 * axisDirection[i];

  const double t = 0.01 * resabs;
  // A profile wholly on one side is decided by its box, with a small tolerance for one that
  // touches the axis. With y from -5 to -1, a positive angle reverses the normal, while a negative
  // angle falls to the next test and keeps it.
  if ((angle > 0 && yh <= t) || (angle < 0 && yl >= -t)) {
    negate(selectNormal);
    modelerDeleteEntity(copy);
    return Vorn::eOK;
  }
  if (yh <= t || yl >= -t) {
    modelerDeleteEntity(copy);
    return Vorn::eOK;
  }
  // The box straddles the axis: the profile itself is tested on each side.
  BODY* copy2 = nullptr;
  result = api_copy_body(copy, copy2);
  reportedPlainly(result, __LINE__);
  // The height is at least 1, so a profile that barely crosses the axis still gets a proper
  // rectangle: yh of 0.2 gives 1, yh of 3 gives 3. The call consumes copy2 and leaves copy for the
  // other side.
  const int positiveEmpty = sideIsEmpty(copy2, xl, xh, std::fmax(1.0, yh));
  if (positiveEmpty < 0) {
    modelerDeleteEntity(copy);
    return Vorn::eGeneralModelingFailure;
  }
  if (positiveEmpty == 1) {
    modelerDeleteEntity(copy);
    if (angle > 0) negate(selectNormal);
    return Vorn::eOK;
  }
  // This call consumes copy, so the returns below have nothing left to delete.
  const int negativeEmpty = sideIsEmpty(copy, xl, xh, std::fmin(-1.0, yl));
  if (negativeEmpty < 0) return Vorn::eGeneralModelingFailure;
  if (negativeEmpty == 1) {
    if (angle < 0) negate(selectNormal);
    return Vorn::eOK;
  }
  *crossesAxis = 1;
  return Vorn::eGeneralModelingFailure;
}
}  // namespace

// Changes sheet in place: it is made single sided, covered, and then has its chosen faces swept
// about the axis. The preparation runs first because it reads the normal of the untouched sheet
// and can still refuse the profile.
Vorn::ErrorStatus modelerRevolveSheet(BODY*& sheet, double* axisPoint, double* axisDirection, double angle,
                                      int& crossesAxis) {
  crossesAxis = 0;
  double selectNormal[3];
  if (prepareRevolveProfile(sheet, axisPoint, axisDirection, angle, selectNormal, &crossesAxis) ==
      Vorn::eGeneralModelingFailure)
    return Vorn::eGeneralModelingFailure;
  modelerMakeRegionSingleSided(sheet);
  plane surface;
  if (!planeOf(firstFace(sheet), surface)) return Vorn::eGeneralModelingFailure;
  ENTITY_LIST covers;
  outcome result = api_cover_sheet(sheet, surface, covers, false);
  if (!reportedWith(result, modlmsg::kRevolveFailed, __LINE__)) return Vorn::eGeneralModelingFailure;
  Darray faces;
  if (getAllFaces(sheet, faces) != Vorn::eOK) return Vorn::eGeneralModelingFailure;
  const vector select(selectNormal[0], selectNormal[1], selectNormal[2]);
  const position root(axisPoint[0], axisPoint[1], axisPoint[2]);
  const unit_vector axis(axisDirection[0], axisDirection[1], axisDirection[2]);
  for (int i = 0; i < faces.count(); ++i) {
    FACE* face = static_cast<FACE*>(faces[i]);
    vector n;
    // Only faces pointing along the chosen normal are swept. A face pointing the other way gives a
    // dot product of -1 and is skipped. The faces were collected before the first sweep, so those
    // that sweeping creates are not visited.
    if (!faceNormal(face, n) || n % select < get_resabs()) continue;
    result = api_sw_face_axis(face, false, root, axis, angle, 0, 0.0, 2);
    if (!reportedWith(result, modlmsg::kRevolveFailed, __LINE__)) return Vorn::eGeneralModelingFailure;
  }
  return Vorn::eOK;
}
