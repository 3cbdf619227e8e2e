// 10,000 closest-point and length queries on cubic splines of 50 control
// points through the modeler's curve functions, against OCCT's projection
// and arc length on the same B-splines.
#include <benchmark/benchmark.h>

#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <cmath>
#include <vector>

#include "bench/cubic_edges.h"
#include "kernel/api.h"
#include "kernel/construct.h"
#include "solidbridge/crvacis.h"
#include "standin/kernel/model/body_rep.h"

namespace {

constexpr int kCurves = 10;
constexpr int kQueriesPerCurve = 1000;  // 10,000 in all
constexpr int kControlPoints = 50;

// Clamped cubics with uniform interior knots through a wavy helix of control points.
std::vector<EDGE*> makeSplines() {
  // The caller owns the edges; both benchmarks delete them after their timing loop.
  std::vector<EDGE*> edges;
  for (int c = 0; c < kCurves; ++c) {
    std::vector<position> pts;
    // The curve index shifts the phase in y and multiplies the frequency in z, so the ten curves
    // differ in shape while x always runs from 0 to 49.
    for (int i = 0; i < kControlPoints; ++i)
      pts.emplace_back(i, 3 * std::sin(0.4 * i + c), 2 * std::cos(0.3 * i * (c + 1)));
    edges.push_back(clampedCubicEdge(pts));
  }
  return edges;
}

// Over 1000 queries x goes from 0 to about 48.95, along the whole spline. The amplitudes 4 and 3
// exceed the control points' 3 and 2, so the points spread around the curve, not just on it.
OvGePoint3d query(int q) { return OvGePoint3d(0.049 * q, 4 * std::sin(0.37 * q), 3 * std::cos(0.11 * q)); }

void BM_ClosestPointAndLengthOcct(benchmark::State& state) {
  std::vector<EDGE*> edges = makeSplines();
  std::vector<Handle(Geom_BSplineCurve)> curves;
  for (EDGE* e : edges) {
    double t0, t1;
    // The B-spline is taken from the modeler's own edge, so both benchmarks measure the same
    // geometry. This happens before the timed loop.
    curves.push_back(Handle(Geom_BSplineCurve)::DownCast(BRep_Tool::Curve(bound_shape(e), t0, t1)));
  }
  for (auto _ : state) {
    for (const auto& c : curves) {
      GeomAdaptor_Curve a(c);
      for (int q = 0; q < kQueriesPerCurve; ++q) {
        OvGePoint3d p = query(q);
        GeomAPI_ProjectPointOnCurve proj(gp_Pnt(p.x, p.y, p.z), c);
        // The projection finds only perpendicular feet and may have none, as for a point beyond an
        // end. The start parameter then stands in and the measured length is zero.
        const double t = proj.NbPoints() ? proj.LowerDistanceParameter() : c->FirstParameter();
        benchmark::DoNotOptimize(GCPnts_AbscissaPoint::Length(a, c->FirstParameter(), t));
      }
    }
  }
  for (EDGE* e : edges) api_del_entity(e);
}

void BM_ClosestPointAndLengthModeler(benchmark::State& state) {
  std::vector<EDGE*> edges = makeSplines();
  for (auto _ : state) {
    for (EDGE* e : edges) {
      double lo = 0, hi = 0;
      // The range is read once per edge, and lo is the start from which each length is measured.
      modelerGetCurveParams(e, lo, hi);
      for (int q = 0; q < kQueriesPerCurve; ++q) {
        OvGePoint3d closest;
        double t = 0;
        modelerClosestPtToCurve(e, query(q), closest, t, 0);
        // The length depends on the t that the closest-point call has just written, so the two
        // calls must keep this order.
        benchmark::DoNotOptimize(modelerCurveLength(e, lo, t));
      }
    }
  }
  for (EDGE* e : edges) api_del_entity(e);
}

}  // namespace

// One iteration covers all 10,000 queries, so the reported milliseconds divided by 10 give
// microseconds per query.
BENCHMARK(BM_ClosestPointAndLengthOcct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClosestPointAndLengthModeler)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
