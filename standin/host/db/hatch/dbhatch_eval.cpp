// Hatch lines: each pattern family is cut by the loops (even-odd), then cut
// into its dashes; and the filled area.
#include <algorithm>
#include <cmath>

#include "standin/common/text.h"
#include "standin/host/db/entities/dbgeom.h"
#include "standin/host/db/hatch/dbhatchdata.h"
#include "standin/host/db/hatch/testing_hatch.h"

namespace db = standin::host::db;
using Data = OvDbHatch::Data;

namespace {

// The most lines one evaluation makes; denser patterns are refused, counted
// as the families' lines across the loops' extent before any is cut, and as
// the dash periods of each line.
constexpr size_t kDefaultMaxLines = 1000000;
size_t gMaxLines = kDefaultMaxLines;
// The most edge tests one evaluation makes, per line of the bound: a line
// tests only the edges its level lies within, so this is reached only by
// boundaries that cross the lines over and over without drawing (loops that
// fold back on themselves).
constexpr size_t kEdgeTestsPerLine = 100;

struct PredefinedPattern {
  const WCHAR* name;
  std::vector<Data::Definition> families;
};

const std::vector<PredefinedPattern>& predefinedPatterns() {
  static const std::vector<PredefinedPattern> patterns = {
      {u"LINE", {{0.0, 0.0, 0.0, 0.0, 0.125, {}}}},
      {u"NET", {{0.0, 0.0, 0.0, 0.0, 0.125, {}}, {M_PI / 2.0, 0.0, 0.0, -0.125, 0.0, {}}}},
      {u"DASH", {{0.0, 0.0, 0.0, 0.0625, 0.125, {0.125, -0.0625}}}},
  };
  return patterns;
}

// Adds the stretches of [from, to] (positions along the line) that the dashes
// cover; origin is where the dash sequence starts. False when the stretch
// holds more dash periods than the bound on lines (or periods too short to
// step through at its position).
bool addDashed(const Data::Definition& d, double from, double to, double origin, const OvGePoint2d& point0,
               const OvGeVector2d& direction, std::vector<Data::Line>& lines) {
  auto at = [&](double t) { return point0 + direction * t; };
  if (d.dashes.empty()) {
    lines.push_back({at(from), at(to)});
    return true;
  }
  double period = 0.0;
  bool drawn = false;  // some dash is not a gap
  for (double dash : d.dashes) {
    period += std::fabs(dash);
    drawn = drawn || dash >= 0.0;
  }
  if (!(period > 0.0)) {
    lines.push_back({at(from), at(to)});
    return true;
  }
  if (!drawn) return true;  // gaps only
  double start = origin + std::floor((from - origin) / period) * period;
  size_t periods = 0;
  for (double t = start; t < to && lines.size() <= gMaxLines; t += period) {
    if (++periods > gMaxLines) return false;
    double position = t;
    for (double dash : d.dashes) {
      double length = std::fabs(dash);
      if (dash >= 0.0) {
        double a = std::max(position, from), b = std::min(position + length, to);
        if (a <= b && (dash > 0.0 ? a < b : true)) lines.push_back({at(a), at(b)});
      }
      position += length;
    }
  }
  return true;
}

// The boundary edges of one family's sweep: each edge's extent along the
// normal and its ends along the direction, sorted by where the sweep meets
// them, so that each line tests only the edges its level lies within.
class EdgeSweep {
 public:
  EdgeSweep(const std::vector<std::vector<OvGePoint2d>>& polygons, const OvGeVector2d& direction,
            const OvGeVector2d& normal, bool rising)
      : rising_(rising) {
    for (const auto& polygon : polygons) {
      size_t n = polygon.size();
      for (size_t i = 0; i < n && n >= 3; ++i) {
        const OvGePoint2d& a = polygon[i];
        const OvGePoint2d& b = polygon[(i + 1) % n];
        edges_.push_back({a.x * normal.x + a.y * normal.y, b.x * normal.x + b.y * normal.y,
                          a.x * direction.x + a.y * direction.y, b.x * direction.x + b.y * direction.y});
      }
    }
    // Rising levels meet an edge at its low end, falling ones at its high end.
    std::sort(edges_.begin(), edges_.end(), [&](const Edge& x, const Edge& y) {
      return rising_ ? x.low() < y.low() : x.high() > y.high();
    });
  }

  // The crossings of the line {p : p . normal == level} with the edges, as
  // positions along the direction, sorted, into result (emptied first).
  // Levels come in the sweep's order. False when the edges tested over the
  // evaluation pass `budget` (an edge is met once more when it is passed).
  bool crossings(double level, std::vector<double>& result, size_t& budget) {
    result.clear();
    // Edges the sweep has reached; those it has passed are dropped.
    while (next_ < edges_.size() && (rising_ ? edges_[next_].low() <= level : edges_[next_].high() > level))
      active_.push_back(next_++);
    size_t kept = 0;
    for (size_t index : active_) {
      const Edge& e = edges_[index];
      if (rising_ ? e.high() <= level : e.low() > level) continue;  // passed for good
      active_[kept++] = index;
      // Half-open rule: a vertex on the line counts for one of its edges only.
      if ((e.va > level) == (e.vb > level)) continue;
      double f = (level - e.va) / (e.vb - e.va);
      result.push_back(e.ta + (e.tb - e.ta) * f);
    }
    active_.resize(kept);
    if (kept > budget) return false;
    budget -= kept;
    std::sort(result.begin(), result.end());
    return true;
  }

 private:
  struct Edge {
    double va, vb, ta, tb;
    double low() const { return std::min(va, vb); }
    double high() const { return std::max(va, vb); }
  };
  bool rising_;
  std::vector<Edge> edges_;
  std::vector<size_t> active_;
  size_t next_ = 0;
};

// The lines of one family: the levels k (line k lies at base + k * spacing
// along the normal) that meet the loops' extent, kmin to kmax.
struct Family {
  OvGeVector2d direction, normal;
  double spacing = 0, shift = 0, base = 0;
  double kmin = 1, kmax = 0;  // no levels
  // Infinite when the range cannot be counted.
  double levels() const {
    if (!(kmax >= kmin)) return 0;
    const double n = kmax - kmin + 1;
    return std::isfinite(n) ? n : INFINITY;
  }
};

Family familyOf(const Data::Definition& d, const std::vector<std::vector<OvGePoint2d>>& polygons) {
  Family f;
  f.direction = OvGeVector2d(std::cos(d.angle), std::sin(d.angle));
  f.normal = OvGeVector2d(-f.direction.y, f.direction.x);
  f.spacing = d.offsetX * f.normal.x + d.offsetY * f.normal.y;
  f.shift = d.offsetX * f.direction.x + d.offsetY * f.direction.y;
  if (!(std::fabs(f.spacing) > 1e-12)) return f;  // parallel offset: no family
  double low = INFINITY, high = -INFINITY;
  for (const auto& polygon : polygons) {
    for (const OvGePoint2d& p : polygon) {
      double v = p.x * f.normal.x + p.y * f.normal.y;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  if (!(low <= high)) return f;
  f.base = d.baseX * f.normal.x + d.baseY * f.normal.y;
  double k0 = (low - f.base) / f.spacing, k1 = (high - f.base) / f.spacing;
  f.kmin = std::ceil(std::min(k0, k1));
  f.kmax = std::floor(std::max(k0, k1));
  if (!(f.kmax >= f.kmin)) {  // not a number: no levels
    f.kmin = 1;
    f.kmax = 0;
  }
  return f;
}

Vorn::ErrorStatus evaluateFamily(const Data::Definition& d, const Family& f,
                                 const std::vector<std::vector<OvGePoint2d>>& polygons,
                                 std::vector<Data::Line>& lines, size_t& budget) {
  std::vector<double> cuts;
  EdgeSweep sweep(polygons, f.direction, f.normal, f.spacing > 0);
  // Counted, so that levels too large to step by one still end.
  const auto count = static_cast<size_t>(f.levels());
  for (size_t step = 0; step < count; ++step) {
    const double k = f.kmin + static_cast<double>(step);
    double level = f.base + k * f.spacing;
    if (!sweep.crossings(level, cuts, budget)) return Vorn::eHatchTooDense;
    // The dash sequence of line k starts at base + k * offset.
    double origin = (d.baseX * f.direction.x + d.baseY * f.direction.y) + k * f.shift;
    OvGePoint2d point0(f.normal.x * level, f.normal.y * level);
    for (size_t i = 0; i + 1 < cuts.size(); i += 2) {
      // A line that only touches a corner has no length.
      if (cuts[i + 1] - cuts[i] <= 1e-10 * (1.0 + std::fabs(cuts[i]))) continue;
      if (!addDashed(d, cuts[i], cuts[i + 1], origin, point0, f.direction, lines) || lines.size() > gMaxLines)
        return Vorn::eHatchTooDense;
    }
  }
  return Vorn::eOK;
}

}  // namespace

void standin::host::test::setHatchLineLimit(size_t limit) { gMaxLines = limit > 0 ? limit : kDefaultMaxLines; }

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
    if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

double db::polygonArea(const std::vector<OvGePoint2d>& polygon) {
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
  if (d.solid || d.objectType == kGradientObject) {
    d.evaluated = true;
    return Vorn::eOK;
  }
  std::vector<std::vector<OvGePoint2d>> polygons = d.fillPolygons();
  // The levels of all families together are bounded before any is cut: a
  // level that meets the loops' extent is a line, or would be one but for
  // degenerate loops, so the bound is that of the lines and keeps the work
  // of an evaluation bounded whatever the loops.
  std::vector<Family> families;
  double levels = 0;
  for (const Data::Definition& definition : d.definitions) {
    families.push_back(familyOf(definition, polygons));
    levels += families.back().levels();
    if (levels > static_cast<double>(gMaxLines)) return Vorn::eHatchTooDense;
  }
  std::vector<Data::Line> lines;
  size_t budget = gMaxLines * kEdgeTestsPerLine;
  for (size_t i = 0; i < families.size(); ++i) {
    Vorn::ErrorStatus status = evaluateFamily(d.definitions[i], families[i], polygons, lines, budget);
    if (status != Vorn::eOK) return status;
  }
  d.lines = std::move(lines);
  d.evaluated = true;
  return Vorn::eOK;
}

int OvDbHatch::numHatchLines() const { return static_cast<int>(data().lines.size()); }

Vorn::ErrorStatus OvDbHatch::getHatchLineDataAt(int index, OvGePoint2d& startPoint, OvGePoint2d& endPoint) const {
  if (index < 0 || index >= numHatchLines()) return Vorn::eInvalidIndex;
  startPoint = data().lines[static_cast<size_t>(index)].start;
  endPoint = data().lines[static_cast<size_t>(index)].end;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbHatch::getHatchLinesData(OvGePoint2dArray& startPoints, OvGePoint2dArray& endPoints) const {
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
      if (j != i && polygons[j].size() >= 3 && db::insidePolygon(polygons[j], polygons[i].front())) ++depth;
    }
    double a = std::fabs(db::polygonArea(polygons[i]));
    area += depth % 2 == 0 ? a : -a;
  }
  return Vorn::eOK;
}
