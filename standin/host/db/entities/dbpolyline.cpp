/*
 * Keeps a lightweight polyline as 2D vertices in a plane given by a normal and an elevation.
 * Segment i runs from vertex i to the next, wrapping to vertex 0 when closed, and its shape comes
 * from the bulge of vertex i. segType decides how a segment is treated, the shared bulge functions
 * do the arc arithmetic in the plane, and toWorld lifts results into space. Curve parameters count
 * segments: the whole part picks one and the fraction is the position in it. File reading gathers
 * vertices in a local list before replacing the stored ones.
 */
#include "host/dbpolyline.h"

#include <algorithm>
#include <cmath>

#include "host/dbarc.h"
#include "host/dbcoords.h"
#include "host/dbextents.h"
#include "host/dbfiler.h"
#include "host/dbline.h"
#include "host/gecircarc3d.h"
#include "host/gelineseg3d.h"
#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "host/gigeometry.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/entities/dbcurvefields.h"
#include "standin/host/db/entities/dbgeom.h"

STANDIN_DB_CONS_MEMBERS(OvDbPolyline, OvDbCurve, u"LWPOLYLINE")

namespace db = standin::host::db;

namespace {

constexpr int kDxfElevation = 38;
constexpr int kDxfStartWidth = 40;
constexpr int kDxfEndWidth = 41;
constexpr int kDxfBulge = 42;
constexpr int kDxfConstantWidth = 43;
constexpr int kDxfCount = 90;
constexpr int kDxfFlags = 70;
constexpr int16_t kClosedFlag = 1;

// An exact zero has to be excluded because bulgeArc divides by the bulge. The shared length and
// area functions use the wider limit kStraightBulge instead.
bool isArc(double bulge) { return bulge != 0.0 && std::isfinite(bulge); }

}  // namespace

// Only storage is reserved; the polyline still starts with no vertices.
OvDbPolyline::OvDbPolyline(unsigned int numVerts) { mVertices.reserve(numVerts); }
OvDbPolyline::~OvDbPolyline() = default;

unsigned int OvDbPolyline::numVerts() const { return static_cast<unsigned int>(mVertices.size()); }

// Four vertices make 3 segments when open and 4 when closed; fewer than two make none, closed or
// not.
unsigned int OvDbPolyline::numSegments() const {
  unsigned int n = numVerts();
  return n < 2 ? 0 : (mClosed ? n : n - 1);
}

OvGePoint3d OvDbPolyline::toWorld(const OvGePoint2d& point) const {
  return db::ecsToWorld(OvGePoint3d(point.x, point.y, mElevation), mNormal);
}

// The height above the plane is dropped, so a point off the plane is projected onto it along the
// normal.
OvGePoint2d OvDbPolyline::toPlane(const OvGePoint3d& point) const {
  OvGePoint3d ecs = db::worldToEcs(point, mNormal);
  return OvGePoint2d(ecs.x, ecs.y);
}

// An index equal to numVerts() appends. A negative width means the constant width. Inserting
// inside the chain splits a segment: the vertex before keeps its bulge, which now shapes the part
// up to the new point, and the new bulge shapes the part after it.
Vorn::ErrorStatus OvDbPolyline::addVertexAt(unsigned int index, const OvGePoint2d& point, double bulge,
                                            double startWidth, double endWidth, int32_t vertexIdentifier) {
  if (index > numVerts()) return Vorn::eInvalidIndex;
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(bulge)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  double start = startWidth < 0.0 ? mConstantWidth : startWidth;
  double end = endWidth < 0.0 ? mConstantWidth : endWidth;
  mVertices.insert(mVertices.begin() + index, Vertex{point, bulge, start, end, vertexIdentifier});
  return Vorn::eOK;
}

// The vertex before the removed one keeps its bulge, which then applies to the longer segment to
// the next vertex.
Vorn::ErrorStatus OvDbPolyline::removeVertexAt(unsigned int index) {
  if (index >= numVerts()) return Vorn::eInvalidIndex;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mVertices.erase(mVertices.begin() + index);
  return status;
}

Vorn::ErrorStatus OvDbPolyline::getPointAt(unsigned int index, OvGePoint2d& point) const {
  if (index >= numVerts()) return Vorn::eInvalidIndex;
  point = mVertices[index].point;
  return Vorn::eOK;
}

// This overload gives the point in world space, while the 2D one gives it in the polyline's own
// plane.
Vorn::ErrorStatus OvDbPolyline::getPointAt(unsigned int index, OvGePoint3d& point) const {
  if (index >= numVerts()) return Vorn::eInvalidIndex;
  point = toWorld(mVertices[index].point);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbPolyline::setPointAt(unsigned int index, const OvGePoint2d& point) {
  if (index >= numVerts()) return Vorn::eInvalidIndex;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mVertices[index].point = point;
  return status;
}

Vorn::ErrorStatus OvDbPolyline::getBulgeAt(unsigned int index, double& bulge) const {
  if (index >= numVerts()) return Vorn::eInvalidIndex;
  bulge = mVertices[index].bulge;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbPolyline::setBulgeAt(unsigned int index, double bulge) {
  if (index >= numVerts()) return Vorn::eInvalidIndex;
  if (!std::isfinite(bulge)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mVertices[index].bulge = bulge;
  return status;
}

Vorn::ErrorStatus OvDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const {
  if (index >= numVerts()) return Vorn::eInvalidIndex;
  startWidth = mVertices[index].startWidth;
  endWidth = mVertices[index].endWidth;
  return Vorn::eOK;
}

// Negative widths are refused here; the meaning "use the constant width" exists only in
// addVertexAt.
Vorn::ErrorStatus OvDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth) {
  if (index >= numVerts()) return Vorn::eInvalidIndex;
  if (startWidth < 0.0 || endWidth < 0.0) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) {
    mVertices[index].startWidth = startWidth;
    mVertices[index].endWidth = endWidth;
  }
  return status;
}

// The order of the tests matters. The lone vertex comes first because it has no segments and would
// otherwise be kEmpty. Coincident ends come before the bulge test, so kArc promises a chord of
// some length as well as a usable bulge. With three vertices, index 2 is kEmpty when open and the
// segment back to vertex 0 when closed.
OvDbPolyline::SegType OvDbPolyline::segType(unsigned int index) const {
  if (numVerts() == 1 && index == 0) return kPoint;
  if (index >= numSegments()) return kEmpty;
  const OvGePoint2d& a = mVertices[index].point;
  const OvGePoint2d& b = mVertices[(index + 1) % numVerts()].point;
  if (a.isEqualTo(b)) return kCoincident;
  return isArc(mVertices[index].bulge) ? kArc : kLine;
}

Vorn::ErrorStatus OvDbPolyline::getLineSegAt(unsigned int index, OvGeLineSeg3d& segment) const {
  SegType type = segType(index);
  if (type == kEmpty) return Vorn::eInvalidIndex;
  if (type == kArc) return Vorn::eWrongObjectType;
  // Coincident ends and a lone vertex get this far too and give a segment of no length; the modulo
  // maps a single vertex onto itself.
  segment.set(toWorld(mVertices[index].point), toWorld(mVertices[(index + 1) % numVerts()].point));
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbPolyline::getArcSegAt(unsigned int index, OvGeCircArc3d& arc) const {
  SegType type = segType(index);
  if (type == kEmpty) return Vorn::eInvalidIndex;
  if (type != kArc) return Vorn::eWrongObjectType;
  const Vertex& v = mVertices[index];
  const OvGePoint2d& end = mVertices[(index + 1) % numVerts()].point;
  // Three world points fix the circle, its plane and the direction of travel, so neither the
  // normal nor the sign of the bulge has to be passed on.
  arc.set(toWorld(v.point), toWorld(db::bulgeMidpoint(v.point, end, v.bulge)), toWorld(end));
  return Vorn::eOK;
}

bool OvDbPolyline::isClosed() const { return mClosed; }

Vorn::ErrorStatus OvDbPolyline::setClosed(bool closed) { return db::setField(*this, mClosed, closed); }

double OvDbPolyline::elevation() const { return mElevation; }

Vorn::ErrorStatus OvDbPolyline::setElevation(double elevation) {
  if (!std::isfinite(elevation)) return Vorn::eInvalidInput;
  return db::setField(*this, mElevation, elevation);
}

OvGeVector3d OvDbPolyline::normal() const { return mNormal; }

Vorn::ErrorStatus OvDbPolyline::setNormal(const OvGeVector3d& normal) {
  return db::setNormalField(*this, mNormal, normal);
}

double OvDbPolyline::thickness() const { return mThickness; }

Vorn::ErrorStatus OvDbPolyline::setThickness(double thickness) { return db::setField(*this, mThickness, thickness); }

Vorn::ErrorStatus OvDbPolyline::getConstantWidth(double& width) const {
  width = mConstantWidth;
  return Vorn::eOK;
}

// Overwrites the widths of all vertices, including those set one by one. The negated test also
// refuses NaN.
Vorn::ErrorStatus OvDbPolyline::setConstantWidth(double width) {
  if (!(width >= 0.0)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  mConstantWidth = width;
  for (Vertex& v : mVertices) v.startWidth = v.endWidth = width;
  return Vorn::eOK;
}

// With reuse the list is only ever cut down: asking for 5 of 3 vertices leaves 3. The closed flag,
// plane and widths are not reset.
Vorn::ErrorStatus OvDbPolyline::reset(bool reuse, unsigned int numVerts) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  if (!reuse) {
    mVertices.clear();
  } else if (numVerts < mVertices.size()) {
    mVertices.resize(numVerts);
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbPolyline::getStartParam(double& param) const {
  param = 0.0;
  return numVerts() > 0 ? Vorn::eOK : Vorn::eDegenerateGeometry;
}

// The end parameter is the segment count, so a single vertex has 0 for both start and end.
Vorn::ErrorStatus OvDbPolyline::getEndParam(double& param) const {
  param = numSegments();
  return numVerts() > 0 ? Vorn::eOK : Vorn::eDegenerateGeometry;
}

Vorn::ErrorStatus OvDbPolyline::getStartPoint(OvGePoint3d& point) const { return getPointAt(0, point); }

Vorn::ErrorStatus OvDbPolyline::getEndPoint(OvGePoint3d& point) const {
  if (numVerts() == 0) return Vorn::eDegenerateGeometry;
  // A closed polyline ends where it began, at vertex 0.
  return getPointAt(mClosed ? 0 : numVerts() - 1, point);
}

// Within an arc segment the parameter is proportional to the angle.
Vorn::ErrorStatus OvDbPolyline::getPointAtParam(double param, OvGePoint3d& point) const {
  unsigned int segments = numSegments();
  // The negated comparison turns away NaN, and the small margin lets through parameters that
  // rounding pushed past an end.
  if (numVerts() == 0 || !(param >= -1e-12 && param <= segments + 1e-12)) return Vorn::eInvalidInput;
  if (segments == 0) return getPointAt(0, point);
  // The end parameter belongs to the last segment, not to one after it. With 3 segments, 3.0
  // becomes segment 2 at fraction 1, and 1.25 becomes segment 1 at fraction 0.25.
  unsigned int i = std::min(static_cast<unsigned int>(std::max(param, 0.0)), segments - 1);
  double f = std::clamp(param - i, 0.0, 1.0);
  const Vertex& v = mVertices[i];
  const OvGePoint2d& end = mVertices[(i + 1) % numVerts()].point;
  OvGePoint2d p(v.point.x + (end.x - v.point.x) * f, v.point.y + (end.y - v.point.y) * f);
  if (segType(i) == kArc) {
    db::BulgeArc arc = db::bulgeArc(v.point, end, v.bulge);
    double a = arc.startAngle + arc.sweep * f;
    p.set(arc.center.x + arc.radius * std::cos(a), arc.center.y + arc.radius * std::sin(a));
  }
  point = toWorld(p);
  return Vorn::eOK;
}

// Works in the plane: the point must lie at the polyline's elevation, then the segments are tried
// in order. The first match wins, so a point where the polyline crosses itself gets the lower
// parameter.
Vorn::ErrorStatus OvDbPolyline::getParamAtPoint(const OvGePoint3d& point, double& param) const {
  double tol = OvGeContext::gTol.equalPoint();
  OvGePoint3d ecs = db::worldToEcs(point, mNormal);
  if (std::fabs(ecs.z - mElevation) > tol) return Vorn::eInvalidInput;
  OvGePoint2d p(ecs.x, ecs.y);
  for (unsigned int i = 0; i < numSegments(); ++i) {
    const Vertex& v = mVertices[i];
    const OvGePoint2d& end = mVertices[(i + 1) % numVerts()].point;
    if (segType(i) == kArc) {
      db::BulgeArc arc = db::bulgeArc(v.point, end, v.bulge);
      if (std::fabs(p.distanceTo(arc.center) - arc.radius) > tol) continue;
      double a = std::atan2(p.y - arc.center.y, p.x - arc.center.x);
      // The offset is the angle travelled from the start, so a clockwise arc subtracts the other
      // way round. With start pi and sweep -pi, a point at pi/2 has travelled pi/2 and gets the
      // fraction 0.5.
      double offset = arc.sweep > 0 ? db::normalizeAngle(a - arc.startAngle) : db::normalizeAngle(arc.startAngle - a);
      // Dividing by the radius turns the distance tolerance into an angle.
      if (offset > std::fabs(arc.sweep) + tol / arc.radius) continue;
      param = i + offset / std::fabs(arc.sweep);
      return Vorn::eOK;
    }
    OvGeVector2d along = end - v.point;
    double lengthSqrd = along.x * along.x + along.y * along.y;
    // t is the fraction along the segment; coincident vertices get 0, which avoids a division by
    // zero.
    double t = lengthSqrd > 0.0 ? ((p.x - v.point.x) * along.x + (p.y - v.point.y) * along.y) / lengthSqrd : 0.0;
    OvGePoint2d foot(v.point.x + along.x * t, v.point.y + along.y * t);
    if (t >= -1e-12 && t <= 1.0 + 1e-12 && foot.distanceTo(p) <= tol) {
      param = i + std::clamp(t, 0.0, 1.0);
      return Vorn::eOK;
    }
  }
  return Vorn::eInvalidInput;
}

Vorn::ErrorStatus OvDbPolyline::getDistAtParam(double param, double& dist) const {
  unsigned int segments = numSegments();
  if (numVerts() == 0 || !(param >= -1e-12 && param <= segments + 1e-12)) return Vorn::eInvalidInput;
  dist = 0.0;
  // Whole segments count in full and the last one in proportion, which holds for arcs because
  // their parameter follows the angle. With lengths 3 and 4, parameter 1.5 gives 3 + 2 = 5.
  for (unsigned int i = 0; i < segments && param > i; ++i) {
    const Vertex& v = mVertices[i];
    double length = db::bulgeSegmentLength(v.point, mVertices[(i + 1) % numVerts()].point, v.bulge);
    dist += length * std::min(1.0, param - i);
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbPolyline::getArea(double& area) const {
  area = 0.0;
  unsigned int n = numVerts();
  if (n < 2) return Vorn::eOK;
  double twice = 0.0;
  double segmentAreas = 0.0;
  // The shoelace sum runs over all vertices, so an open polyline is measured as if a straight edge
  // closed it. Bulge areas are added only for segments that exist.
  for (unsigned int i = 0; i < n; ++i) {
    const OvGePoint2d& a = mVertices[i].point;
    const OvGePoint2d& b = mVertices[(i + 1) % n].point;
    twice += a.x * b.y - b.x * a.y;
    if (i < numSegments()) segmentAreas += db::bulgeSegmentArea(a, b, mVertices[i].bulge);
  }
  // Bulge areas carry the same sign convention as the shoelace sum, so they must be added before
  // the sign is dropped. Two vertices (0,0) and (2,0), closed, both with bulge 1, give 0 + pi/2 +
  // pi/2, the area of a unit circle.
  area = std::fabs(twice / 2.0 + segmentAreas);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbPolyline::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbCurve::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  int32_t count = 0;
  if (filer->readInt32(&count) != Vorn::eOK) return filer->filerStatus();
  if (count < 0) return Vorn::eInvalidInput;
  // Vertex by vertex up to the first failed read: the count never sizes the
  // storage by itself.
  std::vector<Vertex> vertices;
  for (int32_t i = 0; i < count; ++i) {
    Vertex v{};
    filer->readPoint2d(&v.point);
    filer->readDouble(&v.bulge);
    filer->readDouble(&v.startWidth);
    filer->readDouble(&v.endWidth);
    // The last read of each vertex decides whether the loop goes on; the vertex is kept only if
    // that read succeeded.
    if (filer->readInt32(&v.identifier) != Vorn::eOK) return filer->filerStatus();
    vertices.push_back(v);
  }
  bool closed = false;
  double elevation = 0.0, thickness = 0.0, width = 0.0;
  OvGeVector3d normal;
  filer->readBool(&closed);
  filer->readDouble(&elevation);
  filer->readVector3d(&normal);
  filer->readDouble(&thickness);
  filer->readDouble(&width);
  // The members are replaced together and only if all reads went well, so a failure here leaves
  // the old vertices and plane in place.
  if (filer->filerStatus() == Vorn::eOK) {
    mVertices = std::move(vertices);
    mClosed = closed;
    mElevation = elevation;
    mNormal = normal;
    mThickness = thickness;
    mConstantWidth = width;
  }
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbPolyline::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbCurve::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  // The count goes first because dwgInFields needs it to know where the vertices stop. Values are
  // read back by position, so a change of order here needs the same change there.
  filer->writeInt32(static_cast<int32_t>(mVertices.size()));
  for (const Vertex& v : mVertices) {
    filer->writePoint2d(v.point);
    filer->writeDouble(v.bulge);
    filer->writeDouble(v.startWidth);
    filer->writeDouble(v.endWidth);
    filer->writeInt32(v.identifier);
  }
  filer->writeBool(mClosed);
  filer->writeDouble(mElevation);
  filer->writeVector3d(mNormal);
  filer->writeDouble(mThickness);
  filer->writeDouble(mConstantWidth);
  return filer->filerStatus();
}

// DXF: each group 10 starts a vertex; 40, 41 and 42 belong to the last one.
Vorn::ErrorStatus OvDbPolyline::dxfInFields(OvDbDxfFiler* filer) {
  std::vector<Vertex> vertices;
  auto take = [&](const ovresbuf& item) {
    switch (item.restype) {
      case OvDb::kDxfXCoord:
        // A new vertex starts straight and with the constant width known at that moment, so that
        // group has to arrive before the points, as dxfOutFields writes it.
        vertices.push_back(
            Vertex{OvGePoint2d(item.resval.rpoint[0], item.resval.rpoint[1]), 0.0, mConstantWidth, mConstantWidth, 0});
        break;
      case kDxfStartWidth:
        // A width or bulge that arrives before any point has no vertex to belong to and is
        // dropped.
        if (!vertices.empty()) vertices.back().startWidth = item.resval.rreal;
        break;
      case kDxfEndWidth:
        if (!vertices.empty()) vertices.back().endWidth = item.resval.rreal;
        break;
      case kDxfBulge:
        if (!vertices.empty()) vertices.back().bulge = item.resval.rreal;
        break;
      case kDxfFlags:
        mClosed = (item.resval.rint & kClosedFlag) != 0;
        break;
      case kDxfConstantWidth:
        mConstantWidth = item.resval.rreal;
        break;
      case kDxfElevation:
        mElevation = item.resval.rreal;
        break;
      default:
        db::takeThicknessOrNormal(item, mThickness, mNormal);
        break;
    }
    return true;
  };
  auto finish = [&] {
    // The gathered vertices replace the old list as a whole, whereas flags, width and elevation
    // went into the members as they were read.
    mVertices = std::move(vertices);
    return filer->filerStatus();
  };
  return db::dxfIn<OvDbCurve>(this, filer, u"OvDbPolyline", take, finish);
}

Vorn::ErrorStatus OvDbPolyline::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbCurve::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(OvDb::kDxfSubclass, u"OvDbPolyline");
  filer->writeInt32(static_cast<OvDb::DxfCode>(kDxfCount), static_cast<int32_t>(mVertices.size()));
  filer->writeInt16(static_cast<OvDb::DxfCode>(kDxfFlags), mClosed ? kClosedFlag : 0);
  filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfConstantWidth), mConstantWidth);
  // Groups at their default value are left out here and below.
  if (mElevation != 0.0) filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfElevation), mElevation);
  db::writeThickness(filer, mThickness);
  for (const Vertex& v : mVertices) {
    filer->writePoint2d(OvDb::kDxfXCoord, v.point);
    // Widths equal to the constant width are left out, since dxfInFields gives each new vertex
    // that width. If either one differs, both are written.
    if (v.startWidth != mConstantWidth || v.endWidth != mConstantWidth) {
      filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfStartWidth), v.startWidth);
      filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfEndWidth), v.endWidth);
    }
    if (v.bulge != 0.0) filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfBulge), v.bulge);
  }
  db::writeNormal(filer, mNormal);
  return filer->filerStatus();
}

// Straight runs as polylines, arc segments as three-point arcs.
bool OvDbPolyline::subWorldDraw(OvGiWorldDraw* worldDraw) {
  if (worldDraw == nullptr || numVerts() == 0) return true;
  OvGiWorldGeometry& geometry = worldDraw->geometry();
  std::vector<OvGePoint3d> run;
  auto flush = [&]() {
    // A run of one point draws nothing, for instance between two arcs that follow each other.
    if (run.size() >= 2) geometry.polyline(static_cast<uint32_t>(run.size()), run.data());
    run.clear();
  };
  run.push_back(toWorld(mVertices[0].point));
  for (unsigned int i = 0; i < numSegments(); ++i) {
    const Vertex& v = mVertices[i];
    const OvGePoint2d& end = mVertices[(i + 1) % numVerts()].point;
    if (segType(i) == kArc) {
      // The straight run so far is sent off before the arc, and a new one begins at the arc's end.
      // Line, arc, line thus becomes a polyline of two points, an arc and another polyline of two
      // points.
      flush();
      geometry.circularArc(toWorld(v.point), toWorld(db::bulgeMidpoint(v.point, end, v.bulge)), toWorld(end));
      run.push_back(toWorld(end));
    } else {
      run.push_back(toWorld(end));
    }
  }
  flush();
  return true;
}

Vorn::ErrorStatus OvDbPolyline::subTransformBy(const OvGeMatrix3d& transform) {
  db::PlanarTransform planar = db::planarTransform(transform, mNormal, mElevation);
  bool hasArcs = std::any_of(mVertices.begin(), mVertices.end(), [](const Vertex& v) { return isArc(v.bulge); });
  // A circular arc squeezed unevenly is no longer circular and has no bulge. The refusal comes
  // before any change; a polyline with straight segments only may be transformed in any way.
  if (!planar.conformal && hasArcs) return Vorn::eCannotScaleNonUniformly;
  for (Vertex& v : mVertices) {
    v.point.transformBy(planar.local);
    // A reflection reverses the turning direction. Scaling and rotation leave the bulge alone
    // because it depends only on the included angle.
    if (planar.mirror) v.bulge = -v.bulge;
    // Without one common scale there is no single factor for the widths, so they stay unchanged.
    if (planar.conformal) {
      v.startWidth *= planar.scale;
      v.endWidth *= planar.scale;
    }
  }
  if (planar.conformal) mConstantWidth *= planar.scale;
  mNormal = planar.normal;
  mElevation = planar.elevation;
  return Vorn::eOK;
}

// The vertices bound the straight segments; arcs can bulge past them and add their own extremes.
// An empty polyline has no box and reports eInvalidExtents.
Vorn::ErrorStatus OvDbPolyline::subGetGeomExtents(OvDbExtents& extents) const {
  if (numVerts() == 0) return Vorn::eInvalidExtents;
  OvGeVector3d xAxis, yAxis;
  db::ecsAxes(mNormal, xAxis, yAxis);
  for (const Vertex& v : mVertices) extents.addPoint(toWorld(v.point));
  for (unsigned int i = 0; i < numSegments(); ++i) {
    if (segType(i) != kArc) continue;
    const Vertex& v = mVertices[i];
    db::BulgeArc arc = db::bulgeArc(v.point, mVertices[(i + 1) % numVerts()].point, v.bulge);
    // addEllipticExtents needs a sweep that is not negative, so a clockwise arc is taken from its
    // other end: start pi with sweep -pi becomes start 0 with sweep pi.
    double start = arc.sweep >= 0 ? arc.startAngle : arc.startAngle + arc.sweep;
    db::addEllipticExtents(extents, toWorld(arc.center), xAxis * arc.radius, yAxis * arc.radius, start,
                           std::fabs(arc.sweep));
  }
  return Vorn::eOK;
}

// Grips alternate between vertices and segment middles, so grip 2i is vertex i and grip 2i + 1 the
// middle of segment i. Three vertices give 5 grips when open and 6 when closed.
// subMoveGripPointsAt decodes the same numbering.
Vorn::ErrorStatus OvDbPolyline::subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray&, OvDbIntArray&) const {
  for (unsigned int i = 0; i < numVerts(); ++i) {
    gripPoints.append(toWorld(mVertices[i].point));
    if (i < numSegments()) {
      const OvGePoint2d& end = mVertices[(i + 1) % numVerts()].point;
      gripPoints.append(toWorld(db::bulgeMidpoint(mVertices[i].point, end, mVertices[i].bulge)));
    }
  }
  return Vorn::eOK;
}

// A vertex grip moves its vertex, the middle of a straight segment moves both its ends, and the
// middle of an arc bends the arc between its ends. All indices are decoded and checked before any
// vertex changes.
Vorn::ErrorStatus OvDbPolyline::subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  unsigned int n = numVerts();
  int gripCount = static_cast<int>(n + numSegments());
  OvGeVector3d ecsOffset = offset;
  ovdbWcs2Ecs(offset, ecsOffset, mNormal);
  // The part of the offset along the normal is dropped, so grips never lift the polyline out of
  // its plane.
  OvGeVector2d move(ecsOffset.x, ecsOffset.y);
  // Flags rather than direct moves, so a vertex reached through several grips shifts once.
  std::vector<bool> vertexMoved(n, false);
  std::vector<unsigned int> bentArcs;
  for (int index : indices) {
    if (index < 0 || index >= gripCount) return Vorn::eInvalidIndex;
    unsigned int i = static_cast<unsigned int>(index / 2);
    if (index % 2 == 0) {
      vertexMoved[i] = true;
    } else if (segType(i) == kArc) {
      bentArcs.push_back(i);
    } else {
      vertexMoved[i] = true;
      vertexMoved[(i + 1) % n] = true;
    }
  }
  // The dragged arc middles must be worked out from the old vertices and bulges, before the loop
  // below moves the ends.
  std::vector<OvGePoint2d> arcMids;
  for (unsigned int i : bentArcs) {
    arcMids.push_back(db::bulgeMidpoint(mVertices[i].point, mVertices[(i + 1) % n].point, mVertices[i].bulge) + move);
  }
  for (unsigned int i = 0; i < n; ++i) {
    if (vertexMoved[i]) mVertices[i].point += move;
  }
  for (size_t k = 0; k < bentArcs.size(); ++k) {
    unsigned int i = bentArcs[k];
    // The bulge is found again from the final ends and the dragged middle. Pulling the middle
    // (1,-1) of an arc from (0,0) to (2,0) up by 1 puts it on the chord, and the segment becomes
    // straight with bulge 0.
    mVertices[i].bulge = db::bulgeThrough(mVertices[i].point, arcMids[k], mVertices[(i + 1) % n].point);
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbPolyline::subGetStretchPoints(OvGePoint3dArray& stretchPoints) const {
  for (const Vertex& v : mVertices) stretchPoints.append(toWorld(v.point));
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbPolyline::subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  OvDbIntArray grips;
  for (int index : indices) {
    if (index < 0 || index >= static_cast<int>(numVerts())) return Vorn::eInvalidIndex;
    // Stretch points are the vertices alone, so point i is grip 2i.
    grips.append(index * 2);
  }
  return subMoveGripPointsAt(grips, offset);
}

Vorn::ErrorStatus OvDbPolyline::subGetOsnapPoints(OvDb::OsnapMode mode, int64_t, const OvGePoint3d& pickPoint,
                                                  const OvGePoint3d&, const OvGeMatrix3d&, OvGePoint3dArray& snapPoints,
                                                  OvDbIntArray&) const {
  unsigned int n = numVerts();
  switch (mode) {
    case OvDb::kOsModeEnd:
      for (const Vertex& v : mVertices) snapPoints.append(toWorld(v.point));
      break;
    case OvDb::kOsModeMid:
      for (unsigned int i = 0; i < numSegments(); ++i) {
        // bulgeMidpoint serves lines as well, since a zero bulge gives the middle of the chord.
        snapPoints.append(
            toWorld(db::bulgeMidpoint(mVertices[i].point, mVertices[(i + 1) % n].point, mVertices[i].bulge)));
      }
      break;
    case OvDb::kOsModeCen:
      for (unsigned int i = 0; i < numSegments(); ++i) {
        if (segType(i) != kArc) continue;
        snapPoints.append(
            toWorld(db::bulgeArc(mVertices[i].point, mVertices[(i + 1) % n].point, mVertices[i].bulge).center));
      }
      break;
    case OvDb::kOsModeNear: {
      std::vector<std::unique_ptr<OvGeCurve3d>> curves;
      db::curvesOf(this, false, curves);
      // A negative best marks that no curve has been looked at yet. It stays so when no segment
      // yields a curve, and then no snap point is added.
      double best = -1.0;
      OvGePoint3d nearest;
      for (const auto& curve : curves) {
        OvGePoint3d candidate = curve->closestPointTo(pickPoint);
        double d = candidate.distanceTo(pickPoint);
        if (best < 0.0 || d < best) {
          best = d;
          nearest = candidate;
        }
      }
      if (best >= 0.0) snapPoints.append(nearest);
      break;
    }
    default:
      break;
  }
  return Vorn::eOK;
}

// Makes one new line or arc per segment. The new entities are handed over as raw pointers and not
// deleted here, so whoever receives entitySet has to take care of them.
Vorn::ErrorStatus OvDbPolyline::subExplode(OvDbVoidPtrArray& entitySet) const {
  unsigned int n = numVerts();
  for (unsigned int i = 0; i < numSegments(); ++i) {
    const Vertex& v = mVertices[i];
    const OvGePoint2d& end = mVertices[(i + 1) % n].point;
    OvDbCurve* curve = nullptr;
    SegType type = segType(i);
    if (type == kLine) {
      auto* line = new OvDbLine(toWorld(v.point), toWorld(end));
      // The constructor takes just the two points, so the polyline's normal is set separately.
      line->setNormal(mNormal);
      curve = line;
    } else if (type == kArc) {
      db::BulgeArc arc = db::bulgeArc(v.point, end, v.bulge);
      // The new arc runs counter-clockwise, so a clockwise segment starts from its far end: start
      // pi and sweep -pi give an arc from 0 to pi.
      double start = arc.sweep > 0 ? arc.startAngle : arc.startAngle + arc.sweep;
      curve = new OvDbArc(toWorld(arc.center), mNormal, arc.radius, start, start + std::fabs(arc.sweep));
    }
    // Coincident vertices make neither a line nor an arc and leave no entity behind.
    if (curve == nullptr) continue;
    curve->setPropertiesFrom(this);
    entitySet.append(curve);
  }
  return Vorn::eOK;
}

// The polyline is passed as the first entity, but extending it has no effect because curvesOf
// gives its segments unextended; only the other entity can be lengthened.
Vorn::ErrorStatus OvDbPolyline::subIntersectWith(const OvDbEntity* other, OvDb::Intersect type,
                                                 OvGePoint3dArray& points, int64_t, int64_t) const {
  return db::intersectEntities(this, other, type, points);
}
