// The intersection of two surfaces inside a box, over OCCT's surface
// intersection: lines are clipped to the box exactly, other curves are cut
// where they cross the box's faces and kept where they lie inside.
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "standin/kernel/model/chain.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/intersections.h"
#include "standin/kernel/model/occt_util.h"

namespace {
using piece = std::pair<double, double>;

// The part of a line inside the box, by its slabs; false when it misses the
// box or only touches it.
bool clip_line(const gp_Lin& line, const box& region, piece& out) {
  double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 3; ++i) {
    double o = line.Location().Coord(i + 1), d = line.Direction().Coord(i + 1);
    double a = region.low().coordinate(i), b = region.high().coordinate(i);
    if (d == 0) {
      if (o < a || o > b) return false;
      continue;
    }
    double t0 = (a - o) / d, t1 = (b - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
  }
  if (!(hi - lo > get_resabs())) return false;
  out = {lo, hi};
  return true;
}

// The parameters where the curve crosses or runs in a plane of the box's faces.
std::vector<double> box_crossings(const Handle(Geom_Curve) & c, const box& region) {
  std::vector<double> cuts;
  for (int i = 0; i < 3; ++i)
    for (const position& corner : {region.low(), region.high()}) {
      gp_Dir normal(i == 0, i == 1, i == 2);
      GeomAPI_IntCS cs(c, new Geom_Plane(to_occ(corner), normal));
      if (!cs.IsDone()) raise_geometry_error(0);
      for (int k = 1; k <= cs.NbPoints(); ++k) {
        double u, v, w;
        cs.Parameters(k, u, v, w);
        cuts.push_back(w);
      }
      for (int k = 1; k <= cs.NbSegments(); ++k) {
        Handle(Geom_Curve) s = cs.Segment(k);
        cuts.push_back(s->FirstParameter());
        cuts.push_back(s->LastParameter());
      }
    }
  return cuts;
}

// A closed curve trimmed to one whole period is its periodic basis, so that
// a piece across the seam can be one.
Handle(Geom_Curve) untrimmed(const Handle(Geom_Curve) & c) {
  auto t = Handle(Geom_TrimmedCurve)::DownCast(c);
  if (t.IsNull() || !t->BasisCurve()->IsPeriodic()) return c;
  double span = t->LastParameter() - t->FirstParameter();
  return span >= t->BasisCurve()->Period() - Precision::PConfusion() ? t->BasisCurve() : c;
}

// The parameter ranges of a curve that lie inside the box. A curve without
// ends leaves the box for good past its last crossing.
std::vector<piece> clip_curve(const Handle(Geom_Curve) & c, const box& region) {
  std::vector<double> cuts = box_crossings(c, region);
  double a = c->FirstParameter(), b = c->LastParameter();
  if (Precision::IsInfinite(a) || Precision::IsInfinite(b)) {
    if (cuts.empty()) return {};
    if (Precision::IsInfinite(a)) a = *std::min_element(cuts.begin(), cuts.end());
    if (Precision::IsInfinite(b)) b = *std::max_element(cuts.begin(), cuts.end());
  }
  cuts.erase(std::remove_if(cuts.begin(), cuts.end(), [&](double t) { return t <= a || t >= b; }), cuts.end());
  cuts.push_back(a);
  cuts.push_back(b);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end(),
                         [](double x, double y) { return y - x <= Precision::PConfusion() * (1 + std::fabs(x)); }),
             cuts.end());
  std::vector<piece> inside;
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    if (!(region >> from_occ(c->Value(0.5 * (cuts[k] + cuts[k + 1]))))) continue;
    if (!inside.empty() && inside.back().second == cuts[k])
      inside.back().second = cuts[k + 1];
    else
      inside.emplace_back(cuts[k], cuts[k + 1]);
  }
  // A closed curve inside the box across its seam is one piece.
  if (c->IsPeriodic() && inside.size() > 1 && inside.front().first == a && inside.back().second == b) {
    inside.back().second = inside.front().second + c->Period();
    inside.erase(inside.begin());
  }
  return inside;
}

class chain {
 public:
  ~chain() { delete_chain(first_, &surf_surf_int::next); }
  void append(std::unique_ptr<curve> cur, double start, double end) {
    *tail_ = new surf_surf_int(cur.get(), start, end);
    cur.release();
    tail_ = &(*tail_)->next;
  }
  surf_surf_int* release() { return std::exchange(first_, nullptr); }

 private:
  surf_surf_int* first_ = nullptr;
  surf_surf_int** tail_ = &first_;
};
}  // namespace

surf_surf_int* d3_sf_sf_int(const surface& first, const surface& second, const box& region, double fit_tolerance) {
  api_entry("d3_sf_sf_int");
  if (region.empty()) return nullptr;
  chain found;
  occt_guard([&] {
    GeomAPI_IntSS ss(first.rep().s, second.rep().s, fit_tolerance);
    if (!ss.IsDone()) raise_geometry_error(0);
    for (int i = 1; i <= ss.NbLines(); ++i) {
      Handle(Geom_Curve) c = ss.Line(i);
      GeomAdaptor_Curve adaptor(c);
      if (adaptor.GetType() == GeomAbs_Line) {
        gp_Lin line = adaptor.Line();
        piece p;
        if (clip_line(line, region, p))
          found.append(std::make_unique<straight>(from_occ(line.Location()), from_occ(line.Direction())), p.first,
                       p.second);
        continue;
      }
      c = untrimmed(c);
      for (const piece& p : clip_curve(c, region)) {
        Handle(Geom_BSplineCurve) fit = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, p.first, p.second));
        auto data = std::make_unique<int_cur>(make_bs3_curve(fit), fit_tolerance);
        auto cur = std::make_unique<intcurve>(data.get());
        data.release();
        found.append(std::move(cur), fit->FirstParameter(), fit->LastParameter());
      }
    }
  });
  return found.release();
}
