// The curve entities' shared steps (dbcurvefields.h).
#include "standin/host/db/entities/dbcurvefields.h"

#include "standin/host/db/entities/dbgeom.h"

namespace standin::host::db {

// Gives the curve entities one implementation of field setting, circle DXF groups and circle
// geometry. Setters check the value before the open state and assign last, so a refused call
// leaves the field as it was. The DXF pair keeps the centre in world coordinates in memory and in
// ECS coordinates in the file, converting with the normal on both sides. circlePoint and
// circleAngle are inverses because both take their axes from ecsAxes, and transformCircle carries
// those same axes through the matrix.
Vorn::ErrorStatus setRadiusField(OvDbObject& object, double& field, double radius) {
  if (!(radius > 0.0) || !std::isfinite(radius)) return Vorn::eInvalidInput;
  return setField(object, field, radius);
}

Vorn::ErrorStatus setNormalField(OvDbObject& object, OvGeVector3d& field, const OvGeVector3d& normal) {
  OvGeVector3d unit;
  Vorn::ErrorStatus status = unitNormal(normal, unit);
  if (status == Vorn::eOK) status = object.assertWriteEnabled();
  if (status == Vorn::eOK) field = unit;
  return status;
}

bool takeThicknessOrNormal(const ovresbuf& item, double& thickness, OvGeVector3d& normal) {
  if (item.restype == kDxfThickness) {
    thickness = item.resval.rreal;
    return true;
  }
  if (item.restype != OvDb::kDxfNormalX) return false;
  // The status is dropped, so the group counts as taken even when its vector gives no unit normal.
  unitNormal(groupVector(item), normal);
  return true;
}

void writeThickness(OvDbDxfFiler* filer, double thickness) {
  if (thickness != 0.0) filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfThickness), thickness);
}

void writeNormal(OvDbDxfFiler* filer, const OvGeVector3d& normal) {
  if (normal != OvGeVector3d::kZAxis) filer->writeVector3d(OvDb::kDxfNormalX, normal);
}

Vorn::ErrorStatus readCircleGroups(OvDbDxfFiler* filer, OvGePoint3d& center, double& radius, OvGeVector3d& normal,
                                   double& thickness, const std::function<void(const ovresbuf&)>& arcGroup) {
  if (!filer->atSubclassData(u"OvDbCircle")) return filer->filerStatus();
  // Starting from the present centre and normal lets a section without a centre group keep its ECS
  // coordinates, which finish then places under the normal read.
  OvGePoint3d ecsCenter = worldToEcs(center, normal);
  OvGeVector3d newNormal = normal;
  auto take = [&](const ovresbuf& item) {
    switch (item.restype) {
      case OvDb::kDxfXCoord:
        ecsCenter = groupPoint(item);
        break;
      case kDxfRadius:
        // A radius of zero or less is passed over and the earlier one stays.
        if (item.resval.rreal > 0.0) radius = item.resval.rreal;
        break;
      case OvDb::kDxfSubclass:
        if (!arcGroup) {
          // The marker goes back so that whoever reads the next section still finds it; with
          // arcGroup it is consumed and the loop runs on into the arc's section.
          filer->pushBackItem();
          return false;
        }
        break;
      default:
        // arcGroup sees what is left over: centre, radius, subclass, thickness and normal groups
        // do not reach it.
        if (!takeThicknessOrNormal(item, thickness, newNormal) && arcGroup) arcGroup(item);
        break;
    }
    return true;
  };
  auto finish = [&] {
    // The normal must be set before the centre, which is converted with it.
    normal = newNormal;
    center = ecsToWorld(ecsCenter, normal);
    return filer->filerStatus();
  };
  readGroups(filer, take);
  return finish();
}

void writeCircleGroups(OvDbDxfFiler* filer, const OvGePoint3d& center, double radius, const OvGeVector3d& normal,
                       double thickness) {
  filer->writeString(OvDb::kDxfSubclass, u"OvDbCircle");
  writeThickness(filer, thickness);
  filer->writePoint3d(OvDb::kDxfXCoord, worldToEcs(center, normal));
  filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfRadius), radius);
  writeNormal(filer, normal);
}

OvGePoint3d circlePoint(const OvGePoint3d& center, const OvGeVector3d& normal, double radius, double angle) {
  OvGeVector3d xAxis, yAxis;
  ecsAxes(normal, xAxis, yAxis);
  return center + xAxis * (radius * std::cos(angle)) + yAxis * (radius * std::sin(angle));
}

bool circleAngle(const OvGePoint3d& center, const OvGeVector3d& normal, double radius, const OvGePoint3d& point,
                 double& angle) {
  OvGeVector3d xAxis, yAxis;
  ecsAxes(normal, xAxis, yAxis);
  const OvGeVector3d d = point - center;
  const double x = d.dotProduct(xAxis), y = d.dotProduct(yAxis), z = d.dotProduct(normal);
  const double tol = OvGeContext::gTol.equalPoint();
  // z is the height above the circle's plane, which needs a unit normal. With radius 5, in-plane
  // offsets 3 and 4 give hypot 5 and the angle atan2(4, 3), about 0.927.
  if (std::fabs(z) > tol || std::fabs(std::hypot(x, y) - radius) > tol) return false;
  angle = std::atan2(y, x);
  return true;
}

Vorn::ErrorStatus transformCircle(const OvGeMatrix3d& transform, OvGePoint3d& center, OvGeVector3d& normal,
                                  double& radius) {
  OvGeVector3d xAxis, yAxis;
  ecsAxes(normal, xAxis, yAxis);
  xAxis.transformBy(transform);
  yAxis.transformBy(transform);
  const double lx = xAxis.length(), ly = yAxis.length();
  // Written as a negation so that a NaN length is refused too. Doubling x alone gives a circle in
  // the xy plane axis lengths 2 and 1, which fails here.
  if (!(lx > 0.0) || std::fabs(lx - ly) > 1e-10 * lx || std::fabs(xAxis.dotProduct(yAxis)) > 1e-10 * lx * ly) {
    return Vorn::eCannotScaleNonUniformly;
  }
  OvGeVector3d newNormal;
  // The normal comes from the moved axes, not from moving the old normal, so a mirror whose plane
  // contains the normal reverses it.
  if (unitNormal(xAxis.crossProduct(yAxis), newNormal) != Vorn::eOK) return Vorn::eInvalidInput;
  center.transformBy(transform);
  normal = newNormal;
  radius *= lx;
  return Vorn::eOK;
}

bool moveCentreGrip(const OvDbIntArray& indices, const OvGeVector3d& offset, OvGePoint3d& center,
                    Vorn::ErrorStatus& status) {
  // The whole list is checked before anything moves, so a bad index after a 0 still leaves the
  // centre alone.
  for (int index : indices) {
    if (index < 0 || index > 4) {
      status = Vorn::eInvalidIndex;
      return true;
    }
  }
  for (int index : indices) {
    // Returning at the first 0 moves the centre once even if 0 is repeated. Without a 0 the result
    // is false, status is untouched, and the quadrant grips are left to the caller.
    if (index == 0) {
      center += offset;
      status = Vorn::eOK;
      return true;
    }
  }
  return false;
}

}  // namespace standin::host::db
