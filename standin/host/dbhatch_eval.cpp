// Hatch lines: each pattern family is cut by the loops (even-odd), then cut
// into its dashes; and the filled area.
#include <algorithm>
#include <cmath>

#include "standin/common/text.h"
#include "standin/host/dbgeom.h"
#include "standin/host/dbhatchdata.h"

namespace db = standin::host::db;
using Data = OvDbHatch::Data;

namespace {

// The most lines one evaluation makes; denser patterns are refused.
constexpr size_t kMaxLines = 1000000;

struct PredefinedPattern {
  const WCHAR* name;
  std::vector<Data::Definition> families;
};

const std::vector<PredefinedPattern>& predefinedPatterns() {
  // Built on the first call and then shared. The second NET family runs at pi/2, where the normal
  // is (-1,0), so its offset of -0.125 in x gives a spacing of +0.125.
  static const std::vector<PredefinedPattern> patterns = {
      {u"LINE", {{0.0, 0.0, 0.0, 0.0, 0.125, {}}}},
      {u"NET", {{0.0, 0.0, 0.0, 0.0, 0.125, {}}, {M_PI / 2.0, 0.0, 0.0, -0.125, 0.0, {}}}},
      {u"DASH", {{0.0, 0.0, 0.0, 0.0625, 0.125, {0.125, -0.0625}}}},
  };
  return patterns;
}

// Adds the stretches of [from, to] (positions along the line) that the dashes
// cover; origin is where the dash sequence starts.
void addDashed(const Data::Definition& d, double from, double to, double origin, const OvGePoint2d& point0,
               const OvGeVector2d& direction, std::vector<Data::Line>& lines) {
  auto at = [&](double t) { return point0 + direction * t; };
  if (d.dashes.empty()) {
    lines.push_back({at(from), at(to)});
    return;
  }
  double period = 0.0;
  // Gaps are negative and count by their size: DASH repeats every 0.1875. A sum of zero could
  // never advance the loop below, so such a pattern is drawn as a continuous line.
  for (double dash : d.dashes) period += std::fabs(dash);
  if (!(period > 0.0)) {
    lines.push_back({at(from), at(to)});
    return;
  }
  // Steps back to the last period start at or before from, also for negative positions. With
  // origin 0, period 0.1875 and from 0.5, the start is 0.375; that dash ends at 0.5 and is
  // dropped, and the next one begins at 0.5625.
  double start = origin + std::floor((from - origin) / period) * period;
  // The count may pass kMaxLines here, which is how evaluateFamily() notices the excess and
  // refuses the pattern.
  for (double t = start; t < to && lines.size() <= kMaxLines; t += period) {
    double position = t;
    for (double dash : d.dashes) {
      double length = std::fabs(dash);
      if (dash >= 0.0) {
        double a = std::max(position, from), b = std::min(position + length, to);
        // A dash of length zero is a dot and stays as a line with equal ends; a longer dash that
        // clipping reduces to nothing is left out.
        if (a <= b && (dash > 0.0 ? a < b : true)) lines.push_back({at(a), at(b)});
      }
      position += length;
    }
  }
}

// The crossings of the line {p : p . normal == level} with the polygons, as
// positions along direction, sorted.
std::vector<double> crossings(const std::vector<std::vector<OvGePoint2d>>& polygons, const OvGeVector2d& direction,
                              const OvGeVector2d& normal, double level) {
  std::vector<double> result;
  for (const auto& polygon : polygons) {
    size_t n = polygon.size();
    for (size_t i = 0; i < n && n >= 3; ++i) {
      const OvGePoint2d& a = polygon[i];
      const OvGePoint2d& b = polygon[(i + 1) % n];
      double va = a.x * normal.x + a.y * normal.y;
      double vb = b.x * normal.x + b.y * normal.y;
      // Half-open rule: a vertex on the line counts for one of its edges only.
      if ((va > level) == (vb > level)) continue;
      // The ends lie on different sides of the level, so va and vb differ and the division is
      // defined. With va = 0, vb = 4 and level 1 the crossing is a quarter of the way along the
      // edge.
      double f = (level - va) / (vb - va);
      double ta = a.x * direction.x + a.y * direction.y;
      double tb = b.x * direction.x + b.y * direction.y;
      result.push_back(ta + (tb - ta) * f);
    }
  }
  // Cuts of all polygons are sorted together, which makes consecutive pairs the even-odd interior.
  std::sort(result.begin(), result.end());
  return result;
}

Vorn::ErrorStatus evaluateFamily(const Data::Definition& d, const std::vector<std::vector<OvGePoint2d>>& polygons,
                                 std::vector<Data::Line>& lines) {
  OvGeVector2d direction(std::cos(d.angle), std::sin(d.angle));
  OvGeVector2d normal(-direction.y, direction.x);
  // The offset between lines is split into its part across them (spacing) and its part along them
  // (shift), which staggers the dashes. DASH at angle 0 has spacing 0.125 and shift 0.0625.
  double spacing = d.offsetX * normal.x + d.offsetY * normal.y;
  double shift = d.offsetX * direction.x + d.offsetY * direction.y;
  if (!(std::fabs(spacing) > 1e-12)) return Vorn::eOK;  // parallel offset: no family
  double low = INFINITY, high = -INFINITY;
  for (const auto& polygon : polygons) {
    for (const OvGePoint2d& p : polygon) {
      double v = p.x * normal.x + p.y * normal.y;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  // Without points the bounds keep their infinite start values, and the family yields no lines.
  if (!(low <= high)) return Vorn::eOK;
  double base = d.baseX * normal.x + d.baseY * normal.y;
  double k0 = (low - base) / spacing, k1 = (high - base) / spacing;
  double kmin = std::ceil(std::min(k0, k1)), kmax = std::floor(std::max(k0, k1));
  // Refused before the loop, so a tiny spacing costs no time.
  if (kmax - kmin > static_cast<double>(kMaxLines)) return Vorn::eHatchTooDense;
  OvGePoint2d basePoint(d.baseX, d.baseY);
  for (double k = kmin; k <= kmax; ++k) {
    double level = base + k * spacing;
    std::vector<double> cuts = crossings(polygons, direction, normal, level);
    // The dash sequence of line k starts at base + k * offset.
    double origin = (d.baseX * direction.x + d.baseY * direction.y) + k * shift;
    // The point of the line nearest the coordinate origin. Measured from it, positions equal the
    // dot product with direction, the measure that crossings() and origin use.
    OvGePoint2d point0(normal.x * level, normal.y * level);
    // Cuts at 0, 2, 4 and 6, as from a square with a hole, give the stretches 0 to 2 and 4 to 6.
    for (size_t i = 0; i + 1 < cuts.size(); i += 2) {
      // A line that only touches a corner has no length.
      if (cuts[i + 1] - cuts[i] <= 1e-10 * (1.0 + std::fabs(cuts[i]))) continue;
      addDashed(d, cuts[i], cuts[i + 1], origin, point0, direction, lines);
      if (lines.size() > kMaxLines) return Vorn::eHatchTooDense;
    }
  }
  return Vorn::eOK;
}

}  // namespace

// Names match regardless of case; without a match base is left as it was.
bool db::predefinedPattern(const WCHAR* name, std::vector<Data::Definition>& base) {
  for (const PredefinedPattern& pattern : predefinedPatterns()) {
    if (standin::equalNoCase(pattern.name, name)) {
      base = pattern.families;
      return true;
    }
  }
  return false;
}

bool db::insidePolygon(const std::vector<OvGePoint2d>& polygon, const OvGePoint2d& point) {
  bool inside = false;
  size_t n = polygon.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const OvGePoint2d& a = polygon[i];
    const OvGePoint2d& b = polygon[j];
    // Counts the edges crossed by a ray towards positive x; an odd count is inside. The first test
    // skips horizontal edges, which would otherwise divide by zero.
    if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

double db::polygonArea(const std::vector<OvGePoint2d>& polygon) {
  // Shoelace sum, positive for counterclockwise polygons: the unit square gives 2, hence area 1.
  double twice = 0.0;
  for (size_t i = 0, n = polygon.size(); i < n; ++i) {
    const OvGePoint2d& a = polygon[i];
    const OvGePoint2d& b = polygon[(i + 1) % n];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2.0;
}

Vorn::ErrorStatus OvDbHatch::evaluateHatch(bool) {
  Data& d = data();
  d.invalidateLines();
  // Solid and gradient fills have no pattern lines, yet count as evaluated.
  if (d.solid || d.objectType == kGradientObject) {
    d.evaluated = true;
    return Vorn::eOK;
  }
  std::vector<std::vector<OvGePoint2d>> polygons = d.fillPolygons();
  // One list serves all families, so kMaxLines limits their total. It is stored only once every
  // family has succeeded.
  std::vector<Data::Line> lines;
  for (const Data::Definition& definition : d.definitions) {
    Vorn::ErrorStatus status = evaluateFamily(definition, polygons, lines);
    if (status != Vorn::eOK) return status;
  }
  d.lines = std::move(lines);
  d.evaluated = true;
  return Vorn::eOK;
}

// The line queries read what evaluateHatch() stored and do not evaluate by themselves, so it has
// to run first.
int OvDbHatch::numHatchLines() const { return static_cast<int>(data().lines.size()); }

Vorn::ErrorStatus OvDbHatch::getHatchLineDataAt(int index, OvGePoint2d& startPoint, OvGePoint2d& endPoint) const {
  if (index < 0 || index >= numHatchLines()) return Vorn::eInvalidIndex;
  startPoint = data().lines[static_cast<size_t>(index)].start;
  endPoint = data().lines[static_cast<size_t>(index)].end;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbHatch::getHatchLinesData(OvGePoint2dArray& startPoints, OvGePoint2dArray& endPoints) const {
  // Earlier contents are dropped; equal indices in the two arrays belong to the same line.
  startPoints.setLogicalLength(0);
  endPoints.setLogicalLength(0);
  for (const Data::Line& line : data().lines) {
    startPoints.append(line.start);
    endPoints.append(line.end);
  }
  return Vorn::eOK;
}

// Each loop counts with the sign of its nesting depth (an island inside an
// island is filled again).
Vorn::ErrorStatus OvDbHatch::getArea(double& area) const {
  area = 0.0;
  std::vector<std::vector<OvGePoint2d>> polygons = data().fillPolygons();
  for (size_t i = 0; i < polygons.size(); ++i) {
    if (polygons[i].size() < 3) continue;
    int depth = 0;
    for (size_t j = 0; j < polygons.size(); ++j) {
      // One vertex stands for the whole loop, which presumes that loops do not cross each other.
      if (j != i && polygons[j].size() >= 3 && db::insidePolygon(polygons[j], polygons[i].front())) ++depth;
    }
    // The absolute value makes the drawing direction of a loop irrelevant. Nested squares of sides
    // 10, 6 and 2 give 100 - 36 + 4 = 68.
    double a = std::fabs(db::polygonArea(polygons[i]));
    area += depth % 2 == 0 ? a : -a;
  }
  return Vorn::eOK;
}
