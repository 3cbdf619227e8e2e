// modelerMassProp of a body of about 1,000 faces against OCCT's volume
// properties of the same shape.
#include <benchmark/benchmark.h>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <cmath>

#include "bench/star_prism.h"
#include "kernel/api.h"
#include "solidbridge/modlmassprops.h"
#include "standin/kernel/model/body_rep.h"

namespace {

// Times mass properties of one prism, 2 * 499 side faces plus two caps, built once before each
// loop. The modeler call also fills in length, area, inertia, axes and extents, so it is asked for
// more than the volume integration it is set against.
constexpr int kTeeth = 499;  // 1,000 faces

void BM_VolumePropertiesOcct(benchmark::State& state) {
  TopoDS_Shape shape = star_prism(kTeeth);
  for (auto _ : state) {
    // VolumeProperties adds to what the object already holds, so each iteration needs a fresh one.
    GProp_GProps g;
    // The return value is the error estimate reached for the requested 0.001.
    benchmark::DoNotOptimize(BRepGProp::VolumeProperties(shape, g, 0.001, Standard_True));
    benchmark::DoNotOptimize(g.Mass());
  }
}

void BM_ModelerMassProp(benchmark::State& state) {
  BODY* body = make_body(star_prism(kTeeth), false);
  for (auto _ : state) {
    double length = 0, area = 0, volume = 0, centroid[3], inertia[3][3], principal[3], axes[3][3], lo[3], hi[3];
    double accuracy = 0;
    modelerMassProp(body, length, area, volume, centroid, inertia, principal, axes, lo, hi, accuracy);
    benchmark::DoNotOptimize(volume);
  }
  api_del_entity(body);
}

}  // namespace

BENCHMARK(BM_VolumePropertiesOcct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModelerMassProp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
