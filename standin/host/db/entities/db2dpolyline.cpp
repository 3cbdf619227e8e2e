/*
 * Implements a planar polyline as an owned list of vertex objects that share one normal and one
 * elevation, plus the iterator over owned entities. Vertex positions are kept in the polyline's
 * plane coordinates (ECS) and turned into world points when needed. Drawing, extents and most
 * curve queries compute no geometry here: shape() collects world points and bulges,
 * lightweightOf() builds a temporary lightweight polyline from them, and that object answers. DWG
 * filing stores the vertices inline with the polyline, while the DXF reader takes in just the
 * polyline's own groups.
 */
#include "host/db2dpolyline.h"

#include <algorithm>
#include <cmath>

#include "host/dbextents.h"
#include "host/dbfiler.h"
#include "host/dbpolyline.h"
#include "host/gematrix3d.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/entities/dbgeom.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/entities/dbvertexlist.h"

STANDIN_DB_CONS_MEMBERS(OvDb2dVertex, OvDbEntity, u"VERTEX")
STANDIN_DB_CONS_MEMBERS(OvDb2dPolyline, OvDbCurve, u"POLYLINE")

namespace db = standin::host::db;

namespace {

constexpr int kDxfStartWidth = 40;
constexpr int kDxfEndWidth = 41;
constexpr int kDxfBulge = 42;
constexpr int kDxfFollowFlag = 66;
constexpr int kDxfFlags = 70;

// Polyline flags: closed, curve fit, spline fit.
constexpr int16_t kClosed = 1;
constexpr int16_t kCurveFit = 2;
constexpr int16_t kSplineFit = 4;
// Vertex flags: curve-fit vertex, spline-fit vertex, spline control point.
constexpr int16_t kVertexCurveFit = 1;
constexpr int16_t kVertexSplineFit = 8;
constexpr int16_t kVertexSplineControl = 16;

// DXF stores the vertex kind as bits, which differ from the enum values written to DWG, so DXF
// filing needs this mapping and its inverse, vertexTypeOf(). A plain vertex gives 0.
int16_t vertexFlags(OvDb::Vertex2dType type) {
  switch (type) {
    case OvDb::k2dCurveFitVertex:
      return kVertexCurveFit;
    case OvDb::k2dSplineFitVertex:
      return kVertexSplineFit;
    case OvDb::k2dSplineCtlVertex:
      return kVertexSplineControl;
    default:
      return 0;
  }
}

// The control bit is tested first, so a value with several bits set still gives one type: 24 (16 +
// 8) is a control vertex and 9 (8 + 1) a spline-fit vertex. Bits other than these three are
// ignored.
OvDb::Vertex2dType vertexTypeOf(int16_t flags) {
  if (flags & kVertexSplineControl) return OvDb::k2dSplineCtlVertex;
  if (flags & kVertexSplineFit) return OvDb::k2dSplineFitVertex;
  if (flags & kVertexCurveFit) return OvDb::k2dCurveFitVertex;
  return OvDb::k2dVertex;
}

}  // namespace

// Vertices.

OvDb2dVertex::OvDb2dVertex() = default;
OvDb2dVertex::OvDb2dVertex(const OvGePoint3d& position, double bulge, double startWidth, double endWidth)
    : mPosition(position), mBulge(bulge), mStartWidth(startWidth), mEndWidth(endWidth) {}
OvDb2dVertex::~OvDb2dVertex() = default;

OvDb::Vertex2dType OvDb2dVertex::vertexType() const { return mType; }
OvGePoint3d OvDb2dVertex::position() const { return mPosition; }
double OvDb2dVertex::bulge() const { return mBulge; }
double OvDb2dVertex::startWidth() const { return mStartWidth; }
double OvDb2dVertex::endWidth() const { return mEndWidth; }

Vorn::ErrorStatus OvDb2dVertex::setVertexType(OvDb::Vertex2dType type) {
  // The range test relies on k2dVertex and k2dCurveFitVertex being the lowest and highest
  // enumerators. Input is judged before write access, so a bad type gives eInvalidInput even on an
  // object that isn't open for write.
  if (type < OvDb::k2dVertex || type > OvDb::k2dCurveFitVertex) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mType = type;
  return status;
}

Vorn::ErrorStatus OvDb2dVertex::setPosition(const OvGePoint3d& position) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mPosition = position;
  return status;
}

Vorn::ErrorStatus OvDb2dVertex::setBulge(double bulge) {
  // A NaN or infinite bulge would carry over into whatever is computed for the arc.
  if (!std::isfinite(bulge)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mBulge = bulge;
  return status;
}

Vorn::ErrorStatus OvDb2dVertex::setStartWidth(double width) {
  // Every ordered comparison with NaN is false, so this form turns away NaN as well as negative
  // widths; testing width < 0.0 would let NaN through.
  if (!(width >= 0.0)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mStartWidth = width;
  return status;
}

Vorn::ErrorStatus OvDb2dVertex::setEndWidth(double width) {
  if (!(width >= 0.0)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mEndWidth = width;
  return status;
}

// Reads into locals and commits them together once the filer reports success, so a truncated
// stream leaves the vertex's own fields as they were. The read order must match dwgOutFields().
Vorn::ErrorStatus OvDb2dVertex::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbEntity::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  int16_t type = 0;
  OvGePoint3d position;
  double bulge = 0.0, startWidth = 0.0, endWidth = 0.0;
  filer->readInt16(&type);
  filer->readPoint3d(&position);
  filer->readDouble(&bulge);
  filer->readDouble(&startWidth);
  filer->readDouble(&endWidth);
  if (filer->filerStatus() == Vorn::eOK) {
    // Clamping keeps the cast within the four stored types: a stored 9 becomes 3 and -1 becomes 0.
    mType = static_cast<OvDb::Vertex2dType>(std::clamp<int16_t>(type, 0, 3));
    mPosition = position;
    mBulge = bulge;
    mStartWidth = startWidth;
    mEndWidth = endWidth;
  }
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDb2dVertex::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbEntity::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeInt16(static_cast<int16_t>(mType));
  filer->writePoint3d(mPosition);
  filer->writeDouble(mBulge);
  filer->writeDouble(mStartWidth);
  filer->writeDouble(mEndWidth);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDb2dVertex::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbEntity::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  // Both markers must come in this order, the general vertex class first. If either is not found,
  // the function ends with the filer's status and the vertex's own fields unchanged.
  if (!filer->atSubclassData(u"OvDbVertex") || !filer->atSubclassData(u"OvDb2dVertex")) {
    return filer->filerStatus();
  }
  // Groups may arrive in any order, and the loop ends when readItem() returns anything but eOK. A
  // field whose group is absent keeps its present value.
  for (;;) {
    ovresbuf item;
    status = filer->readItem(&item);
    if (status != Vorn::eOK) break;
    // Just an address until the group code is known: resval holds one kind of value per item, so p
    // may be read only for a point group.
    const double* p = item.resval.rpoint;
    if (item.restype == OvDb::kDxfXCoord) mPosition.set(p[0], p[1], p[2]);
    if (item.restype == kDxfStartWidth) mStartWidth = item.resval.rreal;
    if (item.restype == kDxfEndWidth) mEndWidth = item.resval.rreal;
    if (item.restype == kDxfBulge) mBulge = item.resval.rreal;
    if (item.restype == kDxfFlags) mType = vertexTypeOf(item.resval.rint);
  }
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDb2dVertex::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbEntity::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(OvDb::kDxfSubclass, u"OvDbVertex");
  filer->writeString(OvDb::kDxfSubclass, u"OvDb2dVertex");
  filer->writePoint3d(OvDb::kDxfXCoord, mPosition);
  // Zero widths and bulges are left out of the file, whereas the flags group below is written even
  // when it is 0.
  if (mStartWidth != 0.0) filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfStartWidth), mStartWidth);
  if (mEndWidth != 0.0) filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfEndWidth), mEndWidth);
  if (mBulge != 0.0) filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfBulge), mBulge);
  filer->writeInt16(static_cast<OvDb::DxfCode>(kDxfFlags), vertexFlags(mType));
  return filer->filerStatus();
}

// The polyline.

OvDb2dPolyline::OvDb2dPolyline() = default;
OvDb2dPolyline::~OvDb2dPolyline() = default;

OvDb::Poly2dType OvDb2dPolyline::polyType() const { return mType; }

Vorn::ErrorStatus OvDb2dPolyline::setPolyType(OvDb::Poly2dType type) {
  if (type < OvDb::k2dSimplePoly || type > OvDb::k2dCubicSplinePoly) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mType = type;
  return status;
}

bool OvDb2dPolyline::isClosed() const { return mClosed; }

Vorn::ErrorStatus OvDb2dPolyline::setClosed(bool closed) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mClosed = closed;
  return status;
}

double OvDb2dPolyline::elevation() const { return mElevation; }

Vorn::ErrorStatus OvDb2dPolyline::setElevation(double elevation) {
  if (!std::isfinite(elevation)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mElevation = elevation;
  return status;
}

OvGeVector3d OvDb2dPolyline::normal() const { return mNormal; }

Vorn::ErrorStatus OvDb2dPolyline::setNormal(const OvGeVector3d& normal) {
  OvGeVector3d unit;
  // The normal is scaled into a local first, so a vector that unitNormal() refuses, or an object
  // not open for write, leaves mNormal untouched.
  Vorn::ErrorStatus status = db::unitNormal(normal, unit);
  if (status == Vorn::eOK) status = assertWriteEnabled();
  if (status == Vorn::eOK) mNormal = unit;
  return status;
}

Vorn::ErrorStatus OvDb2dPolyline::appendVertex(OvDbObjectId& vertexId, OvDb2dVertex* vertex) {
  return db::appendOwnedVertex(*this, mVertices, vertexId, vertex);
}

Vorn::ErrorStatus OvDb2dPolyline::appendVertex(OvDb2dVertex* vertex) {
  // For callers that have no use for the new vertex's id; it is received here and dropped.
  OvDbObjectId id;
  return appendVertex(id, vertex);
}

void OvDb2dPolyline::registerVertices() const { db::registerOwnedVertices(*this, mVertices); }

// Returns a heap object that the caller must delete. The iterator works on a list of raw pointers
// built now, so vertices appended later don't show up in it.
OvDbObjectIterator* OvDb2dPolyline::vertexIterator() const {
  return new OvDbObjectIterator(db::ownedVertexList(*this, mVertices));
}

// Appends one point and one bulge per vertex taken, so the two lists stay parallel. Spline control
// vertices are skipped: five vertices of which two are control vertices give three entries, and an
// index into these lists is then not an index into mVertices.
void OvDb2dPolyline::shape(std::vector<OvGePoint3d>& points, std::vector<double>& bulges) const {
  for (const auto& vertex : mVertices) {
    if (vertex->vertexType() == OvDb::k2dSplineCtlVertex) continue;
    OvGePoint3d p = vertex->position();
    // The vertex's own z is ignored; the polyline's elevation decides the height, so all points
    // lie in one plane.
    points.push_back(db::ecsToWorld(OvGePoint3d(p.x, p.y, mElevation), mNormal));
    bulges.push_back(vertex->bulge());
  }
}

namespace {

// The polyline's shape as a lightweight polyline, for the geometry queries.
std::unique_ptr<OvDbPolyline> lightweightOf(const std::vector<OvGePoint3d>& points, const std::vector<double>& bulges,
                                            const OvGeVector3d& normal, double elevation, bool closed) {
  // Undoes the step to world coordinates made in shape(), because addVertexAt() takes points in
  // the plane. Both must use the same normal, and bulges must be at least as long as points. The
  // result belongs to the caller and is not added to a database.
  auto polyline = std::make_unique<OvDbPolyline>();
  polyline->setNormal(normal);
  polyline->setElevation(elevation);
  polyline->setClosed(closed);
  for (size_t i = 0; i < points.size(); ++i) {
    OvGePoint3d ecs = db::worldToEcs(points[i], normal);
    polyline->addVertexAt(static_cast<unsigned int>(i), OvGePoint2d(ecs.x, ecs.y), bulges[i]);
  }
  return polyline;
}

}  // namespace

// The parameter is set to 0 even when there are no vertices and the status is an error.
Vorn::ErrorStatus OvDb2dPolyline::getStartParam(double& param) const {
  param = 0.0;
  return mVertices.empty() ? Vorn::eDegenerateGeometry : Vorn::eOK;
}

// Left to the lightweight polyline rather than derived from mVertices.size(), which also counts
// the control vertices that shape() drops.
Vorn::ErrorStatus OvDb2dPolyline::getEndParam(double& param) const {
  std::vector<OvGePoint3d> points;
  std::vector<double> bulges;
  shape(points, bulges);
  return lightweightOf(points, bulges, mNormal, mElevation, mClosed)->getEndParam(param);
}

// Parameter 0 is the first vertex that shape() returns, which need not be mVertices[0] when
// control vertices come first.
Vorn::ErrorStatus OvDb2dPolyline::getStartPoint(OvGePoint3d& point) const { return getPointAtParam(0.0, point); }

Vorn::ErrorStatus OvDb2dPolyline::getEndPoint(OvGePoint3d& point) const {
  std::vector<OvGePoint3d> points;
  std::vector<double> bulges;
  shape(points, bulges);
  return lightweightOf(points, bulges, mNormal, mElevation, mClosed)->getEndPoint(point);
}

Vorn::ErrorStatus OvDb2dPolyline::getPointAtParam(double param, OvGePoint3d& point) const {
  std::vector<OvGePoint3d> points;
  std::vector<double> bulges;
  shape(points, bulges);
  return lightweightOf(points, bulges, mNormal, mElevation, mClosed)->getPointAtParam(param, point);
}

// Header and vertices are read into locals and put in place after the last vertex, so a failed
// read partway keeps the polyline's old shape. The order mirrors dwgOutFields(): type, closed
// flag, elevation, normal, count, then the vertices.
Vorn::ErrorStatus OvDb2dPolyline::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbCurve::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  int16_t type = 0;
  bool closed = false;
  double elevation = 0.0;
  OvGeVector3d normal;
  int32_t count = 0;
  filer->readInt16(&type);
  filer->readBool(&closed);
  filer->readDouble(&elevation);
  filer->readVector3d(&normal);
  if (filer->readInt32(&count) != Vorn::eOK) return filer->filerStatus();
  // A negative count would skip the loop and replace the vertices with an empty list, so it is
  // refused.
  if (count < 0) return Vorn::eInvalidInput;
  std::vector<std::unique_ptr<OvDb2dVertex>> vertices;
  for (int32_t i = 0; i < count; ++i) {
    auto vertex = std::make_unique<OvDb2dVertex>();
    // On this early return the local list frees the vertices read so far.
    if (vertex->dwgInFields(filer) != Vorn::eOK) return filer->filerStatus();
    vertices.push_back(std::move(vertex));
  }
  mType = static_cast<OvDb::Poly2dType>(std::clamp<int16_t>(type, 0, 3));
  mClosed = closed;
  mElevation = elevation;
  mNormal = normal;
  // This assignment destroys the vertices held before. registerVertices() works on mVertices, so
  // it has to follow.
  mVertices = std::move(vertices);
  registerVertices();
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDb2dPolyline::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbCurve::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeInt16(static_cast<int16_t>(mType));
  filer->writeBool(mClosed);
  filer->writeDouble(mElevation);
  filer->writeVector3d(mNormal);
  // The count has to precede the vertices, as dwgInFields() uses it to know how many to read.
  filer->writeInt32(static_cast<int32_t>(mVertices.size()));
  for (const auto& vertex : mVertices) vertex->dwgOutFields(filer);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDb2dPolyline::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbCurve::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  if (!filer->atSubclassData(u"OvDb2dPolyline")) return filer->filerStatus();
  for (;;) {
    ovresbuf item;
    status = filer->readItem(&item);
    if (status != Vorn::eOK) break;
    const double* p = item.resval.rpoint;
    // The elevation travels as the z of a point whose x and y are not used; dxfOutFields() writes
    // them as 0.
    if (item.restype == OvDb::kDxfXCoord) mElevation = p[2];
    if (item.restype == OvDb::kDxfNormalX) db::unitNormal(OvGeVector3d(p[0], p[1], p[2]), mNormal);
    if (item.restype == kDxfFlags) {
      mClosed = (item.resval.rint & kClosed) != 0;
      // The spline bit wins over the curve-fit bit: 5 (1 + 4) reads as a closed cubic spline and 6
      // (2 + 4) as an open one. A value with neither bit is a simple polyline.
      mType = (item.resval.rint & kSplineFit)  ? OvDb::k2dCubicSplinePoly
              : (item.resval.rint & kCurveFit) ? OvDb::k2dFitCurvePoly
                                               : OvDb::k2dSimplePoly;
    }
  }
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDb2dPolyline::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbCurve::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(OvDb::kDxfSubclass, u"OvDb2dPolyline");
  filer->writeInt16(static_cast<OvDb::DxfCode>(kDxfFollowFlag), 1);
  filer->writePoint3d(OvDb::kDxfXCoord, OvGePoint3d(0.0, 0.0, mElevation));
  // Both spline types share one bit, so a closed quadratic and a closed cubic polyline each give 1
  // + 4 = 5.
  int16_t flags = (mClosed ? kClosed : 0) | (mType == OvDb::k2dFitCurvePoly ? kCurveFit : 0) |
                  (mType == OvDb::k2dQuadSplinePoly || mType == OvDb::k2dCubicSplinePoly ? kSplineFit : 0);
  filer->writeInt16(static_cast<OvDb::DxfCode>(kDxfFlags), flags);
  if (mNormal != OvGeVector3d::kZAxis) filer->writeVector3d(OvDb::kDxfNormalX, mNormal);
  // Written with dxfOut() rather than dxfOutFields(), since each vertex is an entity of its own in
  // a DXF file. The SEQEND record after the loop marks the end of the run and takes the polyline's
  // layer.
  for (const auto& vertex : mVertices) vertex->dxfOut(filer);
  filer->writeString(OvDb::kDxfStart, u"SEQEND");
  filer->writeString(OvDb::kDxfSubclass, u"OvDbEntity");
  filer->writeString(OvDb::kDxfLayerName, layer());
  return filer->filerStatus();
}

bool OvDb2dPolyline::subWorldDraw(OvGiWorldDraw* worldDraw) {
  std::vector<OvGePoint3d> points;
  std::vector<double> bulges;
  shape(points, bulges);
  return lightweightOf(points, bulges, mNormal, mElevation, mClosed)->worldDraw(worldDraw);
}

// planarTransform() turns the matrix into a 2D transform, a new normal and a new elevation for
// this plane. The vertices take the 2D part, and the polyline takes the other two after the loop.
Vorn::ErrorStatus OvDb2dPolyline::subTransformBy(const OvGeMatrix3d& transform) {
  db::PlanarTransform planar = db::planarTransform(transform, mNormal, mElevation);
  bool hasArcs = std::any_of(mVertices.begin(), mVertices.end(), [](const auto& v) { return v->bulge() != 0.0; });
  // A bulge describes a circular arc, which a non-uniform scale would make elliptic, and a bulge
  // can't hold that. The test comes before the first vertex is changed, so a refusal leaves the
  // polyline whole. A polyline with only straight segments passes.
  if (!planar.conformal && hasArcs) return Vorn::eCannotScaleNonUniformly;
  for (const auto& vertex : mVertices) {
    OvGePoint3d p = vertex->position();
    OvGePoint2d q(p.x, p.y);
    q.transformBy(planar.local);
    OvDbObject* object = vertex.get();
    // The vertex setters need write access. A vertex that has a database stub but isn't open for
    // write is opened here, and the flag remembers it, so a vertex that was already open for write
    // is not closed below.
    bool opened = OvDbObjectAccess::stub(object) != nullptr && !object->isWriteEnabled() &&
                  OvDbObjectAccess::open(object, OvDb::kForWrite) == Vorn::eOK;
    vertex->setPosition(OvGePoint3d(q.x, q.y, planar.elevation));
    // Mirroring reverses the way an arc turns, so a bulge of 0.5 becomes -0.5.
    if (planar.mirror) vertex->setBulge(-vertex->bulge());
    if (opened) object->close();
  }
  mNormal = planar.normal;
  mElevation = planar.elevation;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDb2dPolyline::subGetGeomExtents(OvDbExtents& extents) const {
  std::vector<OvGePoint3d> points;
  std::vector<double> bulges;
  shape(points, bulges);
  // Tests the collected points, not mVertices, so it also holds when every vertex is a control
  // vertex.
  if (points.empty()) return Vorn::eInvalidExtents;
  return lightweightOf(points, bulges, mNormal, mElevation, mClosed)->getGeomExtents(extents);
}

// One grip per vertex, control vertices included, so a grip index is an index into mVertices.
// Taking the points from shape() would shift the indices that subMoveGripPointsAt() depends on.
Vorn::ErrorStatus OvDb2dPolyline::subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray&, OvDbIntArray&) const {
  for (const auto& vertex : mVertices) {
    OvGePoint3d p = vertex->position();
    gripPoints.append(db::ecsToWorld(OvGePoint3d(p.x, p.y, mElevation), mNormal));
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDb2dPolyline::subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  // The offset is a direction, not a place, so it is converted by way of the origin. Only its x
  // and y are used below, which drops the part along the normal and keeps the vertices in the
  // plane.
  OvGeVector3d ecsOffset = db::worldToEcs(OvGePoint3d::kOrigin + offset, mNormal).asVector();
  // All indices are checked before the first move, so a bad one leaves every vertex where it was.
  for (int index : indices) {
    if (index < 0 || index >= static_cast<int>(mVertices.size())) return Vorn::eInvalidIndex;
  }
  for (int index : indices) {
    OvDb2dVertex* vertex = mVertices[static_cast<size_t>(index)].get();
    // The same temporary write access as in subTransformBy().
    bool opened = OvDbObjectAccess::stub(vertex) != nullptr && !vertex->isWriteEnabled() &&
                  OvDbObjectAccess::open(vertex, OvDb::kForWrite) == Vorn::eOK;
    OvGePoint3d p = vertex->position();
    vertex->setPosition(OvGePoint3d(p.x + ecsOffset.x, p.y + ecsOffset.y, p.z));
    if (opened) vertex->close();
  }
  return Vorn::eOK;
}

// The owned-object iterator.

OvDbObjectIterator::OvDbObjectIterator(std::vector<OvDbEntity*> entities) : mEntities(std::move(entities)) {}
OvDbObjectIterator::~OvDbObjectIterator() = default;

// The iterator holds plain pointers and does not own the entities. On an empty list atEnd gives
// index -1 and otherwise 0, and done() is true for both.
void OvDbObjectIterator::start(bool atEnd) { mIndex = atEnd ? static_cast<int>(mEntities.size()) - 1 : 0; }

bool OvDbObjectIterator::done() const { return mIndex < 0 || mIndex >= static_cast<int>(mEntities.size()); }

// Moves at least one place, then goes on past erased entities when skipErased is set: with entity
// 1 erased, a forward step from 0 lands on 2. done() is tested before the entity is looked at, so
// the list isn't read out of range. start() does no such skipping.
void OvDbObjectIterator::step(bool backwards, bool skipErased) {
  do {
    mIndex += backwards ? -1 : 1;
  } while (!done() && skipErased && mEntities[static_cast<size_t>(mIndex)]->isErased());
}

// Past either end the id is null, so callers can ask without testing done() first.
OvDbObjectId OvDbObjectIterator::objectId() const {
  return done() ? OvDbObjectId::kNull : mEntities[static_cast<size_t>(mIndex)]->objectId();
}

OvDbEntity* OvDbObjectIterator::entity() const { return done() ? nullptr : mEntities[static_cast<size_t>(mIndex)]; }

// The counterpart of shape(): it takes just the control vertices, raised to the elevation and
// turned into world points. The output is cleared first, so it is null whenever the status is not
// eOK.
Vorn::ErrorStatus OvDb2dPolyline::getSpline(OvDbSpline*& spline) const {
  spline = nullptr;
  const int degree = mType == OvDb::k2dQuadSplinePoly ? 2 : mType == OvDb::k2dCubicSplinePoly ? 3 : 0;
  if (degree == 0) return Vorn::eNotApplicable;
  OvGePoint3dArray points;
  for (const auto& vertex : mVertices) {
    if (vertex->vertexType() != OvDb::k2dSplineCtlVertex) continue;
    const OvGePoint3d p = vertex->position();
    points.append(db::ecsToWorld(OvGePoint3d(p.x, p.y, mElevation), mNormal));
  }
  // The closing point is not stored as a vertex, so it is repeated here: control points A, B, C
  // become A, B, C, A.
  if (mClosed && !points.isEmpty()) points.append(points.first());
  spline = db::clampedSpline(degree, points, mClosed);
  return spline != nullptr ? Vorn::eOK : Vorn::eNotApplicable;
}
