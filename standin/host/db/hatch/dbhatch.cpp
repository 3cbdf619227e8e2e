// OvDbHatch: properties, loops, pattern and gradient settings.
#include "host/dbhatch.h"

#include <algorithm>
#include <cmath>

#include "host/gecircarc2d.h"
#include "host/geinterval.h"
#include "host/gelineseg2d.h"
#include "host/genurbcurve2d.h"
#include "standin/common/text.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/entities/dbgeom.h"
#include "standin/host/db/hatch/dbhatchdata.h"

// Keeps the state of a hatch entity in mData and controls how it is read and changed. Boundaries
// come in as polyline vertices with bulges or as curve edges, are checked and copied into Loop
// values, and are flattened to polygons for drawing. Pattern settings work in two layers: base
// holds line families without angle and scale, and definitions is derived from base, or from the
// spacing for user-defined patterns. Changes to loops, style or pattern drop the cached lines,
// which evaluateHatch then has to compute again. Setters refuse bad arguments first, then ask
// assertWriteEnabled, then store.
STANDIN_DB_CONS_MEMBERS(OvDbHatch, OvDbEntity, u"HATCH")

namespace db = standin::host::db;
using Data = OvDbHatch::Data;

namespace {

// Samples per edge of a spline edge.
constexpr int kSplineSamples = 64;

// Turns one line family about the origin by angle, in radians, and scales it uniformly. The two
// operations commute, so a call with -angle and 1/scale undoes an earlier one, which
// setDefinitionsAsGiven relies on. With angle pi/2 and scale 2, an offset of (0, 1) becomes (-2,
// 0) and a dash of 0.5 becomes 1.
Data::Definition transformed(const Data::Definition& d, double angle, double scale) {
  double c = std::cos(angle), s = std::sin(angle);
  Data::Definition r;
  r.angle = d.angle + angle;
  r.baseX = (d.baseX * c - d.baseY * s) * scale;
  r.baseY = (d.baseX * s + d.baseY * c) * scale;
  r.offsetX = (d.offsetX * c - d.offsetY * s) * scale;
  r.offsetY = (d.offsetX * s + d.offsetY * c) * scale;
  for (double dash : d.dashes) r.dashes.push_back(dash * scale);
  return r;
}

bool finite(const OvGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Builds the loop in a local and moves it out after validation, so loop is untouched on failure.
// The polyline bit is forced on, whatever the caller passed, to keep type and isPolyline in
// agreement.
Vorn::ErrorStatus makePolylineLoop(int32_t type, const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges,
                                   Data::Loop& loop) {
  Data::Loop made;
  made.type = type | OvDbHatch::kPolyline;
  made.isPolyline = true;
  made.vertices.assign(vertices.begin(), vertices.end());
  made.bulges.assign(bulges.begin(), bulges.end());
  if (!made.isValidPolyline()) return Vorn::eInvalidInput;
  loop = std::move(made);
  return Vorn::eOK;
}

// Edge i is described by edgePtrs[i] and edgeTypes[i] together. loop is filled along the way, so
// after a failure it may hold some of the edges; insertLoopAt passes a local and drops it in that
// case.
Vorn::ErrorStatus makeEdgeLoop(int32_t type, const OvGeVoidPointerArray& edgePtrs, const OvGeIntArray& edgeTypes,
                               Data::Loop& loop) {
  if (edgePtrs.isEmpty() || edgePtrs.length() != edgeTypes.length()) return Vorn::eInvalidInput;
  loop.type = type & ~OvDbHatch::kPolyline;
  loop.isPolyline = false;
  for (int i = 0; i < edgePtrs.length(); ++i) {
    // A void pointer carries no type and the cast cannot check it, so it must really point to an
    // OvGeCurve2d. The type() comparison further down then rejects a curve whose class does not
    // match its declared edge type.
    auto* curve = static_cast<const OvGeCurve2d*>(edgePtrs[i]);
    if (curve == nullptr) return Vorn::eInvalidInput;
    OvGe::EntityId expected;
    switch (edgeTypes[i]) {
      case OvDbHatch::kLine:
        expected = OvGe::kLineSeg2d;
        break;
      case OvDbHatch::kCirArc:
        expected = OvGe::kCircArc2d;
        break;
      case OvDbHatch::kSpline:
        expected = OvGe::kNurbCurve2d;
        break;
      case OvDbHatch::kEllArc:
        return Vorn::eNotImplementedYet;
      default:
        return Vorn::eInvalidInput;
    }
    if (curve->type() != expected) return Vorn::eInvalidInput;
    // The loop owns a clone, so the caller keeps its own curve and may change or delete it
    // afterwards.
    loop.edges.emplace_back(static_cast<OvGeCurve2d*>(curve->copy()));
    loop.edgeTypes.push_back(edgeTypes[i]);
  }
  return Vorn::eOK;
}

// Drops a point equal to the one just before it, so that neighbouring segments can both supply
// their shared corner.
void appendDistinct(std::vector<OvGePoint2d>& polygon, const OvGePoint2d& p) {
  if (polygon.empty() || !polygon.back().isEqualTo(p)) polygon.push_back(p);
}

}  // namespace

// Loop data.

Data::Loop Data::Loop::copy() const {
  Loop loop;
  loop.type = type;
  loop.isPolyline = isPolyline;
  loop.vertices = vertices;
  loop.bulges = bulges;
  for (const auto& edge : edges) loop.edges.emplace_back(static_cast<OvGeCurve2d*>(edge->copy()));
  loop.edgeTypes = edgeTypes;
  return loop;
}

// In an edge loop anything but a line counts, splines included. In a polyline a bulge smaller in
// size than kStraightBulge passes as straight. subTransformBy uses the answer to refuse uneven
// scaling.
bool Data::Loop::hasArcs() const {
  if (!isPolyline) return std::any_of(edgeTypes.begin(), edgeTypes.end(), [](int t) { return t != kLine; });
  return std::any_of(bulges.begin(), bulges.end(), [](double b) { return std::fabs(b) >= db::kStraightBulge; });
}

// Bulges are optional, but when present there is one per vertex, since bulge i belongs to the
// segment from vertex i to the next. Two vertices are enough, as two bulged segments can enclose
// an area.
bool Data::Loop::isValidPolyline() const {
  if (vertices.size() < 2 || (!bulges.empty() && bulges.size() != vertices.size())) return false;
  return std::all_of(vertices.begin(), vertices.end(), [](const OvGePoint2d& p) { return finite(p); }) &&
         std::all_of(bulges.begin(), bulges.end(), [](double b) { return std::isfinite(b); });
}

// Flattens the loop to a polygon that is closed implicitly: the last point joins the first and is
// not repeated. Coinciding points can leave fewer than three, so subWorldDraw tests the size
// before it makes a face.
std::vector<OvGePoint2d> Data::Loop::polygon() const {
  std::vector<OvGePoint2d> points;
  if (isPolyline) {
    size_t n = vertices.size();
    for (size_t i = 0; i < n; ++i) {
      std::vector<OvGePoint2d> segment;
      db::tessellateSegment(vertices[i], vertices[(i + 1) % n], bulges.empty() ? 0.0 : bulges[i], segment);
      for (const OvGePoint2d& p : segment) appendDistinct(points, p);
    }
  } else {
    for (size_t e = 0; e < edges.size(); ++e) {
      OvGeInterval range;
      edges[e]->getInterval(range);
      double lower = range.lowerBound(), upper = range.upperBound();
      int steps = 1;
      if (edgeTypes[e] == kCirArc) {
        // 64 steps a turn; an arc read from a file may span anything, or a
        // span that is not a number: at most a few turns' steps, else two.
        double span = std::ceil((upper - lower) / (db::kTwoPi / 64.0));
        // A full turn gives 64 steps, a quarter turn 16. The finite test comes before the cast
        // because converting NaN or infinity to int is undefined.
        steps = std::isfinite(span) ? static_cast<int>(std::clamp(span, 2.0, 1024.0)) : 2;
      } else if (edgeTypes[e] == kSpline) {
        steps = kSplineSamples;
      }
      // i stops short of steps, leaving the edge's end point to the following edge. Four steps
      // over 0 to 1 give the parameters 0, 0.25, 0.5 and 0.75.
      for (int i = 0; i < steps; ++i) appendDistinct(points, edges[e]->evalPoint(lower + (upper - lower) * i / steps));
    }
  }
  while (points.size() > 1 && points.back().isEqualTo(points.front())) points.pop_back();
  return points;
}

std::vector<std::vector<OvGePoint2d>> Data::polygons() const {
  std::vector<std::vector<OvGePoint2d>> result;
  for (const Loop& loop : loops) result.push_back(loop.polygon());
  return result;
}

// kIgnore keeps the outermost loops only (those marked external or
// outermost, else the first).
std::vector<std::vector<OvGePoint2d>> Data::fillPolygons() const {
  // The other styles return all loops and leave nesting to the caller, which subWorldDraw settles
  // by depth.
  if (style != kIgnore) return polygons();
  std::vector<std::vector<OvGePoint2d>> result;
  for (const Loop& loop : loops) {
    if (loop.type & (kExternal | kOutermost)) result.push_back(loop.polygon());
  }
  if (result.empty() && !loops.empty()) result.push_back(loops.front().polygon());
  return result;
}

// evaluated is cleared along with the lines because an empty vector could also be the result of a
// finished evaluation.
void Data::invalidateLines() {
  lines.clear();
  evaluated = false;
}

// Call this after changing the type, angle, scale, spacing or doubling. A solid hatch ends up with
// no definitions. User-defined families come from angle, spacing and doubling and ignore base. The
// others are made afresh from base, so repeated changes of angle or scale do not pile up.
void Data::rebuildDefinitions() {
  definitions.clear();
  if (!solid) {
    if (patternType == kUserDefined) {
      for (int family = 0; family < (patternDouble ? 2 : 1); ++family) {
        double angle = patternAngle + family * M_PI / 2.0;
        // The offset is perpendicular to the lines and patternSpace long. At angle 0 and spacing 2
        // the first family steps by (0, 2) and the doubled one, at pi/2, by (-2, 0).
        Definition d;
        d.angle = angle;
        d.offsetX = -std::sin(angle) * patternSpace;
        d.offsetY = std::cos(angle) * patternSpace;
        definitions.push_back(d);
      }
    } else {
      for (const Definition& d : base) definitions.push_back(transformed(d, patternAngle, patternScale));
    }
  }
  invalidateLines();
}

// Takes finished families, with angle and scale already applied, as dxfInFields reads them and
// subTransformBy makes them. The current patternAngle and patternScale are taken out again to
// recover base, so both must be set before the call; later setters can then rebuild from base. At
// scale 2, a given dash of 3 goes into base as 1.5.
void Data::setDefinitionsAsGiven(std::vector<Definition> given) {
  base.clear();
  for (const Definition& d : given) base.push_back(transformed(d, -patternAngle, 1.0 / patternScale));
  definitions = std::move(given);
  invalidateLines();
}

// The hatch.

OvDbHatch::OvDbHatch() : mData(std::make_unique<Data>()) {}
OvDbHatch::~OvDbHatch() = default;

double OvDbHatch::elevation() const { return mData->elevation; }

// The cached lines are flat and get their elevation when toWorld converts them, so they stay valid
// here. The same holds for the normal.
Vorn::ErrorStatus OvDbHatch::setElevation(double elevation) {
  if (!std::isfinite(elevation)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mData->elevation = elevation;
  return status;
}

OvGeVector3d OvDbHatch::normal() const { return mData->normal; }

Vorn::ErrorStatus OvDbHatch::setNormal(const OvGeVector3d& normal) {
  OvGeVector3d unit;
  Vorn::ErrorStatus status = db::unitNormal(normal, unit);
  if (status == Vorn::eOK) status = assertWriteEnabled();
  if (status == Vorn::eOK) mData->normal = unit;
  return status;
}

bool OvDbHatch::associative() const { return mData->associative; }

Vorn::ErrorStatus OvDbHatch::setAssociative(bool associative) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mData->associative = associative;
  return status;
}

OvDbHatch::HatchStyle OvDbHatch::hatchStyle() const { return mData->style; }

Vorn::ErrorStatus OvDbHatch::setHatchStyle(HatchStyle style) {
  if (style < kNormal || style > kIgnore) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) {
    mData->style = style;
    mData->invalidateLines();
  }
  return status;
}

OvDbHatch::HatchObjectType OvDbHatch::hatchObjectType() const { return mData->objectType; }

Vorn::ErrorStatus OvDbHatch::setHatchObjectType(HatchObjectType type) {
  if (type != kHatchObject && type != kGradientObject) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mData->objectType = type;
  return status;
}

bool OvDbHatch::isSolidFill() const { return mData->solid; }

int OvDbHatch::numLoops() const { return static_cast<int>(mData->loops.size()); }

// An index out of range gives 0, which an edge loop without flags returns as well; compare with
// numLoops to tell them apart.
int32_t OvDbHatch::loopTypeAt(int index) const {
  return index >= 0 && index < numLoops() ? mData->loops[static_cast<size_t>(index)].type : 0;
}

Vorn::ErrorStatus OvDbHatch::getLoopAt(int index, int32_t& loopType, OvGePoint2dArray& vertices,
                                       OvGeDoubleArray& bulges) const {
  if (index < 0 || index >= numLoops()) return Vorn::eInvalidIndex;
  const Data::Loop& loop = mData->loops[static_cast<size_t>(index)];
  if (!loop.isPolyline) return Vorn::eNotApplicable;
  loopType = loop.type;
  vertices.setLogicalLength(0);
  bulges.setLogicalLength(0);
  for (const OvGePoint2d& p : loop.vertices) vertices.append(p);
  for (double b : loop.bulges) bulges.append(b);
  return Vorn::eOK;
}

// The pointers handed out still belong to the hatch. The caller must not delete them, and they
// dangle once the loop is removed or dxfInFields replaces the data.
Vorn::ErrorStatus OvDbHatch::getLoopAt(int index, int32_t& loopType, OvGeVoidPointerArray& edgePtrs,
                                       OvGeIntArray& edgeTypes) const {
  if (index < 0 || index >= numLoops()) return Vorn::eInvalidIndex;
  const Data::Loop& loop = mData->loops[static_cast<size_t>(index)];
  if (loop.isPolyline) return Vorn::eNotApplicable;
  loopType = loop.type;
  edgePtrs.setLogicalLength(0);
  edgeTypes.setLogicalLength(0);
  for (size_t i = 0; i < loop.edges.size(); ++i) {
    edgePtrs.append(loop.edges[i].get());
    edgeTypes.append(loop.edgeTypes[i]);
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbHatch::appendLoop(int32_t loopType, const OvGePoint2dArray& vertices,
                                        const OvGeDoubleArray& bulges) {
  return insertLoopAt(numLoops(), loopType, vertices, bulges);
}

Vorn::ErrorStatus OvDbHatch::appendLoop(int32_t loopType, const OvGeVoidPointerArray& edgePtrs,
                                        const OvGeIntArray& edgeTypes) {
  return insertLoopAt(numLoops(), loopType, edgePtrs, edgeTypes);
}

// index may equal numLoops, which appends. The loop is built and checked before write access is
// asked for, so bad input changes nothing. Loops behind the new one move up an index, and their
// stretch point numbers shift too.
Vorn::ErrorStatus OvDbHatch::insertLoopAt(int index, int32_t loopType, const OvGePoint2dArray& vertices,
                                          const OvGeDoubleArray& bulges) {
  if (index < 0 || index > numLoops()) return Vorn::eInvalidIndex;
  Data::Loop loop;
  Vorn::ErrorStatus status = makePolylineLoop(loopType, vertices, bulges, loop);
  if (status == Vorn::eOK) status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  mData->loops.insert(mData->loops.begin() + index, std::move(loop));
  mData->invalidateLines();
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbHatch::insertLoopAt(int index, int32_t loopType, const OvGeVoidPointerArray& edgePtrs,
                                          const OvGeIntArray& edgeTypes) {
  if (index < 0 || index > numLoops()) return Vorn::eInvalidIndex;
  Data::Loop loop;
  Vorn::ErrorStatus status = makeEdgeLoop(loopType, edgePtrs, edgeTypes, loop);
  if (status == Vorn::eOK) status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  mData->loops.insert(mData->loops.begin() + index, std::move(loop));
  mData->invalidateLines();
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbHatch::removeLoopAt(int index) {
  if (index < 0 || index >= numLoops()) return Vorn::eInvalidIndex;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  mData->loops.erase(mData->loops.begin() + index);
  mData->invalidateLines();
  return Vorn::eOK;
}

// Pattern.

OvDbHatch::HatchPatternType OvDbHatch::patternType() const { return mData->patternType; }

const WCHAR* OvDbHatch::patternName() const { return mData->patternName.kwszPtr(); }

// The pattern is looked up into a local first, so an unknown name leaves the hatch as it was.
// SOLID matches in any letter case, whatever the type, and needs no definitions. A user-defined
// type stores its name without a lookup. Type, solid flag and base must be in place before
// rebuildDefinitions, which reads all three.
Vorn::ErrorStatus OvDbHatch::setPattern(HatchPatternType type, const WCHAR* name) {
  if (name == nullptr || type < kUserDefined || type > kCustomDefined) return Vorn::eInvalidInput;
  bool solid = standin::equalNoCase(name, u"SOLID");
  std::vector<Data::Definition> base;
  if (!solid && type != kUserDefined && !db::predefinedPattern(name, base)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  mData->patternType = type;
  mData->patternName = name;
  mData->solid = solid;
  mData->base = std::move(base);
  mData->rebuildDefinitions();
  return Vorn::eOK;
}

double OvDbHatch::patternAngle() const { return mData->patternAngle; }

Vorn::ErrorStatus OvDbHatch::setPatternAngle(double angle) {
  if (!std::isfinite(angle)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) {
    mData->patternAngle = angle;
    mData->rebuildDefinitions();
  }
  return status;
}

double OvDbHatch::patternSpace() const { return mData->patternSpace; }

// Written as !(space > 0.0) so that NaN is refused along with zero and negative values. Spacing
// shapes user-defined patterns; for the others the rebuild gives the same definitions again.
Vorn::ErrorStatus OvDbHatch::setPatternSpace(double space) {
  if (!(space > 0.0) || !std::isfinite(space)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) {
    mData->patternSpace = space;
    mData->rebuildDefinitions();
  }
  return status;
}

double OvDbHatch::patternScale() const { return mData->patternScale; }

// Zero is refused because setDefinitionsAsGiven divides by the scale.
Vorn::ErrorStatus OvDbHatch::setPatternScale(double scale) {
  if (!(scale > 0.0) || !std::isfinite(scale)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) {
    mData->patternScale = scale;
    mData->rebuildDefinitions();
  }
  return status;
}

bool OvDbHatch::patternDouble() const { return mData->patternDouble; }

Vorn::ErrorStatus OvDbHatch::setPatternDouble(bool isDouble) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) {
    mData->patternDouble = isDouble;
    mData->rebuildDefinitions();
  }
  return status;
}

int OvDbHatch::numPatternDefinitions() const { return static_cast<int>(mData->definitions.size()); }

Vorn::ErrorStatus OvDbHatch::getPatternDefinitionAt(int index, double& angle, double& baseX, double& baseY,
                                                    double& offsetX, double& offsetY, OvGeDoubleArray& dashes) const {
  if (index < 0 || index >= numPatternDefinitions()) return Vorn::eInvalidIndex;
  const Data::Definition& d = mData->definitions[static_cast<size_t>(index)];
  angle = d.angle;
  baseX = d.baseX;
  baseY = d.baseY;
  offsetX = d.offsetX;
  offsetY = d.offsetY;
  dashes.setLogicalLength(0);
  for (double dash : d.dashes) dashes.append(dash);
  return Vorn::eOK;
}

// Gradient.

Vorn::ErrorStatus OvDbHatch::setGradient(GradientPatternType type, const WCHAR* name) {
  if (name == nullptr || (type != kPreDefinedGradient && type != kUserDefinedGradient)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) {
    mData->gradientType = type;
    mData->gradientName = name;
  }
  return status;
}

OvDbHatch::GradientPatternType OvDbHatch::gradientType() const { return mData->gradientType; }
const WCHAR* OvDbHatch::gradientName() const { return mData->gradientName.kwszPtr(); }
double OvDbHatch::gradientAngle() const { return mData->gradientAngle; }
float OvDbHatch::gradientShift() const { return mData->gradientShift; }
bool OvDbHatch::getGradientOneColorMode() const { return mData->gradientOneColor; }
float OvDbHatch::getShadeTintValue() const { return mData->shadeTint; }

Vorn::ErrorStatus OvDbHatch::setGradientAngle(double angle) {
  if (!std::isfinite(angle)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mData->gradientAngle = angle;
  return status;
}

Vorn::ErrorStatus OvDbHatch::setGradientShift(float shift) {
  if (!std::isfinite(shift)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mData->gradientShift = shift;
  return status;
}

Vorn::ErrorStatus OvDbHatch::setGradientOneColorMode(bool oneColor) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mData->gradientOneColor = oneColor;
  return status;
}

Vorn::ErrorStatus OvDbHatch::setShadeTintValue(float value) {
  if (!std::isfinite(value)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mData->shadeTint = value;
  return status;
}

// colors[i] and values[i] belong together, so both vectors are replaced in one call and stay
// equally long. A count of 0 accepts null pointers and clears them.
Vorn::ErrorStatus OvDbHatch::setGradientColors(unsigned int count, const OvCmColor* colors, const float* values) {
  if (count > 0 && (colors == nullptr || values == nullptr)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  mData->gradientColors.assign(colors, colors + count);
  mData->gradientValues.assign(values, values + count);
  return Vorn::eOK;
}

// The arrays are allocated with new[] and pass to the caller, who must release them with delete[];
// without colours both come back null. The second copy depends on gradientValues being as long as
// gradientColors, which setGradientColors and dxfInFields keep up.
Vorn::ErrorStatus OvDbHatch::getGradientColors(unsigned int& count, OvCmColor*& colors, float*& values) const {
  count = static_cast<unsigned int>(mData->gradientColors.size());
  colors = nullptr;
  values = nullptr;
  if (count == 0) return Vorn::eOK;
  colors = new OvCmColor[count];
  values = new float[count];
  std::copy(mData->gradientColors.begin(), mData->gradientColors.end(), colors);
  std::copy(mData->gradientValues.begin(), mData->gradientValues.end(), values);
  return Vorn::eOK;
}
