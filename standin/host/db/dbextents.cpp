#include "host/dbextents.h"

#include <cmath>

#include "host/gematrix3d.h"

namespace {
constexpr double kEmpty = 1e20;
}

OvDbExtents::OvDbExtents() : mMin(kEmpty, kEmpty, kEmpty), mMax(-kEmpty, -kEmpty, -kEmpty) {}

OvDbExtents::OvDbExtents(const OvGePoint3d& min, const OvGePoint3d& max) : OvDbExtents() { set(min, max); }

Vorn::ErrorStatus OvDbExtents::set(const OvGePoint3d& min, const OvGePoint3d& max) {
  if (min.x > max.x || min.y > max.y || min.z > max.z) return Vorn::eInvalidExtents;
  mMin = min;
  mMax = max;
  return Vorn::eOK;
}

void OvDbExtents::addPoint(const OvGePoint3d& point) {
  mMin.set(std::fmin(mMin.x, point.x), std::fmin(mMin.y, point.y), std::fmin(mMin.z, point.z));
  mMax.set(std::fmax(mMax.x, point.x), std::fmax(mMax.y, point.y), std::fmax(mMax.z, point.z));
}

void OvDbExtents::addExt(const OvDbExtents& other) {
  if (!other.isValid()) return;
  addPoint(other.mMin);
  addPoint(other.mMax);
}

void OvDbExtents::expandBy(const OvGeVector3d& vector) {
  if (!isValid()) return;
  OvGeVector3d v(std::fabs(vector.x), std::fabs(vector.y), std::fabs(vector.z));
  mMin -= v;
  mMax += v;
}

Vorn::ErrorStatus OvDbExtents::transformBy(const OvGeMatrix3d& transform) {
  if (!isValid()) return Vorn::eInvalidExtents;
  OvDbExtents result;
  for (int corner = 0; corner < 8; ++corner) {
    OvGePoint3d p((corner & 1) ? mMax.x : mMin.x, (corner & 2) ? mMax.y : mMin.y, (corner & 4) ? mMax.z : mMin.z);
    result.addPoint(transform * p);
  }
  *this = result;
  return Vorn::eOK;
}
