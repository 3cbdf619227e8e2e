// OvDbHatch: drawing and the editing protocol.
#include <algorithm>
#include <cmath>

#include "host/dbcoords.h"
#include "host/dbextents.h"
#include "host/dbline.h"
#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "host/gigeometry.h"
#include "standin/host/db/entities/dbgeom.h"
#include "standin/host/db/hatch/dbhatchdata.h"

namespace db = standin::host::db;
using Data = OvDbHatch::Data;

namespace {

// Loops and pattern lines are stored in the hatch plane. This lifts a point to the elevation and
// turns it into world space by the normal.
OvGePoint3d toWorld(const Data& d, const OvGePoint2d& p) {
  return db::ecsToWorld(OvGePoint3d(p.x, p.y, d.elevation), d.normal);
}

// Nesting depth of each polygon (how many others hold its first point).
std::vector<int> depths(const std::vector<std::vector<OvGePoint2d>>& polygons) {
  std::vector<int> result(polygons.size(), 0);
  for (size_t i = 0; i < polygons.size(); ++i) {
    if (polygons[i].empty()) continue;
    for (size_t j = 0; j < polygons.size(); ++j) {
      // Fewer than three points enclose nothing. Testing a single point is enough as long as loops
      // do not cross. Three nested squares get depths 0, 1 and 2.
      if (j != i && polygons[j].size() >= 3 && db::insidePolygon(polygons[j], polygons[i].front())) ++result[i];
    }
  }
  return result;
}

// The line direction goes through the matrix as a unit vector, so its new length is the stretch
// along the line, which the dashes take on. If local doubles x alone, a family at angle 0 turns a
// dash of 0.5 into 1, while one at pi/2 keeps 0.5. The base is a point and follows a translation;
// the offset is a vector and does not.
Data::Definition transformedDefinition(const Data::Definition& d, const OvGeMatrix2d& local) {
  OvGeVector2d direction(std::cos(d.angle), std::sin(d.angle));
  direction.transformBy(local);
  OvGePoint2d base(d.baseX, d.baseY);
  base.transformBy(local);
  OvGeVector2d offset(d.offsetX, d.offsetY);
  offset.transformBy(local);
  Data::Definition r;
  r.angle = std::atan2(direction.y, direction.x);
  r.baseX = base.x;
  r.baseY = base.y;
  r.offsetX = offset.x;
  r.offsetY = offset.y;
  double stretch = direction.length();
  for (double dash : d.dashes) r.dashes.push_back(dash * stretch);
  return r;
}

}  // namespace

// A solid fill is one shell: each loop a face, loops at odd depth holes.
bool OvDbHatch::subWorldDraw(OvGiWorldDraw* worldDraw) {
  Data& d = data();
  if (worldDraw == nullptr || d.loops.empty()) return true;
  OvGiWorldGeometry& geometry = worldDraw->geometry();
  if (d.solid || d.objectType == kGradientObject) {
    std::vector<std::vector<OvGePoint2d>> polygons = d.fillPolygons();
    std::vector<int> depth = depths(polygons);
    std::vector<OvGePoint3d> vertices;
    std::vector<int32_t> faces;
    for (size_t i = 0; i < polygons.size(); ++i) {
      if (polygons[i].size() < 3) continue;
      int32_t count = static_cast<int32_t>(polygons[i].size());
      // A face is a count followed by its vertex indices, and a negative count marks a hole. A
      // square with a triangle inside gives 4, 0, 1, 2, 3, -3, 4, 5, 6.
      faces.push_back(depth[i] % 2 == 0 ? count : -count);
      for (const OvGePoint2d& p : polygons[i]) {
        faces.push_back(static_cast<int32_t>(vertices.size()));
        vertices.push_back(toWorld(d, p));
      }
    }
    if (!vertices.empty()) {
      geometry.shell(static_cast<uint32_t>(vertices.size()), vertices.data(), static_cast<uint32_t>(faces.size()),
                     faces.data());
    }
    return true;
  }
  if (!d.evaluated) evaluateHatch();
  for (const Data::Line& line : d.lines) {
    if (worldDraw->regenAbort()) break;
    OvGePoint3d points[2] = {toWorld(d, line.start), toWorld(d, line.end)};
    geometry.polyline(2, points);
  }
  return true;
}

Vorn::ErrorStatus OvDbHatch::subTransformBy(const OvGeMatrix3d& transform) {
  Data& d = data();
  db::PlanarTransform planar = db::planarTransform(transform, d.normal, d.elevation);
  bool hasArcs = std::any_of(d.loops.begin(), d.loops.end(), [](const Data::Loop& loop) { return loop.hasArcs(); });
  // Uneven scaling would turn a circular arc into an elliptic one, which a bulge cannot express.
  // The refusal comes before anything has been changed.
  if (!planar.conformal && hasArcs) return Vorn::eCannotScaleNonUniformly;
  for (Data::Loop& loop : d.loops) {
    for (OvGePoint2d& p : loop.vertices) p.transformBy(planar.local);
    // A mirror reverses the turning direction, which the sign of the bulge holds.
    if (planar.mirror) {
      for (double& b : loop.bulges) b = -b;
    }
    for (auto& edge : loop.edges) edge->transformBy(planar.local);
  }
  std::vector<Data::Definition> definitions;
  // The families are transformed directly because patternAngle and patternScale cannot express an
  // uneven scale; those two are updated in the conformal case below.
  for (const Data::Definition& definition : d.definitions) {
    definitions.push_back(transformedDefinition(definition, planar.local));
  }
  if (planar.conformal) {
    OvGeVector2d xAxis(1.0, 0.0);
    xAxis.transformBy(planar.local);
    d.patternAngle = db::normalizeAngle(d.patternAngle + std::atan2(xAxis.y, xAxis.x));
    d.patternScale *= planar.scale;
    d.patternSpace *= planar.scale;
  }
  // The flag is read first because setDefinitionsAsGiven clears it. That call must also follow the
  // update of patternAngle and patternScale, which it takes out of the new definitions.
  bool wasEvaluated = d.evaluated;
  d.setDefinitionsAsGiven(std::move(definitions));
  d.normal = planar.normal;
  d.elevation = planar.elevation;
  return wasEvaluated ? evaluateHatch() : Vorn::eOK;
}

Vorn::ErrorStatus OvDbHatch::subGetGeomExtents(OvDbExtents& extents) const {
  const Data& d = data();
  if (d.loops.empty()) return Vorn::eInvalidExtents;
  OvGeVector3d xAxis, yAxis;
  db::ecsAxes(d.normal, xAxis, yAxis);
  for (const Data::Loop& loop : d.loops) {
    if (!loop.isPolyline) {
      for (const OvGePoint2d& p : loop.polygon()) extents.addPoint(toWorld(d, p));
      continue;
    }
    size_t n = loop.vertices.size();
    for (size_t i = 0; i < n; ++i) {
      extents.addPoint(toWorld(d, loop.vertices[i]));
      double bulge = loop.bulges.empty() ? 0.0 : loop.bulges[i];
      if (std::fabs(bulge) < db::kStraightBulge) continue;
      db::BulgeArc arc = db::bulgeArc(loop.vertices[i], loop.vertices[(i + 1) % n], bulge);
      // The extents call gets a start and a span without sign, so a clockwise arc is entered from
      // its other end: start pi/2 with sweep -pi/2 becomes start 0 and span pi/2.
      double start = arc.sweep >= 0 ? arc.startAngle : arc.startAngle + arc.sweep;
      db::addEllipticExtents(extents, toWorld(d, arc.center), xAxis * arc.radius, yAxis * arc.radius, start,
                             std::fabs(arc.sweep));
    }
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbHatch::subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray&, OvDbIntArray&) const {
  const Data& d = data();
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const auto& polygon : d.polygons()) {
    for (const OvGePoint2d& p : polygon) {
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
  }
  // Without points the minimum is still above the maximum, and no grip is added. Otherwise the
  // grip is the centre of the box: corners (0, 0) and (10, 4) give (5, 2).
  if (!(minX <= maxX)) return Vorn::eOK;
  gripPoints.append(toWorld(d, OvGePoint2d((minX + maxX) / 2.0, (minY + maxY) / 2.0)));
  return Vorn::eOK;
}

// Index 0 is the single grip and moves the whole hatch. The indices are checked before anything
// moves, and the translation is applied once however often 0 is listed.
Vorn::ErrorStatus OvDbHatch::subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  for (int index : indices) {
    if (index != 0) return Vorn::eInvalidIndex;
  }
  return indices.isEmpty() ? Vorn::eOK : subTransformBy(OvGeMatrix3d::translation(offset));
}

// The order is a contract with subMoveStretchPointsAt: loop by loop, one point per vertex or one
// per edge start. Both must count alike for an index to find its vertex.
Vorn::ErrorStatus OvDbHatch::subGetStretchPoints(OvGePoint3dArray& stretchPoints) const {
  const Data& d = data();
  for (const Data::Loop& loop : d.loops) {
    for (const OvGePoint2d& p : loop.vertices) stretchPoints.append(toWorld(d, p));
    for (const auto& edge : loop.edges) {
      OvGeInterval range;
      edge->getInterval(range);
      stretchPoints.append(toWorld(d, edge->evalPoint(range.lowerBound())));
    }
  }
  return Vorn::eOK;
}

// Polyline loops move their vertices; edge loops have no movable stretch points.
Vorn::ErrorStatus OvDbHatch::subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  Data& d = data();
  OvGeVector3d ecs = offset;
  ovdbWcs2Ecs(offset, ecs, d.normal);
  // Targets are collected first, so a bad index is refused before a vertex has moved. With loops
  // of 4 and 3 vertices, index 5 leaves 1 after subtracting 4: vertex 1 of the second loop.
  std::vector<std::pair<size_t, size_t>> targets;
  for (int index : indices) {
    if (index < 0) return Vorn::eInvalidIndex;
    size_t remaining = static_cast<size_t>(index);
    bool found = false;
    for (size_t l = 0; l < d.loops.size() && !found; ++l) {
      size_t count = d.loops[l].isPolyline ? d.loops[l].vertices.size() : d.loops[l].edges.size();
      if (remaining < count) {
        if (!d.loops[l].isPolyline) return Vorn::eNotApplicable;
        targets.emplace_back(l, remaining);
        found = true;
      } else {
        remaining -= count;
      }
    }
    if (!found) return Vorn::eInvalidIndex;
  }
  // Movement along the normal is dropped, as loops are flat. Bulges stay, so an arc keeps its
  // included angle while its chord changes.
  for (const auto& [loop, vertex] : targets) d.loops[loop].vertices[vertex] += OvGeVector2d(ecs.x, ecs.y);
  bool wasEvaluated = d.evaluated;
  d.invalidateLines();
  return wasEvaluated ? evaluateHatch() : Vorn::eOK;
}

Vorn::ErrorStatus OvDbHatch::subExplode(OvDbVoidPtrArray& entitySet) const {
  const Data& d = data();
  if (d.solid || d.objectType == kGradientObject) return Vorn::eNotApplicable;
  std::vector<Data::Line> lines = d.lines;
  // Computing the lines fills the cache of a const hatch, hence the cast; d refers to the same
  // data and sees the result. A failure returns before an entity is appended.
  if (!d.evaluated) {
    OvDbHatch* self = const_cast<OvDbHatch*>(this);
    Vorn::ErrorStatus status = self->evaluateHatch();
    if (status != Vorn::eOK) return status;
    lines = d.lines;
  }
  for (const Data::Line& line : lines) {
    // The new lines are handed over through entitySet, and nothing here deletes them.
    auto* entity = new OvDbLine(toWorld(d, line.start), toWorld(d, line.end));
    entity->setNormal(d.normal);
    entity->setPropertiesFrom(this);
    entitySet.append(entity);
  }
  return Vorn::eOK;
}
