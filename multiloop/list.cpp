// The polygon's lines for the host's list command: fill, pattern colour,
// area, perimeter, loop count, then every loop's direction and vertices.
// Each line starts with a label from the resource library, right-aligned in
// a field 17 characters wider than the label.
#include <cmath>
#include <string>

#include "host/dbcoords.h"
#include "host/dbreservedstr.h"
#include "host/gematrix3d.h"
#include "host/ovdbhatch.h"
#include "host/ovut.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/messages.h"
#include "multiloop/module.h"
#include "multiloop/planartests.h"
#include "multiloop/resoverride.h"

namespace {

using multiloop::message;

// Message ids. Two runs are reached by arithmetic and have no name here: 3 to 9 for the names of
// colours 1 to 7, and 19 to 21 for the loop directions.
enum Label {
  kPatternColor = 1,
  kArea = 12,
  kPerimeter = 13,
  kLoops = 14,
  kLoopNumber = 15,
  kVertex = 16,
  kBulge = 17,
  kDirection = 18,
  kPattern = 46,
  kUserDefined = 47,
  kSpacing = 48,
  kScale = 49,
  kAngle = 50,
  kGradient = 72,
  kGradientAngle = 73,
  kCentered = 74,
  kShifted = 75,
};

// Prints one labelled line; the format starts with the label's "%*s".
template <class... Args>
void printLabelled(int label, const WCHAR* format, Args... args) {
  // A label of 7 characters gives a field of 24. The width has to come before the text because
  // "%*s" reads it first.
  const std::u16string text = message(label);
  ovutPrintf(format, static_cast<int>(text.size()) + 17, text.c_str(), args...);
}

// A message used as a format, on a line of its own.
template <class... Args>
void printMessageLine(int id, Args... args) {
  // The message text itself is the format, so its placeholders must agree in number and type with
  // the arguments: three doubles for kVertex, five for kBulge.
  ovutPrintf(message(id).c_str(), args...);
  ovutPrintf(u"\n");
}

// Drops one leading underscore and ignores case, so "_use" and "User" both match; a null name
// becomes an empty one and does not match.
bool isUserDefinedName(const WCHAR* name) {
  std::u16string text = name != nullptr ? name : u"";
  if (!text.empty() && text[0] == u'_') text.erase(0, 1);
  for (char16_t& c : text) c = ovutToUpper(c);
  return text == u"U" || text == u"US" || text == u"USE" || text == u"USER";
}

void printPatternColor(const OvCmColor& color) {
  const std::u16string label = message(kPatternColor);
  const int width = static_cast<int>(label.size()) + 17;
  WCHAR line[512];
  std::u16string text;
  if (color.isByLayer() || color.isByBlock()) {
    ovutSPrintf(line, 512, u"%*s: %d", width, label.c_str(), static_cast<int>(color.colorIndex()));
    text = line;
    ovutSPrintf(line, 512, u" (%s)\n", ovdbGetReservedString(color.isByLayer() ? OvDb::kByLayer : OvDb::kByBlock, true));
    text += line;
  } else if (color.isByACI() || color.isForeground()) {
    const int index = color.colorIndex();
    ovutSPrintf(line, 512, u"%*s: %d", width, label.c_str(), index);
    text = line;
    if (index >= 1 && index <= 7) {
      // Colour 1 takes message 3 and colour 7 takes message 9; other indices print as a bare
      // number.
      ovutSPrintf(line, 512, u" (%s)\n", message(index + 2).c_str());
      text += line;
    } else {
      text += u"\n";
    }
  } else {
    ovutSPrintf(line, 512, u"%*s: ", width, label.c_str());
    text = line;
    ovutSPrintf(line, 512, u" %s\n", color.colorNameForDisplay().kwszPtr());
    text += line;
  }
  // The text goes in as an argument, not as the format, so a percent sign in a colour name prints
  // as it is.
  ovutPrintf(u"%s", text.c_str());
}

}  // namespace

void OvDbImpMPolygon::subList() const {
  mEntity->entityList();
  if (!multiloop::haveResources()) return;
  CTemporaryResourceOverride resources(multiloop::moduleGlobals().resources);

  const bool gradient = mHatch.isGradient();
  if (ovdbHatchSolidFill(&mHatch) && !gradient) {
    printLabelled(kPattern, u"%*s: %s\n", u"SOLID");
  } else if (gradient) {
    printLabelled(kPattern, u"%*s: %s\n", message(kGradient).c_str());
    printLabelled(kGradientAngle, u"%*s: %6.20q2\n", mHatch.gradientAngle());
    printLabelled(mHatch.gradientShift() == 0 ? kCentered : kShifted, u"%*s\n");
  } else {
    const bool user = isUserDefinedName(mHatch.patternName());
    printLabelled(kPattern, u"%*s: %s\n", user ? message(kUserDefined).c_str() : mHatch.patternName());
    if (user) {
      printLabelled(kSpacing, u"%*s: %9.16q0\n", mHatch.patternSpace());
    } else {
      printLabelled(kScale, u"%*s: %9.16q0\n", mHatch.patternScale());
    }
    printLabelled(kAngle, u"%*s: %6.20q2\n", mHatch.patternAngle());
  }
  if (!gradient) printPatternColor(mPatternColor);
  printLabelled(kArea, u"%*s:    %.16q0\n", getArea());
  printLabelled(kPerimeter, u"%*s: %.16q0\n", getPerimeter());
  const int count = mLoops->countLoops();
  printLabelled(kLoops, u"%*s: %d\n", count);

  const OvGeVector3d normal = mHatch.normal();
  const double elevation = mHatch.elevation();
  // With the identity matrix the plane's coordinates already are world coordinates, so world() can
  // skip the conversion.
  const bool identity = OvGeMatrix3d::planeToWorld(normal).isEqualTo(OvGeMatrix3d::kIdentity);
  auto world = [&](double x, double y) {
    OvGePoint3d p(x, y, elevation), w = p;
    if (!identity) ovdbEcs2Wcs(p, w, normal);
    return w;
  };
  for (int t = 0; t < count; ++t) {
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    // A loop that cannot be read is left out, yet the others keep their numbers: if index 1 fails,
    // the list shows loops 1 and 3.
    if (mLoops->getLoop(t, vertices, bulges, false) != Vorn::eOK) continue;
    printMessageLine(kLoopNumber, t + 1);
    const OvDbMPolygonLoop* record = mLoops->loopAt(t);
    const int direction = record != nullptr ? record->direction : 0;
    // Directions 0, 1 and 2 give messages 19, 20 and 21; any other value falls back to 19.
    printLabelled(kDirection, u"%*s: %s\n", message(19 + (direction >= 0 && direction <= 2 ? direction : 0)).c_str());
    // The last vertex only ends the last edge, so it is not printed as a vertex of its own.
    for (int k = 0; k + 1 < vertices.length(); ++k) {
      const OvGePoint3d p = world(vertices[k].x, vertices[k].y);
      printMessageLine(kVertex, p.x, p.y, p.z);
      // Straight edges stop here, which also keeps their bulge out of the division 1 / b.
      if (mloop::isStraightEdge(bulges, k)) continue;
      // The arc of the edge: its bulge, centre and radius.
      const double b = bulges[k];
      const OvGePoint2d& p0 = vertices[k];
      const OvGePoint2d& p1 = vertices[k + 1];
      // Half the chord, turned by 90 degrees and scaled by f, leads from the chord's middle to the
      // centre. From (0,0) to (2,0) with bulge 0.5, f is 0.75, the centre (1,0.75) and the radius
      // 1.25.
      const double f = (1 / b - b) / 2;
      const double cx = (p0.x + p1.x - (p1.y - p0.y) * f) / 2;
      const double cy = ((p1.x - p0.x) * f + p0.y + p1.y) / 2;
      const OvGePoint3d c = world(cx, cy);
      printMessageLine(kBulge, b, c.x, c.y, c.z, std::hypot(p0.x - cx, p0.y - cy));
    }
  }
}
