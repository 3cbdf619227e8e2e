// OvDbHatch: DWG and DXF filing.
#include <cmath>

#include "host/dbfiler.h"
#include "host/gecircarc2d.h"
#include "host/geinterval.h"
#include "host/geknotvector.h"
#include "host/gelineseg2d.h"
#include "host/genurbcurve2d.h"
#include "standin/host/db/entities/dbgeom.h"
#include "standin/host/db/hatch/dbhatchdata.h"

namespace db = standin::host::db;
using Data = OvDbHatch::Data;

namespace {

// Stores a hatch in a DWG record, restores it from one, and writes it out as DXF groups. The DWG
// writer and reader are mirror images: values carry no tags, so dwgInFields must take the fields
// in exactly the order and width in which dwgOutFields puts them, and the helper pairs for
// definitions and edges follow the same rule. Reading fills a separate Data that replaces the
// hatch's own only after the whole record has been accepted. DXF output goes through its own edge
// writer, because arcs and pattern angles take another form there.
constexpr double kDegrees = 180.0 / M_PI;

OvDb::DxfCode code(int value) { return static_cast<OvDb::DxfCode>(value); }

// DWG helpers.

void writeDefinitions(OvDbDwgFiler* filer, const std::vector<Data::Definition>& definitions) {
  // Each definition is five doubles, a dash count and the dashes; readDefinitions relies on this
  // order. A line family without dashes writes the count 0 and nothing after it.
  filer->writeInt32(static_cast<int32_t>(definitions.size()));
  for (const Data::Definition& d : definitions) {
    for (double value : {d.angle, d.baseX, d.baseY, d.offsetX, d.offsetY}) filer->writeDouble(value);
    filer->writeInt32(static_cast<int32_t>(d.dashes.size()));
    for (double dash : d.dashes) filer->writeDouble(dash);
  }
}

// Reads count values one by one, appending each, and stops at the first read
// that fails: a count from the record never sizes anything by itself.
template <class T, class Append>
bool readEach(OvDbDwgFiler* filer, int32_t count, Vorn::ErrorStatus (OvDbDwgFiler::*read)(T*), Append append) {
  // A negative count runs no iteration and returns true, so callers have to refuse negative counts
  // themselves before calling.
  for (int32_t i = 0; i < count; ++i) {
    T value{};
    if ((filer->*read)(&value) != Vorn::eOK) return false;
    append(value);
  }
  return true;
}

// Appends to the vector without emptying it, so the caller passes a fresh one. False means either
// a failed read or a negative count; the caller tells them apart by the filer's status.
bool readDefinitions(OvDbDwgFiler* filer, std::vector<Data::Definition>& definitions) {
  int32_t count = 0;
  if (filer->readInt32(&count) != Vorn::eOK || count < 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    Data::Definition d;
    for (double* value : {&d.angle, &d.baseX, &d.baseY, &d.offsetX, &d.offsetY}) filer->readDouble(value);
    int32_t dashes = 0;
    if (filer->readInt32(&dashes) != Vorn::eOK || dashes < 0) return false;
    // The results of the five doubles above are not looked at, so the filer's status is asked here
    // too, before the definition is kept. This also covers a definition with no dashes, where
    // readEach reads nothing and returns true.
    if (!readEach(filer, dashes, &OvDbDwgFiler::readDouble, [&](double dash) { d.dashes.push_back(dash); }) ||
        filer->filerStatus() != Vorn::eOK)
      return false;
    definitions.push_back(std::move(d));
  }
  return true;
}

// The type decides both the layout and the static_cast, so it must match the real class of the
// edge. Any type other than a line or an arc is taken to be a spline. The type goes first because
// readEdge chooses its branch by it.
void writeEdge(OvDbDwgFiler* filer, const OvGeCurve2d& edge, int type) {
  filer->writeInt32(type);
  if (type == OvDbHatch::kLine) {
    const auto& line = static_cast<const OvGeLineSeg2d&>(edge);
    filer->writePoint2d(line.startPoint());
    filer->writePoint2d(line.endPoint());
  } else if (type == OvDbHatch::kCirArc) {
    const auto& arc = static_cast<const OvGeCircArc2d&>(edge);
    filer->writePoint2d(arc.center());
    filer->writeDouble(arc.radius());
    filer->writeDouble(arc.startAng());
    // Angles are stored as the arc holds them, together with the reference vector and the
    // direction flag; all of them go back to the constructor in readEdge. The DXF writer derives
    // its angles from the end points instead.
    filer->writeDouble(arc.endAng());
    filer->writeVector2d(arc.refVec());
    filer->writeBool(arc.isClockWise());
  } else {
    const auto& spline = static_cast<const OvGeNurbCurve2d&>(edge);
    double period = 0.0;
    filer->writeInt32(spline.degree());
    filer->writeBool(spline.isPeriodic(period));
    filer->writeInt32(spline.numKnots());
    for (int i = 0; i < spline.numKnots(); ++i) filer->writeDouble(spline.knotAt(i));
    filer->writeInt32(spline.numControlPoints());
    for (int i = 0; i < spline.numControlPoints(); ++i) filer->writePoint2d(spline.controlPointAt(i));
    // Weights have a count of their own rather than sharing that of the control points, so a
    // spline without weights writes 0 here and reads back the same way.
    filer->writeInt32(spline.numWeights());
    for (int i = 0; i < spline.numWeights(); ++i) filer->writeDouble(spline.weightAt(i));
  }
}

// Returns null for an unknown type, a negative count or a failed read within a spline. The reads
// of a line or an arc are not checked here: a failed one shows in the filer's status, which
// dwgInFields asks before it keeps anything.
std::unique_ptr<OvGeCurve2d> readEdge(OvDbDwgFiler* filer, int& type) {
  int32_t t = 0;
  filer->readInt32(&t);
  type = t;
  if (t == OvDbHatch::kLine) {
    OvGePoint2d start, end;
    filer->readPoint2d(&start);
    filer->readPoint2d(&end);
    return std::make_unique<OvGeLineSeg2d>(start, end);
  }
  if (t == OvDbHatch::kCirArc) {
    OvGePoint2d center;
    OvGeVector2d refVec;
    double radius = 0.0, start = 0.0, end = 0.0;
    bool clockwise = false;
    filer->readPoint2d(&center);
    filer->readDouble(&radius);
    filer->readDouble(&start);
    filer->readDouble(&end);
    filer->readVector2d(&refVec);
    filer->readBool(&clockwise);
    return std::make_unique<OvGeCircArc2d>(center, radius, start, end, refVec, clockwise);
  }
  if (t == OvDbHatch::kSpline) {
    int32_t degree = 0, knots = 0, points = 0, weights = 0;
    bool periodic = false;
    filer->readInt32(&degree);
    filer->readBool(&periodic);
    if (filer->readInt32(&knots) != Vorn::eOK || knots < 0) return nullptr;
    OvGeKnotVector knotVector;
    // Knots, points and weights are appended one at a time, so a count larger than the record ends
    // at the first failed read instead of reserving memory for it.
    if (!readEach(filer, knots, &OvDbDwgFiler::readDouble, [&](double knot) { knotVector.append(knot); }))
      return nullptr;
    if (filer->readInt32(&points) != Vorn::eOK || points < 0) return nullptr;
    OvArray<OvGePoint2d> controlPoints;
    if (!readEach(filer, points, &OvDbDwgFiler::readPoint2d, [&](const OvGePoint2d& p) { controlPoints.append(p); }))
      return nullptr;
    if (filer->readInt32(&weights) != Vorn::eOK || weights < 0) return nullptr;
    OvArray<double> weightValues;
    if (!readEach(filer, weights, &OvDbDwgFiler::readDouble, [&](double w) { weightValues.append(w); }))
      return nullptr;
    // Catches a failed read of the degree or the periodic flag, whose results were not looked at,
    // before the curve is built from them.
    if (filer->filerStatus() != Vorn::eOK) return nullptr;
    return std::make_unique<OvGeNurbCurve2d>(degree, knotVector, controlPoints, weightValues, periodic);
  }
  return nullptr;
}

}  // namespace

// Single writes are not checked; the filer's status at the end reports for all of them. A field
// added, removed or moved here needs the same change in dwgInFields.
Vorn::ErrorStatus OvDbHatch::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbEntity::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  const Data& d = data();
  filer->writeDouble(d.elevation);
  filer->writeVector3d(d.normal);
  filer->writeBool(d.associative);
  filer->writeInt16(static_cast<int16_t>(d.style));
  filer->writeInt16(static_cast<int16_t>(d.objectType));
  filer->writeInt16(static_cast<int16_t>(d.patternType));
  filer->writeString(d.patternName);
  filer->writeBool(d.solid);
  filer->writeDouble(d.patternAngle);
  filer->writeDouble(d.patternScale);
  filer->writeDouble(d.patternSpace);
  filer->writeBool(d.patternDouble);
  // Both sets are stored, base and definitions, so reading need not derive one from the other.
  writeDefinitions(filer, d.base);
  writeDefinitions(filer, d.definitions);
  filer->writeInt32(static_cast<int32_t>(d.loops.size()));
  for (const Data::Loop& loop : d.loops) {
    filer->writeInt32(loop.type);
    filer->writeBool(loop.isPolyline);
    if (loop.isPolyline) {
      filer->writeInt32(static_cast<int32_t>(loop.vertices.size()));
      for (const OvGePoint2d& p : loop.vertices) filer->writePoint2d(p);
      filer->writeInt32(static_cast<int32_t>(loop.bulges.size()));
      for (double b : loop.bulges) filer->writeDouble(b);
    } else {
      filer->writeInt32(static_cast<int32_t>(loop.edges.size()));
      // The edges and their types are parallel vectors: entry i of one describes entry i of the
      // other.
      for (size_t i = 0; i < loop.edges.size(); ++i) writeEdge(filer, *loop.edges[i], loop.edgeTypes[i]);
    }
  }
  filer->writeInt16(static_cast<int16_t>(d.gradientType));
  filer->writeString(d.gradientName);
  filer->writeDouble(d.gradientAngle);
  filer->writeDouble(d.gradientShift);
  filer->writeBool(d.gradientOneColor);
  filer->writeDouble(d.shadeTint);
  filer->writeInt32(static_cast<int32_t>(d.gradientColors.size()));
  // Each colour is preceded by its value, so gradientValues must hold at least as many entries as
  // gradientColors. The values are held as float and written as double; dwgInFields narrows them
  // again.
  for (size_t i = 0; i < d.gradientColors.size(); ++i) {
    filer->writeDouble(d.gradientValues[i]);
    d.gradientColors[i].dwgOut(filer);
  }
  // Only the flag is stored, not the hatch lines, which dwgInFields computes anew when it is set.
  filer->writeBool(d.evaluated);
  return filer->filerStatus();
}

// Builds the hatch's data in a local Data, so every early return below leaves the present data
// untouched. Where the filer has failed, its own status is returned; eInvalidInput stands for
// records that could be read but hold values that are refused.
Vorn::ErrorStatus OvDbHatch::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbEntity::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  Data d;
  // The enumerations are read as plain integers and converted only after the range checks near the
  // end, so no out-of-range value is ever put into an enumeration.
  int16_t style = 0, objectType = 0, patternType = 0, gradientType = 0;
  filer->readDouble(&d.elevation);
  filer->readVector3d(&d.normal);
  filer->readBool(&d.associative);
  filer->readInt16(&style);
  filer->readInt16(&objectType);
  filer->readInt16(&patternType);
  filer->readString(d.patternName);
  filer->readBool(&d.solid);
  filer->readDouble(&d.patternAngle);
  filer->readDouble(&d.patternScale);
  filer->readDouble(&d.patternSpace);
  filer->readBool(&d.patternDouble);
  if (!readDefinitions(filer, d.base) || !readDefinitions(filer, d.definitions)) {
    // A negative count makes readDefinitions fail while the filer is still in order, hence the
    // fallback to eInvalidInput.
    return filer->filerStatus() != Vorn::eOK ? filer->filerStatus() : Vorn::eInvalidInput;
  }
  int32_t loops = 0;
  if (filer->readInt32(&loops) != Vorn::eOK) return filer->filerStatus();
  if (loops < 0) return Vorn::eInvalidInput;
  for (int32_t l = 0; l < loops; ++l) {
    Data::Loop loop;
    int32_t count = 0;
    filer->readInt32(&loop.type);
    filer->readBool(&loop.isPolyline);
    // Counts vertices for a polyline loop and edges otherwise. The polyline branch uses the same
    // variable again for the number of bulges.
    if (filer->readInt32(&count) != Vorn::eOK) return filer->filerStatus();
    if (count < 0) return Vorn::eInvalidInput;
    if (loop.isPolyline) {
      if (!readEach(filer, count, &OvDbDwgFiler::readPoint2d,
                    [&](const OvGePoint2d& p) { loop.vertices.push_back(p); }) ||
          filer->readInt32(&count) != Vorn::eOK)
        return filer->filerStatus();
      if (count < 0) return Vorn::eInvalidInput;
      if (!readEach(filer, count, &OvDbDwgFiler::readDouble, [&](double b) { loop.bulges.push_back(b); }))
        return filer->filerStatus();
      if (!loop.isValidPolyline()) return Vorn::eInvalidInput;  // as appendLoop refuses it
    } else {
      for (int32_t e = 0; e < count; ++e) {
        int type = 0;
        std::unique_ptr<OvGeCurve2d> edge = readEdge(filer, type);
        // An unknown edge type leaves the filer's status at eOK, so without the fallback the
        // refusal would be returned as success.
        if (edge == nullptr) return filer->filerStatus() != Vorn::eOK ? filer->filerStatus() : Vorn::eInvalidInput;
        loop.edges.push_back(std::move(edge));
        loop.edgeTypes.push_back(type);
      }
    }
    d.loops.push_back(std::move(loop));
  }
  // Stored as double but held as float, so these pass through locals and are narrowed once the
  // record is accepted.
  double shift = 0.0, tint = 0.0;
  int32_t colors = 0;
  filer->readInt16(&gradientType);
  filer->readString(d.gradientName);
  filer->readDouble(&d.gradientAngle);
  filer->readDouble(&shift);
  filer->readBool(&d.gradientOneColor);
  filer->readDouble(&tint);
  if (filer->readInt32(&colors) != Vorn::eOK) return filer->filerStatus();
  if (colors < 0) return Vorn::eInvalidInput;
  for (int32_t i = 0; i < colors; ++i) {
    double value = 0.0;
    OvCmColor color;
    filer->readDouble(&value);
    color.dwgIn(filer);
    if (filer->filerStatus() != Vorn::eOK) return filer->filerStatus();  // not the count's colours
    d.gradientValues.push_back(static_cast<float>(value));
    d.gradientColors.push_back(color);
  }
  bool evaluated = false;
  filer->readBool(&evaluated);
  // Asked before the enumerations are checked, so that a record cut short reports the filer's
  // error and not eInvalidInput for values that were never read.
  if (filer->filerStatus() != Vorn::eOK) return filer->filerStatus();
  if (!Data::isStyle(style) || !Data::isObjectType(objectType) || !Data::isPatternType(patternType) ||
      !Data::isGradientType(gradientType))
    return Vorn::eInvalidInput;
  d.style = static_cast<HatchStyle>(style);
  d.objectType = static_cast<HatchObjectType>(objectType);
  d.patternType = static_cast<HatchPatternType>(patternType);
  d.gradientType = static_cast<GradientPatternType>(gradientType);
  d.gradientShift = static_cast<float>(shift);
  d.shadeTint = static_cast<float>(tint);
  data() = std::move(d);
  // The new data is already in place here, so an error from evaluateHatch, such as eHatchTooDense,
  // is returned by a hatch that holds the fields just read. Evaluation needs the loops and
  // definitions, so it cannot come before the move.
  return evaluated ? evaluateHatch() : Vorn::eOK;
}

// DXF writing, in the order of the format's hatch entity.

namespace {

void writeDxfEdge(OvDbDxfFiler* filer, const OvGeCurve2d& edge, int type) {
  filer->writeInt16(code(72), static_cast<int16_t>(type));
  if (type == OvDbHatch::kLine) {
    const auto& line = static_cast<const OvGeLineSeg2d&>(edge);
    filer->writePoint2d(code(10), line.startPoint());
    filer->writePoint2d(code(11), line.endPoint());
  } else if (type == OvDbHatch::kCirArc) {
    const auto& arc = static_cast<const OvGeCircArc2d&>(edge);
    OvGePoint2d c = arc.center(), s = arc.startPoint(), e = arc.endPoint();
    // Angles are measured from the x axis through the arc's end points, which makes them
    // independent of the arc's reference vector.
    double a0 = db::normalizeAngle(std::atan2(s.y - c.y, s.x - c.x)) * kDegrees;
    double a1 = db::normalizeAngle(std::atan2(e.y - c.y, e.x - c.x)) * kDegrees;
    // Clockwise arcs are written with mirrored angles, so that they too run upwards. An arc going
    // clockwise from 90 to 0 degrees becomes 270 to 360.
    if (arc.isClockWise()) {
      a0 = 360.0 - a0;
      a1 = 360.0 - a1;
    }
    // Keeps the end above the start. A counterclockwise arc from 270 to 90 becomes 270 to 450, and
    // a full circle, whose ends coincide at 0, becomes 0 to 360 instead of an empty span.
    if (a1 <= a0) a1 += 360.0;
    filer->writePoint2d(code(10), c);
    filer->writeDouble(code(40), arc.radius());
    filer->writeDouble(code(50), a0);
    filer->writeDouble(code(51), a1);
    // The flag is 1 for counterclockwise, the reverse of the flag that writeEdge stores.
    filer->writeInt16(code(73), arc.isClockWise() ? 0 : 1);
  } else {
    const auto& spline = static_cast<const OvGeNurbCurve2d&>(edge);
    double period = 0.0;
    filer->writeInt32(code(94), spline.degree());
    filer->writeInt16(code(73), spline.isRational() ? 1 : 0);
    filer->writeInt16(code(74), spline.isPeriodic(period) ? 1 : 0);
    filer->writeInt32(code(95), spline.numKnots());
    filer->writeInt32(code(96), spline.numControlPoints());
    for (int i = 0; i < spline.numKnots(); ++i) filer->writeDouble(code(40), spline.knotAt(i));
    for (int i = 0; i < spline.numControlPoints(); ++i) {
      filer->writePoint2d(code(10), spline.controlPointAt(i));
      // A weight follows its own control point, and only when group 73 above has announced a
      // rational spline.
      if (spline.isRational()) filer->writeDouble(code(42), spline.weightAt(i));
    }
  }
}

}  // namespace

// The order of the groups matters, since codes such as 10, 40, 72 and 73 are used again with other
// meanings and are told apart by what precedes them. Unlike the DWG record, this output leaves out
// the base definitions and the evaluated flag.
Vorn::ErrorStatus OvDbHatch::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbEntity::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  const Data& d = data();
  filer->writeString(OvDb::kDxfSubclass, u"OvDbHatch");
  // Only z carries information here: it is the hatch's elevation, while the loops' points are
  // written in two dimensions.
  filer->writePoint3d(code(10), OvGePoint3d(0.0, 0.0, d.elevation));
  filer->writeVector3d(code(210), d.normal);
  filer->writeString(code(2), d.patternName);
  filer->writeInt16(code(70), d.solid ? 1 : 0);
  filer->writeInt16(code(71), d.associative ? 1 : 0);
  filer->writeInt32(code(91), static_cast<int32_t>(d.loops.size()));
  for (const Data::Loop& loop : d.loops) {
    filer->writeInt32(code(92), loop.type);
    if (loop.isPolyline) {
      // Bulges are all or none: once the vector is not empty, the loop below takes one for each
      // vertex.
      bool hasBulges = !loop.bulges.empty();
      filer->writeInt16(code(72), hasBulges ? 1 : 0);
      filer->writeInt16(code(73), 1);
      filer->writeInt32(code(93), static_cast<int32_t>(loop.vertices.size()));
      for (size_t i = 0; i < loop.vertices.size(); ++i) {
        filer->writePoint2d(code(10), loop.vertices[i]);
        if (hasBulges) filer->writeDouble(code(42), loop.bulges[i]);
      }
    } else {
      filer->writeInt32(code(93), static_cast<int32_t>(loop.edges.size()));
      for (size_t i = 0; i < loop.edges.size(); ++i) writeDxfEdge(filer, *loop.edges[i], loop.edgeTypes[i]);
    }
    filer->writeInt32(code(97), 0);
  }
  filer->writeInt16(code(75), static_cast<int16_t>(d.style));
  filer->writeInt16(code(76), static_cast<int16_t>(d.patternType));
  // A solid fill has no line families, so the angle, scale and definitions are left out and the
  // reader learns this from group 70.
  if (!d.solid) {
    filer->writeDouble(code(52), d.patternAngle * kDegrees);
    // One group serves two fields: the line spacing for a user-defined pattern, the scale for the
    // other pattern types.
    filer->writeDouble(code(41), d.patternType == kUserDefined ? d.patternSpace : d.patternScale);
    filer->writeInt16(code(77), d.patternDouble ? 1 : 0);
    filer->writeInt16(code(78), static_cast<int16_t>(d.definitions.size()));
    for (const Data::Definition& def : d.definitions) {
      filer->writeDouble(code(53), def.angle * kDegrees);
      filer->writeDouble(code(43), def.baseX);
      filer->writeDouble(code(44), def.baseY);
      filer->writeDouble(code(45), def.offsetX);
      filer->writeDouble(code(46), def.offsetY);
      filer->writeInt16(code(79), static_cast<int16_t>(def.dashes.size()));
      for (double dash : def.dashes) filer->writeDouble(code(49), dash);
    }
  }
  filer->writeInt32(code(98), 0);
  // Written for gradient hatches only, whereas the DWG record holds the gradient fields of every
  // hatch.
  if (d.objectType == kGradientObject) {
    filer->writeInt32(code(450), 1);
    filer->writeInt32(code(451), static_cast<int32_t>(d.gradientType));
    filer->writeInt32(code(452), d.gradientOneColor ? 1 : 0);
    filer->writeInt32(code(453), static_cast<int32_t>(d.gradientColors.size()));
    for (size_t i = 0; i < d.gradientColors.size(); ++i) {
      filer->writeDouble(code(463), d.gradientValues[i]);
      d.gradientColors[i].dxfOut(filer, 1);
    }
    // Written as held, without the conversion to degrees that groups 52 and 53 get.
    filer->writeDouble(code(460), d.gradientAngle);
    filer->writeDouble(code(461), d.gradientShift);
    filer->writeDouble(code(462), d.shadeTint);
    filer->writeString(code(470), d.gradientName);
  }
  return filer->filerStatus();
}
