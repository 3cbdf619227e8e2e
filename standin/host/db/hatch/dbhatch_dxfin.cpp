// OvDbHatch: reading the DXF groups that dxfOutFields writes.
#include <cmath>

#include "host/dbfiler.h"
#include "host/gecircarc2d.h"
#include "host/geknotvector.h"
#include "host/gelineseg2d.h"
#include "host/genurbcurve2d.h"
#include "standin/host/db/hatch/dbhatchdata.h"

using Data = OvDbHatch::Data;

namespace {

// DXF groups 50 to 53 hold angles in degrees, while the hatch works in radians.
constexpr double kRadians = M_PI / 180.0;

// Reads groups in order; an unexpected group is pushed back and fails the
// read with eInvalidDxfCode on the filer, a number that is not finite fails
// it with eInvalidInput.
class GroupReader {
 public:
  // The filer is borrowed. A single item is buffered, so the accessors below describe the last
  // group read and must be used before the next read.
  explicit GroupReader(OvDbDxfFiler* filer) : mFiler(filer) {}

  bool next(int code) {
    Vorn::ErrorStatus status = mFiler->readItem(&mItem);
    if (status == Vorn::eOK && mItem.restype == code) {
      if (finite()) return true;
      mFiler->setError(Vorn::eInvalidInput, u"DXF group %d of a hatch is not a finite number", code);
      return false;
    }
    if (status == Vorn::eOK) mFiler->pushBackItem();
    // An error already on the filer is the earlier cause, so it is not overwritten.
    if (mFiler->filerStatus() == Vorn::eOK) {
      mFiler->setError(Vorn::eInvalidDxfCode, u"Expected DXF group %d in a hatch", code);
    }
    return false;
  }
  // The next group when it has that code; nothing consumed otherwise.
  bool optional(int code) {
    if (mFiler->readItem(&mItem) != Vorn::eOK) return false;
    if (mItem.restype == code) return true;
    mFiler->pushBackItem();
    return false;
  }
  double real() const { return mItem.resval.rreal; }
  // The kind of the group decides which member of resval is filled. Integers and text have nothing
  // to test and pass.
  bool finite() const {
    switch (ovdbDxfValueKind(mItem.restype)) {
      case OvDb::kDxfKindDouble:
        return std::isfinite(mItem.resval.rreal);
      case OvDb::kDxfKindPoint:
        return std::isfinite(mItem.resval.rpoint[0]) && std::isfinite(mItem.resval.rpoint[1]) &&
               std::isfinite(mItem.resval.rpoint[2]);
      default:
        return true;
    }
  }
  // Integer groups differ in width: 92 and 93 are 32-bit, 70 to 78 are 16-bit. The kind picks the
  // matching member, since reading another one could give a wrong number.
  int integer() const {
    switch (ovdbDxfValueKind(mItem.restype)) {
      case OvDb::kDxfKindInt32:
        return mItem.resval.rlong;
      case OvDb::kDxfKindInt64:
        return static_cast<int>(mItem.resval.rlong64);
      default:
        return mItem.resval.rint;
    }
  }
  const WCHAR* text() const { return mItem.resval.rstring; }
  OvGePoint2d point2d() const { return OvGePoint2d(mItem.resval.rpoint[0], mItem.resval.rpoint[1]); }
  OvGePoint3d point3d() const {
    return OvGePoint3d(mItem.resval.rpoint[0], mItem.resval.rpoint[1], mItem.resval.rpoint[2]);
  }

 private:
  OvDbDxfFiler* mFiler;
  ovresbuf mItem{};
};

// Reads the edge type from group 72, then the groups of that type in their fixed order. Values
// needed later are copied out before the next read, because in holds one item at a time.
std::unique_ptr<OvGeCurve2d> readDxfEdge(GroupReader& in, int& type) {
  if (!in.next(72)) return nullptr;
  type = in.integer();
  if (type == OvDbHatch::kLine) {
    if (!in.next(10)) return nullptr;
    OvGePoint2d start = in.point2d();
    if (!in.next(11)) return nullptr;
    return std::make_unique<OvGeLineSeg2d>(start, in.point2d());
  }
  if (type == OvDbHatch::kCirArc) {
    if (!in.next(10)) return nullptr;
    OvGePoint2d center = in.point2d();
    if (!in.next(40)) return nullptr;
    double radius = in.real();
    if (!in.next(50)) return nullptr;
    double start = in.real();
    if (!in.next(51)) return nullptr;
    double end = in.real();
    if (!in.next(73)) return nullptr;
    bool clockwise = in.integer() == 0;
    // Clockwise arcs are stored with 360 minus the counterclockwise angle, which this undoes.
    // Stored angles 270 and 360 become 90 and 0, then -90 and 0 when measured clockwise: a quarter
    // turn.
    if (clockwise) {
      start = 360.0 - start;
      end = 360.0 - end;
    }
    // The geometry library measures a clockwise arc's angles clockwise.
    double a0 = clockwise ? -start : start, a1 = clockwise ? -end : end;
    // The arc has to run forward, so an end that is not beyond the start moves on by a turn: 350
    // to 10 becomes 350 to 370, and equal angles give a full circle.
    if (a1 <= a0) a1 += 360.0;
    return std::make_unique<OvGeCircArc2d>(center, radius, a0 * kRadians, a1 * kRadians, OvGeVector2d::kXAxis,
                                           clockwise);
  }
  if (type == OvDbHatch::kSpline) {
    if (!in.next(94)) return nullptr;
    int degree = in.integer();
    if (!in.next(73)) return nullptr;
    bool rational = in.integer() != 0;
    if (!in.next(74)) return nullptr;
    bool periodic = in.integer() != 0;
    if (!in.next(95)) return nullptr;
    int knots = in.integer();
    if (!in.next(96)) return nullptr;
    int points = in.integer();
    if (knots < 0 || points < 0) return nullptr;
    OvGeKnotVector knotVector;
    for (int i = 0; i < knots; ++i) {
      if (!in.next(40)) return nullptr;
      knotVector.append(in.real());
    }
    OvArray<OvGePoint2d> controlPoints;
    // Stays empty for a spline that is not rational; otherwise a weight in group 42 follows each
    // control point.
    OvArray<double> weights;
    for (int i = 0; i < points; ++i) {
      if (!in.next(10)) return nullptr;
      controlPoints.append(in.point2d());
      if (rational) {
        if (!in.next(42)) return nullptr;
        weights.append(in.real());
      }
    }
    return std::make_unique<OvGeNurbCurve2d>(degree, knotVector, controlPoints, weights, periodic);
  }
  return nullptr;
}

bool readDxfLoop(GroupReader& in, Data::Loop& loop) {
  if (!in.next(92)) return false;
  loop.type = in.integer();
  // This bit decides which layout comes next, vertices with optional bulges or a list of edges.
  loop.isPolyline = (loop.type & OvDbHatch::kPolyline) != 0;
  if (loop.isPolyline) {
    if (!in.next(72)) return false;
    bool hasBulges = in.integer() != 0;
    // Group 73, the closed flag, is read past and not kept, since polygon() closes the loop in any
    // case.
    if (!in.next(73) || !in.next(93)) return false;
    int count = in.integer();
    for (int i = 0; i < count; ++i) {
      if (!in.next(10)) return false;
      loop.vertices.push_back(in.point2d());
      if (hasBulges) {
        if (!in.next(42)) return false;
        loop.bulges.push_back(in.real());
      }
    }
  } else {
    if (!in.next(93)) return false;
    int count = in.integer();
    for (int i = 0; i < count; ++i) {
      int type = 0;
      std::unique_ptr<OvGeCurve2d> edge = readDxfEdge(in, type);
      if (edge == nullptr) return false;
      loop.edges.push_back(std::move(edge));
      // Must stay in step with edges, as polygon() and getLoopAt use one index for both.
      loop.edgeTypes.push_back(type);
    }
  }
  // Handles of the boundary's source objects are read past, not stored, so that the filer stands
  // at the next loop or at group 75.
  if (in.optional(97)) {
    for (int i = in.integer(); i > 0; --i) {
      if (!in.next(330)) return false;
    }
  }
  return true;
}

}  // namespace

// A hatch whose groups are refused keeps everything it had, its layer and
// colour included: the groups are read into a fresh state that replaces the
// hatch's only once all of them were read.
Vorn::ErrorStatus OvDbHatch::dxfInFields(OvDbDxfFiler* filer) {
  // OvDbEntity::dxfInFields works on this hatch and not on the fresh state, so layer and colour
  // are saved in case a later group fails.
  const OvString layerBefore = layer();
  const OvCmColor colorBefore = color();
  bool replaced = false;
  // Being a lambda, its many early returns all lead to the restoring step after it.
  auto read = [&]() -> Vorn::ErrorStatus {
    Vorn::ErrorStatus status = OvDbEntity::dxfInFields(filer);
    if (status != Vorn::eOK) return status;
    if (!filer->atSubclassData(u"OvDbHatch")) {
      return filer->setError(Vorn::eInvalidDxfCode, u"Missing hatch subclass marker");
    }
    GroupReader in(filer);
    Data d;
    if (!in.next(10)) return filer->filerStatus();
    // Group 10 is a point, but its z alone is used, as the elevation.
    d.elevation = in.point3d().z;
    if (!in.next(210)) return filer->filerStatus();
    d.normal.set(in.point3d().x, in.point3d().y, in.point3d().z);
    if (!in.next(2)) return filer->filerStatus();
    d.patternName = in.text();
    if (!in.next(70)) return filer->filerStatus();
    d.solid = in.integer() != 0;
    if (!in.next(71)) return filer->filerStatus();
    d.associative = in.integer() != 0;
    if (!in.next(91)) return filer->filerStatus();
    for (int count = in.integer(), i = 0; i < count; ++i) {
      Data::Loop loop;
      if (!readDxfLoop(in, loop)) return filer->filerStatus();
      d.loops.push_back(std::move(loop));
    }
    if (!in.next(75)) return filer->filerStatus();
    if (!Data::isStyle(in.integer()))
      return filer->setError(Vorn::eInvalidInput, u"Invalid hatch style %d", in.integer());
    d.style = static_cast<HatchStyle>(in.integer());
    if (!in.next(76)) return filer->filerStatus();
    if (!Data::isPatternType(in.integer()))
      return filer->setError(Vorn::eInvalidInput, u"Invalid hatch pattern type %d", in.integer());
    d.patternType = static_cast<HatchPatternType>(in.integer());
    std::vector<Data::Definition> definitions;
    // A solid hatch has none of the groups 52 to 78, and reading goes on at 98.
    if (!d.solid) {
      if (!in.next(52)) return filer->filerStatus();
      d.patternAngle = in.real() * kRadians;
      // Group 41 carries the line spacing for a user-defined pattern and the scale for the others.
      if (!in.next(41)) return filer->filerStatus();
      (d.patternType == kUserDefined ? d.patternSpace : d.patternScale) = in.real();
      if (!in.next(77)) return filer->filerStatus();
      d.patternDouble = in.integer() != 0;
      if (!in.next(78)) return filer->filerStatus();
      for (int count = in.integer(), i = 0; i < count; ++i) {
        Data::Definition def;
        // values[k] is filled from codes[k], so both lists must keep the same order. The angle
        // arrives in degrees and is converted after the loop.
        double* values[] = {&def.angle, &def.baseX, &def.baseY, &def.offsetX, &def.offsetY};
        int codes[] = {53, 43, 44, 45, 46};
        for (int k = 0; k < 5; ++k) {
          if (!in.next(codes[k])) return filer->filerStatus();
          *values[k] = in.real();
        }
        def.angle *= kRadians;
        if (!in.next(79)) return filer->filerStatus();
        for (int dashes = in.integer(); dashes > 0; --dashes) {
          if (!in.next(49)) return filer->filerStatus();
          def.dashes.push_back(in.real());
        }
        definitions.push_back(std::move(def));
      }
    }
    if (in.optional(98)) {
      for (int seeds = in.integer(); seeds > 0; --seeds) {
        if (!in.next(10)) return filer->filerStatus();
      }
    }
    // The gradient part is optional as a whole: once 450 is present, the groups after it are
    // required in this order.
    if (in.optional(450)) {
      d.objectType = in.integer() != 0 ? kGradientObject : kHatchObject;
      if (!in.next(451)) return filer->filerStatus();
      if (!Data::isGradientType(in.integer()))
        return filer->setError(Vorn::eInvalidInput, u"Invalid hatch gradient type %d", in.integer());
      d.gradientType = static_cast<GradientPatternType>(in.integer());
      if (!in.next(452)) return filer->filerStatus();
      d.gradientOneColor = in.integer() != 0;
      if (!in.next(453)) return filer->filerStatus();
      for (int count = in.integer(); count > 0; --count) {
        if (!in.next(463)) return filer->filerStatus();
        // Value and colour are added in pairs, which keeps both vectors equally long as
        // getGradientColors needs. The colour can read from the filer directly because GroupReader
        // holds back no unread item.
        d.gradientValues.push_back(static_cast<float>(in.real()));
        OvCmColor color;
        status = color.dxfIn(filer, 1);
        if (status != Vorn::eOK) return filer->setError(status, u"Invalid gradient colour");
        d.gradientColors.push_back(color);
      }
      if (!in.next(460)) return filer->filerStatus();
      // Stored as read, without the kRadians factor that groups 52 and 53 get.
      d.gradientAngle = in.real();
      if (!in.next(461)) return filer->filerStatus();
      d.gradientShift = static_cast<float>(in.real());
      if (!in.next(462)) return filer->filerStatus();
      d.shadeTint = static_cast<float>(in.real());
      if (!in.next(470)) return filer->filerStatus();
      d.gradientName = in.text();
    }
    // From here on the new state stays, even if evaluateHatch fails below.
    data() = std::move(d);
    replaced = true;
    // The definitions in the file already include angle and scale, so base is worked back from
    // them. This has to follow the move, as it uses the new patternAngle and patternScale.
    if (!data().solid) data().setDefinitionsAsGiven(std::move(definitions));
    return numLoops() > 0 ? evaluateHatch() : filer->filerStatus();
  };
  Vorn::ErrorStatus status = read();
  // The hatch data was not touched in this case, so layer and colour are what is put back.
  if (!replaced) {
    setLayer(layerBefore.kwszPtr());
    setColor(colorBefore);
  }
  return status;
}
