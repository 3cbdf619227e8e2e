// Operations on the polygon as a whole: transformation, extents and the
// recentring of the offset vector. After a change of geometry the offset
// vector is the centre of the loops' box and every held vertex is relative to
// it, so the numbers the hatch holds stay small.
#include <cmath>

#include "host/dbarc.h"
#include "host/dbextents.h"
#include "host/gematrix2d.h"
#include "host/gematrix3d.h"
#include "host/gepoint3d.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/loopgeom.h"
#include "multiloop/planartests.h"

namespace {

// The union of loop boxes, started empty.
struct OverallBox {
  OvGePoint2d min{1e50, 1e50};
  OvGePoint2d max{-1e50, -1e50};
  void add(const OvGePoint2d& low, const OvGePoint2d& high) {
    min.x = std::fmin(min.x, low.x);
    min.y = std::fmin(min.y, low.y);
    max.x = std::fmax(max.x, high.x);
    max.y = std::fmax(max.y, high.y);
  }
  // (0, 0) when nothing was added.
  OvGeVector2d centre(int loops) const {
    if (loops == 0) return OvGeVector2d(0, 0);
    return OvGeVector2d((min.x + max.x) / 2, (min.y + max.y) / 2);
  }
};

// Writes every loop back relative to the new centre c, moves the offset
// vector there and brings the records into the new frame.
void recentre(OvDbImpMPolygon& imp, const OvGeVector2d& c) {
  OvDbMPolygonLoopSet& loops = imp.loops();
  for (int j = loops.countLoops() - 1; j >= 0; --j) {
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    if (loops.getLoop(j, vertices, bulges, false) != Vorn::eOK) continue;
    for (OvGePoint2d& p : vertices) p -= c;
    loops.setLoop(j, vertices, bulges);
  }
  imp.setOffset(c);
  loops.transformRecords(OvGeMatrix2d::translation(-c));
}

}  // namespace

Vorn::ErrorStatus OvDbImpMPolygon::subTransformBy(const OvGeMatrix3d& transform) {
  Vorn::ErrorStatus es = mEntity->assertWriteEnabled();
  if (es != Vorn::eOK) return es;
  OvGeVector3d normal = mHatch.normal();
  double elevation = mHatch.elevation();
  // The hatch's state, put back when the in-plane part is refused below, so
  // that the entity never holds loops in two frames.
  OvDbHatch saved;
  es = saved.copyFrom(&mHatch);
  if (es != Vorn::eOK) return es;
  es = mHatch.transformBy(transform);
  if (es != Vorn::eOK) return es;

  // The 2D matrix of the transform from the old plane's frame to the new one's.
  const OvGeMatrix2d local = transform.convertToLocal(normal, elevation);
  if (local.isEqualTo(OvGeMatrix2d::kIdentity)) return Vorn::eOK;
  double scale = 0, angle = 0;
  bool mirror = false;
  OvGeVector2d reflex;
  if (!local.isConformal(scale, angle, mirror, reflex)) {
    mHatch.copyFrom(&saved);
    return Vorn::eInvalidInput;
  }

  const int hatchLoops = mHatch.numLoops();
  const int count = mLoops->countLoops();
  for (int i = hatchLoops; i < count; ++i) {
    OvDbMPolygonLoop* record = mLoops->loopAt(i);
    if (record == nullptr || !record->vertices) continue;
    for (OvGePoint2d& p : *record->vertices) p.transformBy(local);
    if (mirror && mloop::hasArcEdge(*record->bulges)) {
      for (double& b : *record->bulges) b = -b;
    }
    record->edgeBoxes.clear();
  }

  const OvGeVector2d oldOffset = mOffset;
  mOffset.transformBy(local);

  OverallBox box;
  for (int n = count - 1; n >= 0; --n) {
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    if (mLoops->getLoop(n, vertices, bulges, false) != Vorn::eOK) continue;
    OvDbMPolygonLoop* record = mLoops->loopAt(n);
    if (record != nullptr) {
      record->interiorPoint = (record->interiorPoint + oldOffset).transformBy(local);
      const bool clockwise = mloop::isClockwiseLoop(vertices, bulges);
      const bool differs = record->direction == OvDbMPolygon::kExcludedLoop ||
                           clockwise != (record->direction == OvDbMPolygon::kClockwiseLoop);
      if (mirror && differs) mLoops->reverseLoop(record);
    }
    OvGePoint2d low, high;
    mloop::loopBoundingBox(vertices, bulges, low, high);
    if (record != nullptr) {
      record->boxMin = low;
      record->boxMax = high;
    }
    box.add(low, high);
  }

  recentre(*this, box.centre(count));
  mHatch.evaluateHatch(true);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbImpMPolygon::subGetGeomExtents(OvDbExtents& extents) const {
  const double e = mHatch.elevation();
  const OvGeVector3d n = mHatch.normal();
  const OvGeMatrix3d toWorld = OvGeMatrix3d::planeToWorld(n);
  constexpr double kTwoPi = 2 * M_PI;
  const int count = mLoops->countLoops();
  for (int i = 0; i < count; ++i) {
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    if (mLoops->getLoop(i, vertices, bulges, false) != Vorn::eOK) continue;
    for (int k = 0; k + 1 < vertices.length(); ++k) {
      const double x1 = vertices[k].x, y1 = vertices[k].y;
      const double x2 = vertices[k + 1].x, y2 = vertices[k + 1].y;
      const double b = k < bulges.length() ? bulges[k] : 0.0;
      if (std::fabs(b) < mloop::kStraightBulge) {
        extents.addPoint(OvGePoint3d(x1, y1, e).transformBy(toWorld));
        extents.addPoint(OvGePoint3d(x2, y2, e).transformBy(toWorld));
        continue;
      }
      const double f = (1 / b - b) / 2;
      const double cx = (x1 + x2 - (y2 - y1) * f) / 2;
      const double cy = ((x2 - x1) * f + y1 + y2) / 2;
      const double r = std::hypot(x1 - cx, y1 - cy);
      const double a1 = mloop::normalizeAngle(std::atan2(y1 - cy, x1 - cx));
      const double a2 = mloop::normalizeAngle(std::atan2(y2 - cy, x2 - cx));
      const bool ccw = b >= 0;
      double s = ccw ? a1 : kTwoPi - a1;
      double t = ccw ? a2 : kTwoPi - a2;
      while (s > t) t += kTwoPi;
      OvDbArc arc(OvGePoint3d(cx, cy, e).transformBy(toWorld), n, r, ccw ? s : kTwoPi - t, ccw ? t : kTwoPi - s);
      arc.setNormal(n);
      OvDbExtents arcBox;
      if (arc.getGeomExtents(arcBox) == Vorn::eOK) extents.addExt(arcBox);
    }
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbImpMPolygon::balanceTree() {
  Vorn::ErrorStatus es = mEntity->assertWriteEnabled();
  if (es != Vorn::eOK) return es;
  OverallBox box;
  const int count = mLoops->countLoops();
  for (int j = 0; j < count; ++j) {
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    if (mLoops->getLoop(j, vertices, bulges, false) != Vorn::eOK) continue;
    OvGePoint2d low, high;
    mloop::loopBoundingBox(vertices, bulges, low, high);
    if (OvDbMPolygonLoop* record = mLoops->loopAt(j); record != nullptr) {
      record->boxMin = low;
      record->boxMax = high;
      record->interiorPoint += mOffset;
    }
    box.add(low, high);
  }
  recentre(*this, box.centre(count));
  mLoops->balanceLoopTree();
  mLoops->rebuildAndSettle();
  if (mHatch.numLoops() > 0) mHatch.evaluateHatch(true);
  return Vorn::eOK;
}
