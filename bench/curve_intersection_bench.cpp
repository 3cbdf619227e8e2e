// 10,000 modelerIntersectCurveCurve calls between two cubic splines of 50
// control points that cross three times, against OCCT's edge-edge
// intersector run directly on the same edges; the ratio of the two times
// per call is the modeler's overhead.
#include <benchmark/benchmark.h>

#include <IntTools_EdgeEdge.hxx>
#include <cmath>
#include <vector>

#include "bench/cubic_edges.h"
#include "solidbridge/crvgeometry.h"
#include "standin/kernel/model/body_rep.h"

namespace {

constexpr int kCalls = 10000;
constexpr int kControlPoints = 50;

// A wave of one and a half periods and a slightly tilted line across it.
struct Pair {
  EDGE* wave;
  EDGE* line;
  Pair() {
    std::vector<position> w, l;
    for (int i = 0; i < kControlPoints; ++i) {
      w.emplace_back(i, 3 * std::sin(M_PI * (3.0 * i / (kControlPoints - 1) + 0.25)), 0);
      l.emplace_back(i, 0.1 * (static_cast<double>(i) / (kControlPoints - 1) - 0.5), 0);
    }
    wave = clampedCubicEdge(w);
    line = clampedCubicEdge(l);
  }
  ~Pair() {
    api_del_entity(wave);
    api_del_entity(line);
  }
};

void BM_IntersectCurveCurveModeler(benchmark::State& state) {
  Pair p;
  int found = 0;
  for (auto _ : state) {
    CurveIntxnPtList list;
    found = modelerIntersectCurveCurve(p.wave, p.line, list);
    benchmark::DoNotOptimize(found);
  }
  if (found != 3) state.SkipWithError("the curves should cross three times");
  state.counters["points"] = found;
}

void BM_IntersectCurveCurveOcct(benchmark::State& state) {
  Pair p;
  int found = 0;
  for (auto _ : state) {
    IntTools_EdgeEdge ee(bound_shape(p.wave), bound_shape(p.line));
    ee.Perform();
    found = ee.CommonParts().Length();
    benchmark::DoNotOptimize(found);
  }
  if (found != 3) state.SkipWithError("the curves should cross three times");
  state.counters["points"] = found;
}

BENCHMARK(BM_IntersectCurveCurveModeler)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntersectCurveCurveOcct)->Iterations(kCalls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
