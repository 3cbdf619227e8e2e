// 1,000 point drags on a cubic of 50 control points through
// modelerSplineEditPoint (edit object, write-through to the edge, frame)
// against OCCT's MovePoint on the same B-spline.
#include <benchmark/benchmark.h>

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <cmath>
#include <vector>

#include "host/geknotvector.h"
#include "host/ovarray.h"
#include "kernel/api.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/modlcurve.h"
#include "solidbridge/modldelete.h"

namespace {

// Times a run of point drags on one cubic B-spline, through OCCT and through the modeler. Each
// drag evaluates the curve at a parameter, shifts that point a little and makes the curve pass
// through it, so later drags work on the shape left by earlier ones. Both benchmarks start every
// iteration from a new curve, which keeps edits from piling up between iterations.
constexpr int kDrags = 1000;
constexpr int kControlPoints = 50;
constexpr int kSpans = kControlPoints - 3;

gp_Pnt pole(int i) { return gp_Pnt(i, 3 * std::sin(0.4 * i), 2 * std::cos(0.3 * i)); }
double dragParam(int q) { return kSpans * (q + 0.5) / kDrags; }
gp_Pnt dragTarget(int q, const gp_Pnt& at) { return at.Translated(gp_Vec(0, 0.05 * std::sin(0.7 * q), 0.05)); }

void BM_DragOcct(benchmark::State& state) {
  TColgp_Array1OfPnt poles(1, kControlPoints);
  for (int i = 0; i < kControlPoints; ++i) poles(i + 1) = pole(i);
  TColStd_Array1OfReal knots(1, kSpans + 1);
  TColStd_Array1OfInteger mults(1, kSpans + 1);
  // End knots of multiplicity 4 clamp the cubic to its end poles. The sum 4 + 46 + 4 = 54 must
  // equal poles + degree + 1.
  for (int i = 0; i <= kSpans; ++i) knots(i + 1) = i, mults(i + 1) = i == 0 || i == kSpans ? 4 : 1;
  for (auto _ : state) {
    Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(poles, knots, mults, 3);
    for (int q = 0; q < kDrags; ++q) {
      int first = 0, last = 0;
      const double t = dragParam(q);
      // The range 1 to NbPoles lets any pole move; first and last only receive the indices
      // changed.
      c->MovePoint(t, dragTarget(q, c->Value(t)), 1, c->NbPoles(), first, last);
    }
    benchmark::DoNotOptimize(c->Pole(kControlPoints / 2));
  }
  // Inverting the rate gives seconds per drag: an iteration of 2 ms yields 2e-6, shown with a
  // micro prefix.
  state.counters["per_drag_us"] =
      benchmark::Counter(kDrags, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                         benchmark::Counter::OneK::kIs1000);
}

void BM_DragModeler(benchmark::State& state) {
  OvArray<OvGePoint3d> pts;
  for (int i = 0; i < kControlPoints; ++i) pts.append(OvGePoint3d(pole(i).X(), pole(i).Y(), pole(i).Z()));
  OvGeKnotVector knots;
  // The same knots as in BM_DragOcct, with repeats written out: four 0s, then 1 (i = 4) to 46 (i =
  // 49), then four 47s.
  for (int i = 0; i < kControlPoints + 4; ++i) knots.append(i < 4 ? 0 : i >= kControlPoints ? kSpans : i - 3);
  for (auto _ : state) {
    state.PauseTiming();
    ENTITY* curve = modelerCreateSplineFromControlPts(3, 0, 0, 0, pts, knots, OvArray<double>(), 1e-12);
    state.ResumeTiming();
    for (int q = 0; q < kDrags; ++q) {
      const double t = dragParam(q);
      OvGePoint3d at;
      modelerEvalCurve(curve, t, at, nullptr, nullptr);
      const gp_Pnt target = dragTarget(q, gp_Pnt(at.x, at.y, at.z));
      modelerSplineEditPoint(curve, t, OvGePoint3d(target.X(), target.Y(), target.Z()), nullptr);
    }
    state.PauseTiming();
    modelerDeleteEntity(curve);
    state.ResumeTiming();
  }
  state.counters["per_drag_us"] =
      benchmark::Counter(kDrags, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                         benchmark::Counter::OneK::kIs1000);
}

}  // namespace

BENCHMARK(BM_DragOcct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DragModeler)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
