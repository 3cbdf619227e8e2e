// Drawing the polygon: the fill (a solid fill through a copy of the hatch
// with absolute loops, or the pattern's lines), then one boundary primitive
// per loop edge, each with its graphics marker (1, 2, ... across all loops;
// -1 the solid fill, -(i+1) pattern line i).
#include <memory>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbdictvar.h"
#include "host/dbcoords.h"
#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "host/gigeometry.h"
#include "host/gitraits.h"
#include "host/ovdbhatch.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/planartests.h"

namespace {

// An entity that is not yet in a database falls back to the working one. The result is null when
// the host offers no services, and displayOff passes that on as it is.
OvDbDatabase* drawingDatabase(const OvDbMPolygon* entity) {
  if (OvDbDatabase* own = entity->database(); own != nullptr) return own;
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  return services != nullptr ? services->workingDatabase() : nullptr;
}

// Whether the drawing's "POLYDISPLAY" variable is "1" (nothing is drawn).
bool displayOff(const OvDbMPolygon* entity) {
  WCHAR* value = nullptr;
  // A result of 0 means the variable was not found, so the polygon is drawn. On success the string
  // belongs to this function, hence the delete[] below.
  if (getDictionaryVariable(drawingDatabase(entity), u"POLYDISPLAY", value) == 0) return false;
  const bool off = value != nullptr && std::u16string(value) == u"1";
  delete[] value;
  return off;
}

// Reads the working database rather than the entity's own, unlike displayOff. With no working
// database, fill counts as on.
bool fillModeOn() {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  OvDbDatabase* working = services != nullptr ? services->workingDatabase() : nullptr;
  return working == nullptr || working->fillmode();
}

// Points of the entity's plane in world coordinates.
class PlanePoints {
 public:
  // The identity test runs once here, so a plane that matches world axes skips the conversion for
  // every point.
  PlanePoints(const OvGeVector3d& normal, double elevation)
      : mNormal(normal), mElevation(elevation),
        mIdentity(OvGeMatrix3d::planeToWorld(normal).isEqualTo(OvGeMatrix3d::kIdentity)) {}
  OvGePoint3d operator()(double x, double y) const {
    OvGePoint3d p(x, y, mElevation);
    if (mIdentity) return p;
    OvGePoint3d world;
    ovdbEcs2Wcs(p, world, mNormal);
    return world;
  }

 private:
  OvGeVector3d mNormal;
  double mElevation;
  bool mIdentity;
};

}  // namespace

bool OvDbImpMPolygon::subWorldDraw(OvGiWorldDraw* worldDraw) const {
  if (worldDraw == nullptr) return true;
  const OvGeVector3d normal = mHatch.normal();
  const double elevation = mHatch.elevation();
  mEntity->assertReadEnabled();
  const PlanePoints toWorld(normal, elevation);
  OvGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  OvGiWorldGeometry& geometry = worldDraw->geometry();
  if (displayOff(mEntity)) return true;

  const bool solid = ovdbHatchSolidFill(&mHatch);
  const bool forExplode = worldDraw->regenType() == kOvGiForExplode;
  // With fill mode off, a solid fill still goes out when the drawing is for explode. Pattern lines
  // are the opposite case: the branch below leaves them out of an explode even with fill mode on.
  if ((fillModeOn() || (solid && forExplode)) && mHatch.numLoops() > 0) {
    if (solid) {
      // The hatch keeps its loops relative to mOffset. Making them absolute in a copy leaves the
      // entity untouched, as this const method must.
      std::unique_ptr<OvRxObject> copy(mEntity->clone());
      OvDbMPolygon* clone = OvDbMPolygon::cast(copy.get());
      if (clone != nullptr) {
        OvDbHatch* fill = clone->hatch();
        // Removal runs from the last loop down, so the remaining indices stay valid.
        for (int i = fill->numLoops() - 1; i >= 0; --i) fill->removeLoopAt(i);
        for (int i = 0; i < mHatch.numLoops(); ++i) {
          int32_t type = 0;
          OvGePoint2dArray vertices;
          OvGeDoubleArray bulges;
          mHatch.getLoopAt(i, type, vertices, bulges);
          for (OvGePoint2d& p : vertices) p += mOffset;
          fill->appendLoop(type, vertices, bulges);
        }
        traits.setSelectionMarker(-1);
        if (fill->color() != mPatternColor) fill->setColor(mPatternColor, true);
        // The copy draws in its own colour.
        traits.setTrueColor(fill->color().entityColor());
        fill->worldDraw(worldDraw);
      }
    } else if (!forExplode) {
      if (mPatternColor != mEntity->color()) traits.setTrueColor(mPatternColor.entityColor());
      OvGePoint2dArray starts, ends;
      mHatch.getHatchLinesData(starts, ends);
      // The two point arrays are bounds as well as the line count, since either may come back
      // shorter.
      for (int i = 0; i < mHatch.numHatchLines() && i < starts.length() && i < ends.length(); ++i) {
        const OvGePoint3d points[2] = {toWorld(starts[i].x + mOffset.x, starts[i].y + mOffset.y),
                                       toWorld(ends[i].x + mOffset.x, ends[i].y + mOffset.y)};
        traits.setSelectionMarker(-(i + 1));
        geometry.polyline(2, points, nullptr, -1);
      }
    }
  }

  // Filling may have left the pattern colour in the traits, so the entity's colour is set again
  // before the boundary.
  if (mEntity->color() != mPatternColor) traits.setTrueColor(mEntity->entityColor());
  int marker = 1;
  const int count = mLoops->countLoops();
  for (int n = 0; n < count; ++n) {
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    if (mLoops->getLoop(n, vertices, bulges, false) != Vorn::eOK) continue;
    // The marker advances here, so the continue for straight edges still counts. A loop of n
    // vertices uses n - 1 markers.
    for (int k = 0; k + 1 < vertices.length(); ++k, ++marker) {
      traits.setSelectionMarker(marker);
      const OvGePoint2d& p0 = vertices[k];
      const OvGePoint2d& p1 = vertices[k + 1];
      const OvGePoint3d start = toWorld(p0.x, p0.y), end = toWorld(p1.x, p1.y);
      if (mloop::isStraightEdge(bulges, k)) {
        const OvGePoint3d points[2] = {start, end};
        geometry.polyline(2, points, nullptr, -1);
        continue;
      }
      const double b = bulges[k];
      // The arc's middle lies off the chord's midpoint by b times half the chord, at right angles
      // to it. From (0,0) to (2,0) with b = 1 this gives (1,-1), the lowest point of a
      // counterclockwise half circle.
      const OvGePoint3d middle = toWorld(((p0.x + p1.x) + b * (p1.y - p0.y)) / 2, ((p0.y + p1.y) - b * (p1.x - p0.x)) / 2);
      geometry.circularArc(start, middle, end, kOvGiArcSimple);
    }
  }
  return true;
}

// Inverts the numbering of subWorldDraw by taking each loop's edge count off the marker. With
// loops of 5 and 4 vertices, markers 1 to 4 give loop 0; marker 6 leaves 2 after the first loop
// and gives loop 1; marker 8 runs past the end and fails.
Vorn::ErrorStatus OvDbImpMPolygon::getLoopAtGsMarker(int gsMarker, int& loop) const {
  loop = 0;
  if (gsMarker <= 0) return Vorn::eInvalidInput;
  int m = gsMarker;
  const int count = mLoops->countLoops();
  for (int i = 0; i < count; ++i) {
    int held = 0;
    if (i < mHatch.numLoops()) {
      int32_t type = 0;
      OvGePoint2dArray vertices;
      OvGeDoubleArray bulges;
      mHatch.getLoopAt(i, type, vertices, bulges);
      held = vertices.length();
    } else if (const OvDbMPolygonLoop* record = mLoops->loopAt(i); record != nullptr && record->vertices) {
      held = record->vertices->length();
    }
    // A loop without an edge uses up no marker; an empty one would otherwise raise m by one.
    if (held < 2) continue;
    if (m < held) {
      loop = i;
      return Vorn::eOK;
    }
    m -= held - 1;
  }
  return Vorn::eInvalidInput;
}
